/*
 * Checks how two dotenv texts are compared: which keys differ, which declared keys a profile
 * lacks, how keys are ordered and when two strings count as the same text. Each test is a pair of
 * slots, one filling a table of rows and the other running once per row. Differences are flattened
 * to plain strings before the comparison, so expected lists check content, length and key order
 * together. The larger rows are generated by the helpers, with their expected lists built by loops
 * over the same key numbers.
 */
#include "DotEnv.h"

#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Without a default label, a compiler that checks enum switches can point out an enumerator that
// has no name here. A value outside the enumerators gives an empty name.
QString changeName(KeyDiff::Change change)
{
    switch (change) {
    case KeyDiff::Change::onlyLeft:
        return u"onlyLeft"_s;
    case KeyDiff::Change::onlyRight:
        return u"onlyRight"_s;
    case KeyDiff::Change::changed:
        return u"changed"_s;
    }
    return {};
}

// "key change" entries, so that a failure shows the entry that differs.
QStringList listed(const QList<KeyDiff>& diffs)
{
    QStringList entries;
    for (const KeyDiff& diff : diffs) {
        entries.append(diff.key + u' ' + changeName(diff.change));
    }
    return entries;
}

// Pads to three digits: 7 becomes K007. Numbers must stay below 1000, because K1000 would sort
// before K999 and the expected lists built in number order would no longer be in key order.
QString numberedKey(int n)
{
    return u"K%1"_s.arg(n, 3, 10, QLatin1Char('0'));
}

// "K000=<value>" lines for the numbers from first to before end; zero-padded, so that key order
// is number order. Long values, so that the parsed tables are allocations of their own.
QString numberedKeys(int first, int end, const std::function<QString(int)>& valueOf)
{
    QString text;
    for (int n = first; n < end; ++n) {
        text += numberedKey(n) + u'=' + valueOf(n) + u'\n';
    }
    return text;
}

// The same number gives the same text on both sides, and different numbers give different texts,
// so a value looked up under the wrong key would show as a change.
QString longValue(int n)
{
    return u"value number %1 of a text long enough to live on the heap"_s.arg(n);
}

} // namespace

// Qt Test pairs the slots by name: a table slot has to be called like its test plus _data, or the
// test runs without rows and its fetches fail.
class DotEnvComparingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diff_data();
    void diff();
    void missingKeys_data();
    void missingKeys();
    void keyOrder_data();
    void keyOrder();
    void canonicallyEqual_data();
    void canonicallyEqual();
};

void DotEnvComparingTest::diff_data()
{
    // Column names and types must match the QFETCH lines of the test, which look them up at run
    // time.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("two empty texts") << QString() << QString() << QStringList();
    QTest::addRow("each kind of change in key order")
        << u"B=2\nA=1"_s << u"C=4\nB=3"_s
        << QStringList{u"A onlyLeft"_s, u"B changed"_s, u"C onlyRight"_s};
    // The left text defines A twice and the later A=1 counts; the export prefix, the comment line,
    // the other key order and the CRLF ending make no difference.
    QTest::addRow("comments, order, export and duplicates")
        << u"# note\nexport B=2\nA=0\nA=1\n"_s << u"A=1\r\nB=2"_s << QStringList();
    QTest::addRow("stripped quotes") << u"A=\"x y\"\nB='z'"_s << u"A=x y\nB=z"_s << QStringList();
    // A change is expected, so the text after the value takes part in the comparison.
    QTest::addRow("inline comment") << u"A=x # note"_s << u"A=x"_s << QStringList{u"A changed"_s};
    QTest::addRow("later definition compared") << u"A=2\nA=1"_s << u"A=1"_s << QStringList();
    QTest::addRow("case differs") << u"A=x"_s << u"A=X"_s << QStringList{u"A changed"_s};
    QTest::addRow("quoted blank differs") << u"A='x '"_s << u"A=x"_s << QStringList{u"A changed"_s};
    QTest::addRow("empty value against missing key")
        << u"A="_s << QString() << QStringList{u"A onlyLeft"_s};
    QTest::addRow("canonically equivalent values")
        << u"A=caf\u00E9"_s << u"A=cafe\u0301"_s << QStringList();
    QTest::addRow("compatibility equivalent values differ")
        << u"A=\uFB01"_s << u"A=fi"_s << QStringList{u"A changed"_s};
    QTest::addRow("canonically equivalent keys")
        << u"caf\u00E9=1"_s << u"cafe\u0301=1"_s << QStringList();
    // By code point: 1 is 0x31, B is 0x42, _ is 0x5F and a is 0x61.
    QTest::addRow("mixed case and underscore order")
        << u"a=1\n_x=1\nB=1\n1=1"_s << u"B=2"_s
        << QStringList{u"1 onlyLeft"_s, u"B changed"_s, u"_x onlyLeft"_s, u"a onlyLeft"_s};

    // Many keys: the comparison reads values of both parsed texts while it walks the keys.
    QTest::addRow("100 shared keys with equal values")
        << numberedKeys(0, 100, longValue) << numberedKeys(0, 100, longValue) << QStringList();
    // Keys 0, 3, 6 up to 147 give 50 entries, the same numbers for which the right text below
    // holds another value.
    QStringList everyThirdChanged;
    for (int n = 0; n < 150; n += 3) {
        everyThirdChanged.append(numberedKey(n) + u" changed"_s);
    }
    QTest::addRow("150 shared keys, every third value differs")
        << numberedKeys(0, 150, longValue)
        << numberedKeys(0, 150, [](int n) { return n % 3 == 0 ? u"other"_s : longValue(n); })
        << everyThirdChanged;
    // The left text has keys 0 to 99 and the right one 1 to 119: K000 is only left, 1 to 99 are
    // changed because a bare number never equals a long value, and 100 to 119 are only right.
    QStringList eachKind{numberedKey(0) + u" onlyLeft"_s};
    for (int n = 1; n < 120; ++n) {
        eachKind.append(numberedKey(n) + (n < 100 ? u" changed"_s : u" onlyRight"_s));
    }
    QTest::addRow("120 keys, each kind of change")
        << numberedKeys(0, 100, longValue)
        << numberedKeys(1, 120, [](int n) { return QString::number(n); }) << eachKind;
}

