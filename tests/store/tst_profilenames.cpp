// How names from outside are written for a terminal or a screen reader, and which profile names
// a project refuses because they would read the same as one it has.
#include "ControlEscapes.h"
#include "ProfileNames.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs two sets of name rules against tables of cases: escapeControls(), which turns characters
// that a terminal would act on or a reader could not see into visible text, and the ProfileNames
// functions that accept or refuse a name. Each slot ending in _data declares columns and fills
// rows; Qt Test then runs the slot of the same name without that ending once per row, and QFETCH
// takes the values by column name. The expectations stand in the rows, so a changed rule means
// changed rows and not changed checks. No state passes from one row to the next.
class ProfileNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << u"api-server"_s << u"api-server"_s;
        QTest::addRow("escape sequence") << u"a\x1b]0;t\x07"_s << u"a\\x1b]0;t\\x07"_s;
        QTest::addRow("line break and tab") << u"a\nb\tc"_s << u"a\\x0ab\\x09c"_s;
        QTest::addRow("delete and C1") << u"a\x7f\u0085\u009bb"_s << u"a\\x7f\\x85\\x9bb"_s;
        QTest::addRow("right-to-left override")
            << u"safe\u202egnp.exe"_s << u"safe\\u202egnp.exe"_s;
        QTest::addRow("every embedding and override")
            << u"\u202a\u202b\u202c\u202d\u202e"_s << u"\\u202a\\u202b\\u202c\\u202d\\u202e"_s;
        QTest::addRow("isolates") << u"\u2066a\u2067b\u2068c\u2069"_s
                                  << u"\\u2066a\\u2067b\\u2068c\\u2069"_s;
        QTest::addRow("direction marks")
            << u"\u200ea\u200fb\u061c"_s << u"\\u200ea\\u200fb\\u061c"_s;
        QTest::addRow("zero-width space and joiners")
            << u"d\u200be\u200cv\u200d"_s << u"d\\u200be\\u200cv\\u200d"_s;
        QTest::addRow("word joiner and byte order mark")
            << u"\ufeffdev\u2060"_s << u"\\ufeffdev\\u2060"_s;
        QTest::addRow("soft hyphen") << u"pay\u00adpal"_s << u"pay\\xadpal"_s;
        QTest::addRow("line and paragraph separators")
            << u"a\u2028b\u2029c"_s << u"a\\u2028b\\u2029c"_s;
        // QString holds U+E0041 as the two units 0xDB40 and 0xDC41. They must be read as one
        // character to give a single eight-digit escape.
        QTest::addRow("tag characters beyond the first plane")
            << u"dev\U000E0041"_s << u"dev\\U000e0041"_s;
        QTest::addRow("markup stays text") << u"<b>prod</b>&amp;"_s << u"<b>prod</b>&amp;"_s;
        QTest::addRow("letters of every script stay")
            << u"caf\u00e9 \u6771 \u05e9\u05dc\u05d5\u05dd \U0001F680"_s
            << u"caf\u00e9 \u6771 \u05e9\u05dc\u05d5\u05dd \U0001F680"_s;
        QTest::addRow("combining accent stays") << u"cafe\u0301"_s << u"cafe\u0301"_s;
        // A backslash is not doubled, because a second pass would double it again and the repeated
        // comparison in escapes() would fail.
        QTest::addRow("a backslash stays") << u"a\\x0a"_s << u"a\\x0a"_s;
    }

    // Each such character becomes a visible escape and nothing else changes, so escaping what
    // was escaped already changes nothing.
    void escapes()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(escapeControls(name), shown);
        QCOMPARE(escapeControls(shown), shown);
    }

    void clashes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("profiles");
        // The stored name that is being given up in a rename; empty when a new profile is named.
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("clash"); // empty when the name may be taken
        const QStringList profiles{u"dev"_s, u"caf\u00e9"_s, u"qa\u200b"_s};
        QTest::addRow("a new name") << u"staging"_s << profiles << QString() << QString();
        QTest::addRow("the same name") << u"dev"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("case differs") << u"Dev"_s << profiles << QString() << QString();
        QTest::addRow("a zero-width space more")
            << u"de\u200bv"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("a direction mark more")
            << u"\u200fdev"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("an override more") << u"dev\u202e"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("a word joiner more") << u"dev\u2060"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("a byte order mark more")
            << u"\ufeffdev"_s << profiles << QString() << u"dev"_s;
        QTest::addRow("decomposed accent")
            << u"cafe\u0301"_s << profiles << QString() << u"caf\u00e9"_s;
        // The invisible character has to go before the accent is composed with its letter.
        // Composing first would leave the e and U+0301 apart, and the names would not match.
        QTest::addRow("accent apart from its letter by a zero-width space")
            << u"cafe\u200b\u0301"_s << profiles << QString() << u"caf\u00e9"_s;
        // The answer is the name as it is stored, invisible character included, not the cleaned
        // form used for comparing.
        QTest::addRow("the stored name holds the invisible character")
            << u"qa"_s << profiles << QString() << u"qa\u200b"_s;
        QTest::addRow("a visible difference") << u"dev2"_s << profiles << QString() << QString();
        // A line break is shown as \x0a by escapeControls(), so this name does not read the same
        // as "dev".
        QTest::addRow("a control character is no invisible one")
            << u"dev\n"_s << profiles << QString() << QString();
        // The profile being renamed does not stand in the way of its own look-alike, so invisible
        // characters can be renamed away.
        QTest::addRow("renamed out of its own look-alike")
            << u"qa"_s << profiles << u"qa\u200b"_s << QString();
        QTest::addRow("renamed to a look-alike of another")
            << u"de\u200bv"_s << profiles << u"qa\u200b"_s << u"dev"_s;
        // The exemption covers look-alikes only: the exact old name is still reported as a clash.
        QTest::addRow("renamed to itself") << u"dev"_s << profiles << u"dev"_s << u"dev"_s;
        QTest::addRow("no profiles") << u"dev"_s << QStringList() << QString() << QString();
    }

    void clashes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, profiles);
        QFETCH(QString, renamed);
        QFETCH(QString, clash);
        // An empty string in the table stands for no clash, since the function answers with an
        // optional.
        QCOMPARE(ProfileNames::clashingName(name, profiles, renamed),
                 clash.isEmpty() ? std::nullopt : std::optional(clash));
    }

    void wellFormed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wellFormed");
        QTest::addRow("a name") << u"staging"_s << true;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("a slash") << u"a/b"_s << false;
        // Blanks pass here, while refusal() treats a name of nothing but blanks as empty.
        QTest::addRow("blanks are the views' to trim") << u" a "_s << true;
        QTest::addRow("one dot") << u"."_s << false;
        QTest::addRow("two dots") << u".."_s << false;
        // Dots are refused only as the whole names "." and "..", and "../x" fails for its slash.
        QTest::addRow("three dots") << u"..."_s << true;
        QTest::addRow("a path out") << u"../x"_s << false;
    }

    void refusal_data()
    {
        using Kind = ProfileNames::Refusal::Kind;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<int>("kind"); // -1: no refusal
        QTest::addColumn<QString>("clash");
        // Kinds pass through the table as int, which leaves -1 free to mean that no refusal is
        // expected.
        const auto kind = [](Kind k) { return static_cast<int>(k); };
        QTest::addRow("a fresh name") << u"qa"_s << QString() << -1 << QString();
        QTest::addRow("empty") << QString() << QString() << kind(Kind::empty) << QString();
        QTest::addRow("only blanks") << u" \t"_s << QString() << kind(Kind::empty) << QString();
        QTest::addRow("a slash") << u"a/b"_s << QString() << kind(Kind::slash) << QString();
        QTest::addRow("a path out") << u"../x"_s << QString() << kind(Kind::slash) << QString();
        QTest::addRow("one dot") << u"."_s << QString() << kind(Kind::dotName) << QString();
        QTest::addRow("two dots") << u".."_s << QString() << kind(Kind::dotName) << QString();
        QTest::addRow("taken") << u"staging"_s << QString() << kind(Kind::taken) << u"staging"_s;
        QTest::addRow("a look-alike")
            << u"stag\u200Bing"_s << QString() << kind(Kind::lookalike) << u"staging"_s;
        // The clash is the same text as for a taken name; only the kind tells that the user kept
        // the old name.
        QTest::addRow("a rename to its own name")
            << u"staging"_s << u"staging"_s << kind(Kind::unchanged) << u"staging"_s;
        QTest::addRow("a rename to another's name")
            << u"default"_s << u"staging"_s << kind(Kind::taken) << u"default"_s;
        QTest::addRow("a rename to a look-alike of its own name")
            << u"stag\u200Bing"_s << u"staging"_s << -1 << QString();
    }

    void refusal()
    {
        QFETCH(QString, name);
        QFETCH(QString, renamed);
        QFETCH(int, kind);
        QFETCH(QString, clash);
        const std::optional<ProfileNames::Refusal> refusal =
            ProfileNames::refusal(name, {u"default"_s, u"staging"_s}, renamed);
        // Compared before anything is read from the optional: a mismatch ends the slot here, so
        // the lines below the early return have a value to look at.
        QCOMPARE(refusal.has_value(), kind >= 0);
        if (!refusal) {
            return;
        }
        QCOMPARE(static_cast<int>(refusal->kind), kind);
        QCOMPARE(refusal->clash, clash);
    }

    void wellFormed()
    {
        QFETCH(QString, name);
        QFETCH(bool, wellFormed);
        QCOMPARE(ProfileNames::isWellFormed(name), wellFormed);
    }
};

QTEST_GUILESS_MAIN(ProfileNamesTest)
#include "tst_profilenames.moc"
