#include "Disagreements.h"
#include "DotEnv.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One line of a realistic profile; every seventh line ends with CR LF.
QString profileLine(int n)
{
    const QString i = QString::number(n);
    switch (n % 12) {
    case 0:
        return u"# Section "_s + i + u" of the service settings"_s;
    case 1:
        return u"APP_NAME_"_s + i + u"=quorvel-service-"_s + i;
    case 2:
        return u"export DATABASE_URL_"_s + i +
               u"=\"postgres://user:secret@db.internal:5432/app\""_s;
    case 3:
        return u"GREETING_"_s + i + u"='Hello, world number "_s + i + u"'"_s;
    case 4:
        return u"UNQUOTED_"_s + i + u"=two words and more # trailing note"_s;
    case 5:
        return u"  CACHE_DIR_"_s + i + u" = /var/cache/app/"_s + i;
    case 6:
        return u"DISPLAY_NAME_"_s + i + u"=Zo\u00EB \u00DCnic\u00F8de Caf\u00E9"_s;
    case 7:
        return u"ROCKET_"_s + i +
               u"=\U0001F680 launch \U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    case 8:
        return u"ADDRESS_"_s + i + u"=\u6771\u4EAC\u90FD \u6E0B\u8C37\u533A"_s;
    case 9:
        return QString();
    case 10:
        return u"API_TOKEN_"_s + i + u"=sk_live_0123456789abcdefABCDEF/+=="_s;
    default:
        return u"\texport PATH_"_s + i + u"=\"$HOME/bin:$PATH\" # with comment"_s;
    }
}

QString generatedProfile(qsizetype minimumLines, qsizetype minimumSize)
{
    QString text;
    for (int n = 0; n < minimumLines || text.size() < minimumSize; ++n) {
        text += profileLine(n);
        text += n % 7 == 0 ? u"\r\n"_s : u"\n"_s;
    }
    return text;
}

} // namespace

class BenchDotEnv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void parse_data() { profiles(); }
    void parse();
    void keys_data() { profiles(); }
    void keys();
    void quoteFixes_data() { profiles(); }
    void quoteFixes();
    void readerModels_data();
    void readerModels();
    void disagreements_data() { profiles(); }
    void disagreements();
    void diff_data() { profiles(); }
    void diff();
    void missingKeys_data() { profiles(); }
    void missingKeys();

private:
    void profiles();

    QString m_fiveThousandLines;
    QString m_oneMegabyte;
    QString m_thirteenMegabytes;
};

void BenchDotEnv::initTestCase()
{
    m_fiveThousandLines = generatedProfile(5000, 0);
    m_oneMegabyte = generatedProfile(0, 1024 * 1024);
    // As large as the largest .env the command line is timed with: 200,000 lines, 13 MB.
    m_thirteenMegabytes = generatedProfile(200000, 13 * 1000 * 1000 / 2);
    qInfo("5,000-line profile: %lld lines, %lld UTF-8 bytes",
          qlonglong(m_fiveThousandLines.count(u'\n')),
          qlonglong(m_fiveThousandLines.toUtf8().size()));
    qInfo("1 MB profile: %lld lines, %lld UTF-8 bytes", qlonglong(m_oneMegabyte.count(u'\n')),
          qlonglong(m_oneMegabyte.toUtf8().size()));
    qInfo("13 MB profile: %lld lines, %lld UTF-8 bytes",
          qlonglong(m_thirteenMegabytes.count(u'\n')),
          qlonglong(m_thirteenMegabytes.toUtf8().size()));
}

void BenchDotEnv::profiles()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("5000 lines") << m_fiveThousandLines;
    QTest::addRow("1 MB") << m_oneMegabyte;
    QTest::addRow("13 MB") << m_thirteenMegabytes;
}

void BenchDotEnv::parse()
{
    QFETCH(QString, text);
    QHash<QString, QString> variables;
    QBENCHMARK
    {
        variables = DotEnv::parse(text);
    }
    QVERIFY(!variables.isEmpty());
}

void BenchDotEnv::keys()
{
    QFETCH(QString, text);
    QSet<QString> keys;
    QBENCHMARK
    {
        keys = DotEnv::keys(text);
    }
    QVERIFY(!keys.isEmpty());
}

void BenchDotEnv::quoteFixes()
{
    QFETCH(QString, text);
    QList<QuoteFix> fixes;
    QBENCHMARK
    {
        fixes = DotEnv::quoteFixes(text);
    }
    QVERIFY(!fixes.isEmpty());
}

void BenchDotEnv::readerModels_data()
{
    QTest::addColumn<DotEnv::ReaderModels::Reader>("reader");
    QTest::addColumn<QString>("text");
    for (const DotEnv::ReaderModels::Reader reader : DotEnv::ReaderModels::all) {
        const QByteArray name = DotEnv::ReaderModels::name(reader).toUtf8();
        QTest::addRow("%s, 5000 lines", name.constData()) << reader << m_fiveThousandLines;
        QTest::addRow("%s, 1 MB", name.constData()) << reader << m_oneMegabyte;
        QTest::addRow("%s, 13 MB", name.constData()) << reader << m_thirteenMegabytes;
    }
}

void BenchDotEnv::readerModels()
{
    QFETCH(DotEnv::ReaderModels::Reader, reader);
    QFETCH(QString, text);
    DotEnv::Reading reading;
    QBENCHMARK
    {
        reading = DotEnv::ReaderModels::read(reader, text, {});
    }
    QVERIFY(!reading.entries.isEmpty());
}

// All five models and the comparison with the own reader, as the editor runs them.
void BenchDotEnv::disagreements()
{
    QFETCH(QString, text);
    QList<Disagreement> disagreements;
    QBENCHMARK
    {
        disagreements = DotEnv::Disagreements::of(text);
    }
    QVERIFY(!disagreements.isEmpty());
}

// The keys of two texts that differ in one value of every forty lines, as diff compares them.
void BenchDotEnv::diff()
{
    QFETCH(QString, text);
    const QString other = QString(text).replace(u"sk_live_"_s, u"sk_test_"_s);
    QList<KeyDiff> diffs;
    QBENCHMARK
    {
        diffs = DotEnv::diff(text, other);
    }
    QVERIFY(!diffs.isEmpty());
}

// A short example text against a long profile, as status checks it.
void BenchDotEnv::missingKeys()
{
    QFETCH(QString, text);
    const QString example = text.left(20000) + u"\nNOT_IN_THE_PROFILE=1\n"_s;
    QStringList missing;
    QBENCHMARK
    {
        missing = DotEnv::missingKeys(example, text);
    }
    QCOMPARE(missing, QStringList{u"NOT_IN_THE_PROFILE"_s});
}

QTEST_GUILESS_MAIN(BenchDotEnv)
#include "bench_dotenv.moc"