void DotEnvComparingTest::diff()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QStringList, expected);
    QCOMPARE(listed(DotEnv::diff(left, right)), expected);
}

void DotEnvComparingTest::missingKeys_data()
{
    QTest::addColumn<QString>("declaring");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("two empty texts") << QString() << QString() << QStringList();
    // D is defined but not declared and so is not reported; A and C come back sorted, not in the
    // order declared.
    QTest::addRow("declared keys not defined")
        << u"C=\nA=\nB=example"_s << u"B=1\nD=2"_s << QStringList{u"A"_s, u"C"_s};
    QTest::addRow("empty value counts as defined") << u"A=x"_s << u"A="_s << QStringList();
    QTest::addRow("commented key is missing") << u"A=\n"_s << u"# A=1\n"_s << QStringList{u"A"_s};
    QTest::addRow("canonically equivalent key is defined")
        << u"\u00C5NGSTR\u00D6M="_s << u"A\u030ANGSTRO\u0308M=1"_s << QStringList();
    // U+00E9 comes after f (0x66); ordered by its decomposed form it would start with e and come
    // before f.
    QTest::addRow("key order") << u"b=\nB=\n_=\n1=\n\u00E9=\nf="_s << QString()
                               << QStringList{u"1"_s, u"B"_s, u"_"_s, u"b"_s, u"f"_s, u"\u00E9"_s};

    QString evenKeys;
    QStringList oddKeys;
    // Each even key becomes a single line of the profile, as the end of the range is exclusive;
    // the 100 odd keys are collected in ascending order.
    for (int n = 0; n < 200; ++n) {
        if (n % 2 == 0) {
            evenKeys += numberedKeys(n, n + 1, longValue);
        } else {
            oddKeys.append(numberedKey(n));
        }
    }
    QTest::addRow("200 declared keys, even ones defined")
        << numberedKeys(0, 200, longValue) << evenKeys << oddKeys;
}

void DotEnvComparingTest::missingKeys()
{
    QFETCH(QString, declaring);
    QFETCH(QString, profile);
    QFETCH(QStringList, expected);
    QCOMPARE(DotEnv::missingKeys(declaring, profile), expected);
}

void DotEnvComparingTest::keyOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::addRow("digit before upper case") << u"9"_s << u"A"_s;
    QTest::addRow("upper case before underscore") << u"Z"_s << u"_"_s;
    QTest::addRow("underscore before lower case") << u"_"_s << u"a"_s;
    QTest::addRow("prefix first") << u"AB"_s << u"AB_"_s;
    QTest::addRow("empty first") << QString() << u"A"_s;
    // In UTF-16 the second key starts with the surrogate 0xD83D, which is below 0xFFFD, so
    // comparing code units would reverse this pair.
    QTest::addRow("scalar values, not UTF-16 units") << u"\uFFFD"_s << u"\U0001F600"_s;
    QTest::addRow("private use before supplementary plane") << u"K\uE000"_s << u"K\U00010000"_s;
    // Composed, the second key is U+00E9, after f; its raw first letter e would put it before.
    QTest::addRow("decomposed letter compared composed") << u"f"_s << u"e\u0301"_s;
    QTest::addRow("kelvin sign compared as K") << u"\u212A"_s << u"L"_s;
}

void DotEnvComparingTest::keyOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(DotEnv::precedesInKeyOrder(first, second));
    // The order must be strict: the reversed pair may not hold as well.
    QVERIFY(!DotEnv::precedesInKeyOrder(second, first));
}

void DotEnvComparingTest::canonicallyEqual_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::addRow("identical") << u"value"_s << u"value"_s << true;
    QTest::addRow("empty") << QString() << u""_s << true;
    QTest::addRow("precomposed and decomposed") << u"\u00E9"_s << u"e\u0301"_s << true;
    // Canonical ordering puts the mark below (class 220) before the mark above (class 230), so
    // both spellings normalize to one sequence.
    QTest::addRow("combining marks in either order")
        << u"a\u0323\u0301"_s << u"a\u0301\u0323"_s << true;
    QTest::addRow("hangul syllable and jamo") << u"\uAC00"_s << u"\u1100\u1161"_s << true;
    QTest::addRow("kelvin sign and K") << u"\u212A"_s << u"K"_s << true;
    QTest::addRow("case differs") << u"a"_s << u"A"_s << false;
    QTest::addRow("trailing blank") << u"a "_s << u"a"_s << false;
    QTest::addRow("ligature is only compatibility equal") << u"\uFB01"_s << u"fi"_s << false;
    QTest::addRow("no-break space is not a space") << u"a\u00A0b"_s << u"a b"_s << false;
    QTest::addRow("different combining marks") << u"e\u0301"_s << u"e\u0300"_s << false;
}

void DotEnvComparingTest::canonicallyEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(DotEnv::canonicallyEqual(a, b), equal);
    QCOMPARE(DotEnv::canonicallyEqual(b, a), equal);
    // Equal strings may not precede one another, which ties equality to the key order. For unequal
    // rows the second half already makes this true.
    QVERIFY(!DotEnv::precedesInKeyOrder(a, b) || !equal);
}

// Runs on a core application, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(DotEnvComparingTest)
#include "tst_dotenvcomparing.moc"
