/*
 * Runs small dotenv texts through DotEnv::Disagreements::of and checks the result twice. First the
 * rows, turned into printed lines, must equal the expected list, order included. Then the same
 * text goes to the programs themselves through RealReaders, and the rows are held against what
 * those loaded and against the values of DotEnv::parse. A failed first check ends the data row
 * before a program is run.
 */
#include "Disagreements.h"
#include "DotEnv.h"
#include "RealReaders.h"

#include <QTest>

using DotEnv::ReaderModels::Reader;
using namespace Qt::StringLiterals;

namespace {

// A row as `quorvel lint` prints it.
QString printed(const Disagreement& disagreement)
{
    // For a whole-file row the first two parts come out as "whole file" and "not read", for a key
    // row as, say, "5" and "Z".
    return DotEnv::Disagreements::lineText(disagreement) + u": "_s +
           DotEnv::Disagreements::keyText(disagreement) + u": "_s +
           DotEnv::Disagreements::readerNames(disagreement.readers) + u" ("_s +
           DotEnv::Disagreements::causeText(disagreement) + u')';
}

bool namedForKey(const QList<Disagreement>& rows, const QString& key, Reader reader)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Disagreement& row) {
        return row.key == key && row.readers.contains(reader);
    });
}

bool namedForWholeFile(const QList<Disagreement>& rows, Reader reader)
{
    return std::any_of(rows.begin(), rows.end(), [&](const Disagreement& row) {
        return row.wholeFile && row.readers.contains(reader);
    });
}

} // namespace

// The rows of texts that other programs read in ways easily told wrong, each checked against the
// real programs: a program is named for the whole file exactly when it loads none of it, and,
// when it loads the file, for a key exactly when it does not give the key the value quorvel run
// gives it.
class LintRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsTellWhatTheProgramsDo_data();
    void rowsTellWhatTheProgramsDo();
};

void LintRowsTest::rowsTellWhatTheProgramsDo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    QTest::addRow("byte-order mark, told once under its key")
        // As a file holds it: decoding UTF-8 would take the mark away.
        << QChar(0xFEFF) + u"A=1\nB=2\n"_s
        << QStringList{u"whole file: not read: direnv (line 1: key not taken)"_s,
                       u"1: A: python-dotenv, node --env-file, sh (key not taken)"_s};
    QTest::addRow("key with a dot, an assignment to no name")
        << u"A.B=dot\nC=1\n"_s
        << QStringList{u"1: key that is no name: direnv, sh (key not taken)"_s};
    QTest::addRow("colon without a blank, refused by direnv")
        << u"A:1\nB=2\n"_s
        << QStringList{u"whole file: not read: direnv (line 1: key not taken)"_s,
                       u"1\u20132: not an assignment: node --env-file (multi-line value, key not "
                       u"taken)"_s,
                       u"2: B: node --env-file (multi-line value, key not taken)"_s};
    QTest::addRow("quote left open, refused by a shell")
        << u"A=1\nB='open\nC=3\n"_s
        << QStringList{u"whole file: not read: sh (line 2: multi-line value)"_s,
                       u"2: B: python-dotenv (read differently)"_s};
    QTest::addRow("lines after a background command and a command substitution")
        << u"A=1\nB=x&\nU2=a&b\nY=$(echo hi)\nZ=~/bin\nW=$Y.x\n"_s
        << QStringList{u"whole file: not read: direnv (line 4: read differently)"_s,
                       u"2: B: sh (runs a command)"_s,
                       u"3: U2: sh (runs a command)"_s,
                       u"4: Y: sh (expansion, runs a command)"_s,
                       u"5: Z: sh (expansion)"_s,
                       u"6: W: sh (expansion, runs a command)"_s};
    QTest::addRow("and list, not followed past its line")
        << u"A=1 && B=2\nC=3\n"_s
        << QStringList{u"whole file: not read: direnv (line 1: read differently)"_s,
                       u"1: A: sh (runs a command)"_s};
    // Readers that differ on one key share a row, so the causes in brackets belong to the three
    // together, not to each of them.
    QTest::addRow("backquotes that print")
        << u"V=`echo a`\nN=1\n"_s
        << QStringList{u"whole file: not read: direnv (line 1: read differently)"_s,
                       u"1: V: node-dotenv, node --env-file, sh (expansion, quote kept, runs a "
                       u"command)"_s};
}

void LintRowsTest::rowsTellWhatTheProgramsDo()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    const QList<Disagreement> disagreements = DotEnv::Disagreements::of(text);
    QStringList shown;
    for (const Disagreement& disagreement : disagreements) {
        shown.append(printed(disagreement));
    }
    // QCOMPARE reports only the first difference between two lists, so the full list is printed
    // before it.
    if (shown != rows) {
        qWarning("%s", qPrintable(shown.join(u"\n"_s)));
    }
    QCOMPARE(shown, rows);

    const QHash<QString, QString> own = DotEnv::parse(text);
    for (const Reader reader : DotEnv::ReaderModels::all) {
        const QByteArray name = DotEnv::ReaderModels::name(reader).toUtf8();
        QString problem;
        const QList<RealReaders::ProgramReading> program =
            RealReaders::read(reader, {text}, problem);
        // A program that cannot be run leaves its rows unchecked with a warning, and the loop goes
        // on; any other problem fails the row before program[0] is touched.
        if (RealReaders::isUnavailable(problem)) {
            qWarning("%s is not checked: %s", name.constData(), qPrintable(problem));
            continue;
        }
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Equality checks both directions: a missing whole-file row fails, and so does one for a
        // program that loads the text.
        QVERIFY2(namedForWholeFile(disagreements, reader) == program[0].failed, name);
        if (program[0].failed) {
            continue;
        }
        for (auto key = own.cbegin(); key != own.cend(); ++key) {
            if (!DotEnv::Disagreements::isName(key.key())) {
                continue;
            }
            // The fallback stands for a key the program did not set. With the default empty
            // string, an unset key would pass as equal to one that quorvel reads as empty.
            const bool same = program[0].values.value(key.key(), u"\n-unset-"_s) == key.value();
            QVERIFY2(namedForKey(disagreements, key.key(), reader) == !same,
                     qPrintable(QString::fromUtf8(name) + u": "_s + key.key()));
        }
    }
}

QTEST_GUILESS_MAIN(LintRowsTest)
#include "tst_lintrows.moc"
