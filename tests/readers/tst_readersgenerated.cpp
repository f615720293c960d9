/*
 * Draws random texts from small lists of telling pieces and checks that each model reads them as
 * its program does. The texts are made once and shared by the rows, one row for each reader. A
 * difference is looked up among the named exceptions: those that match are counted and reported,
 * and any other fails the row.
 */
#include "DescribedEntries.h"
#include "RealReaders.h"

#include <QRandomGenerator>
#include <QTest>
#include <functional>

using DotEnv::ReaderModels::Reader;
using namespace Qt::StringLiterals;

namespace {

constexpr int textCount = 20000;
// Fixed, so that a failing text comes up again on the next run of the same build. Changing the
// seed, the lists or the number of draws gives other texts.
constexpr quint32 seed = 17;

// The pieces that lines are drawn from: the characters and sequences that some reader treats
// specially. Backquotes and "$(" are left out so that a shell never runs a command.
const QStringList keys = {u"KEY"_s, u"K"_s,  u"A_B"_s, u"k.d"_s, u"k-d"_s,
                          u"_x"_s,  u"9A"_s, u""_s,    u"K K"_s, u"DEFINED"_s};
// Repeats act as weights: three of the seven entries are empty, so about three lines in seven have
// no prefix.
const QStringList prefixes = {u""_s, u""_s, u""_s, u"export "_s, u"export  "_s, u"  "_s, u"\t"_s};
const QStringList equalsSigns = {u"="_s, u"="_s, u"="_s, u" = "_s, u"= "_s, u" ="_s};
const QStringList valuePieces = {u"a"_s,           u"b"_s,
                                 u"1"_s,           u" "_s,
                                 u"\t"_s,          u"#"_s,
                                 u" #"_s,          u"\""_s,
                                 u"\""_s,          u"'"_s,
                                 u"'"_s,           u"\\"_s,
                                 u"\\n"_s,         u"\\t"_s,
                                 u"\\$"_s,         u"\\\""_s,
                                 u"\\'"_s,         u"$"_s,
                                 u"$DEFINED"_s,    u"${DEFINED}"_s,
                                 u"${UNSET:-x}"_s, u"${DEFINED:-x}"_s,
                                 u"$HOME"_s,       u"${K}"_s,
                                 u"{"_s,           u"}"_s,
                                 u"="_s,           u"\u00A0"_s,
                                 u"\u00E9"_s,      u":"_s,
                                 u"\r"_s};
// The empty end, drawn about once in five, joins the next line onto this one or leaves the text
// without a final line break.
const QStringList lineEnds = {u"\n"_s, u"\n"_s, u"\n"_s, u"\r\n"_s, u""_s};

// The bound itself is never drawn, so the index stays below the size. The list must not be empty.
QString pick(QRandomGenerator& random, const QStringList& pieces)
{
    return pieces[int(random.bounded(quint32(pieces.size())))];
}

// Puts together a line from prefix, key, equals sign and value pieces; about one in ten gets a
// hash in front.
QString generatedLine(QRandomGenerator& random)
{
    QString line;
    if (random.bounded(10u) == 0) {
        line += u'#';
    }
    line += pick(random, prefixes) + pick(random, keys) + pick(random, equalsSigns);
    // Gives 0 to 6 pieces; with 0 the value is empty apart from any blank in the equals sign.
    const quint32 pieces = random.bounded(7u);
    for (quint32 i = 0; i < pieces; ++i) {
        line += pick(random, valuePieces);
    }
    return line + pick(random, lineEnds);
}

QStringList generatedTexts()
{
    QRandomGenerator random(seed);
    QStringList texts;
    texts.reserve(textCount);
    for (int i = 0; i < textCount; ++i) {
        QString text;
        // One to three lines, so that a quote left open can reach into a later line.
        const quint32 lineCount = 1 + random.bounded(3u);
        for (quint32 l = 0; l < lineCount; ++l) {
            text += generatedLine(random);
        }
        texts.append(text);
    }
    return texts;
}

// A known, named way in which a model reads otherwise than its program.
struct Exception
{
    Reader reader;
    const char* name;
    // Sees only the text, not the mismatch, so a condition that is too wide would also excuse
    // unrelated differences in the same text.
    std::function<bool(const QString& text)> applies;
};

const QList<Exception> exceptions = {
    // python-dotenv

    // node-dotenv

    // node --env-file

    // direnv

    // sh
    {Reader::sh, "\"$$\" is the shell's process id, which no model can know",
     [](const QString& text) { return text.contains(u"$$"_s); }},
};

// The first match wins. The pointer leads into the constant list above and stays valid for the
// whole run; null means the difference is unexplained.
const Exception* exceptionFor(Reader reader, const QString& text)
{
    for (const Exception& exception : exceptions) {
        if (exception.reader == reader && exception.applies(text)) {
            return &exception;
        }
    }
    return nullptr;
}

} // namespace

class ReadersGeneratedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachModelReadsAsItsProgram_data();
    void eachModelReadsAsItsProgram();

private:
    QStringList m_texts;
};

void ReadersGeneratedTest::initTestCase()
{
    m_texts = generatedTexts();
}

// One row for each reader and not for each text, so a program gets all 20000 texts in one batch.
void ReadersGeneratedTest::eachModelReadsAsItsProgram_data()
{
    QTest::addColumn<Reader>("reader");
    for (const Reader reader : DotEnv::ReaderModels::all) {
        QTest::newRow(qPrintable(DotEnv::ReaderModels::name(reader))) << reader;
    }
}

// Every text the model reads otherwise than its program must be one of the named exceptions.
void ReadersGeneratedTest::eachModelReadsAsItsProgram()
{
    QFETCH(Reader, reader);
    QString problem;
    const QList<RealReaders::ProgramReading> programs = RealReaders::read(reader, m_texts, problem);
    if (RealReaders::isUnavailable(problem)) {
        // Skips this reader's row only; the others still run.
        QSKIP(qPrintable(problem));
    }
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Pointers are hashed by address, not by content. That works because each count uses the name
    // pointer of the exception itself.
    QHash<const char*, int> explained;
    QStringList unexplained;
    for (qsizetype i = 0; i < m_texts.size(); ++i) {
        const QString mismatch = RealReaders::mismatch(reader, m_texts[i], programs[i]);
        if (mismatch.isEmpty()) {
            continue;
        }
        // Asked only after a mismatch, so the counts tell how many differences an exception
        // explains, not how many texts it fits.
        if (const Exception* exception = exceptionFor(reader, m_texts[i])) {
            ++explained[exception->name];
        } else {
            unexplained.append(DescribedEntries::shown(m_texts[i]) + u"  →  "_s + mismatch);
        }
    }
    for (auto it = explained.cbegin(); it != explained.cend(); ++it) {
        qInfo("%s: %d texts: %s", qPrintable(DotEnv::ReaderModels::name(reader)), it.value(),
              it.key());
    }
    // The number covers all unexplained texts, but only the first 20 are listed, to keep the
    // message readable.
    QVERIFY2(unexplained.isEmpty(),
             qPrintable(QString::number(unexplained.size()) + u" texts read otherwise:\n"_s +
                        unexplained.mid(0, 20).join(u'\n')));
}

QTEST_GUILESS_MAIN(ReadersGeneratedTest)
#include "tst_readersgenerated.moc"
