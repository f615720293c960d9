/*
 * Checks how .env text is read: which assignments DotEnv::parse and DotEnv::keys find in it, and
 * where DotEnv::CharacterView sets the boundaries between characters. Parsing and key collection
 * are driven by tables that pair a text with the sorted list expected from it. The boundary tests
 * carry no written expectations; they compare the view with Qt's grapheme segmentation, corrected
 * for CR LF pairs, at each code unit position. They do so first for chosen texts and then for
 * generated ones, where a mismatch reports the text in escaped form.
 */
#include "CharacterView.h"
#include "DotEnv.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// "KEY=value" lines, sorted, so that a failure shows the variable that differs.
QStringList listed(const QHash<QString, QString>& variables)
{
    QStringList lines;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        lines.append(it.key() + u'=' + it.value());
    }
    // QHash iterates in no defined order, so the sort also makes the comparison repeatable. It
    // goes by code unit: expected lists must put "A=3" before "B=2", and upper case before lower
    // case.
    lines.sort();
    return lines;
}

// Full segmentation, except that a CR LF pair is never split: Qt's segmentation tailored to
// Indic and Thai text splits the pair when it lies in a run of such text.
bool isSegmentedBoundary(QTextBoundaryFinder& segmentation, QStringView text, qsizetype position)
{
    // The position lies between text[position - 1] and text[position], so both ends of the text
    // are excluded before either is read. In "A\r\nB", position 2 is refused here, while 1 and 3
    // go on to the finder.
    if (position > 0 && position < text.size() && text[position - 1] == u'\r' &&
        text[position] == u'\n') {
        return false;
    }
    // The finder is moved, not rebuilt, so one finder serves every position of its text.
    segmentation.setPosition(position);
    return segmentation.isAtBoundary();
}

// Control characters and everything beyond ASCII as \uXXXX, so that a failing text can be
// copied into a table.
QString escaped(QStringView text)
{
    QString result;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        result += u >= 0x20 && u < 0x7F ? QString(c) : u"\\u%1"_s.arg(u, 4, 16, QLatin1Char('0'));
    }
    return result;
}

// Appends one or two code units: 0xE9 stays one, 0x1F44D becomes D83D DC4D. Text sizes and
// positions therefore count code units, not scalars.
void appendScalar(QString& text, char32_t scalar)
{
    if (QChar::requiresSurrogates(scalar)) {
        text += QChar(QChar::highSurrogate(scalar));
        text += QChar(QChar::lowSurrogate(scalar));
    } else {
        text += QChar(char16_t(scalar)); // lone surrogates included, as hostile text holds them
    }
}

} // namespace

class DotEnvParsingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data before the slot it is named after, to fill its table,
    // and does not run it as a test of its own.
    void parse_data();
    void parse();
    void keys_data();
    void keys();
    void characterBoundaries_data();
    void characterBoundaries();
    void generatedCharacterBoundaries();
};

void DotEnvParsingTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Lines and comments
    QTest::addRow("empty text") << QString() << QStringList();
    // The last line starts with a no-break space, so indentation before "#" is not limited to
    // ASCII blanks.
    QTest::addRow("blank and comment lines")
        << u"\n  \n# A=1\n\t#B=2\n\u00A0# C=3\n"_s << QStringList();
    QTest::addRow("empty value") << u"KEY="_s << QStringList{u"KEY="_s};
    QTest::addRow("line without equals sign") << u"KEY\nA=1"_s << QStringList{u"A=1"_s};
    QTest::addRow("line starting with equals sign") << u"=value\n  = x"_s << QStringList();
    QTest::addRow("first equals sign only") << u"KEY=a=b"_s << QStringList{u"KEY=a=b"_s};
    QTest::addRow("inline comment is value")
        << u"KEY=value # note"_s << QStringList{u"KEY=value # note"_s};
    QTest::addRow("key with inner blank and punctuation")
        << u"my key.x = 1"_s << QStringList{u"my key.x=1"_s};
    QTest::addRow("later definition wins")
        << u"A=1\nB=2\nA=3\n"_s << QStringList{u"A=3"_s, u"B=2"_s};

    // export prefix
    QTest::addRow("export with blanks everywhere")
        << u"  export   KEY  =  two words  "_s << QStringList{u"KEY=two words"_s};
    QTest::addRow("export line without equals sign") << u"export KEY"_s << QStringList();
    QTest::addRow("upper-case EXPORT is part of key")
        << u"EXPORT KEY=1"_s << QStringList{u"EXPORT KEY=1"_s};
    QTest::addRow("export without blank is part of key")
        << u"exportKEY=1"_s << QStringList{u"exportKEY=1"_s};
    // After one prefix is gone, the rest up to the equals sign is the key, inner blank included:
    // "export KEY".
    QTest::addRow("export removed once")
        << u"export export KEY=1"_s << QStringList{u"export KEY=1"_s};
    // Only U+0020 after the word makes it a prefix. The tab lies inside the key, where trimming
    // does not reach.
    QTest::addRow("export followed by tab is part of key")
        << u"export\tKEY=1"_s << QStringList{u"export\tKEY=1"_s};
    QTest::addRow("export as the key") << u"export=1"_s << QStringList{u"export=1"_s};

    // Quotes
    QTest::addRow("double quotes removed") << u"KEY=\"a 'b' c\""_s << QStringList{u"KEY=a 'b' c"_s};
    QTest::addRow("single quotes removed")
        << u"KEY='a \"b\" c'"_s << QStringList{u"KEY=a \"b\" c"_s};
    // The text holds a backslash and the letter n, two characters, and the reader decodes neither.
    // DotEnvWritingTest relies on this when it picks values that must read back.
    QTest::addRow("backslash sequence kept")
        << u"KEY=\"a\\nb\\t\""_s << QStringList{u"KEY=a\\nb\\t"_s};
    QTest::addRow("dollar and hash kept") << u"KEY='$HOME #x'"_s << QStringList{u"KEY=$HOME #x"_s};
    QTest::addRow("empty quotes") << u"KEY=\"\""_s << QStringList{u"KEY="_s};
    // Only the outermost pair goes: ""a"" leaves "a" with its inner quotes.
    QTest::addRow("one pair removed only") << u"KEY=\"\"a\"\""_s << QStringList{u"KEY=\"a\""_s};
    // One character cannot be both the opening and the closing quote, so the value stays.
    QTest::addRow("lone double quote") << u"KEY=\""_s << QStringList{u"KEY=\""_s};
    QTest::addRow("lone single quote") << u"KEY='"_s << QStringList{u"KEY='"_s};
    QTest::addRow("mismatched quotes") << u"KEY=\"a'"_s << QStringList{u"KEY=\"a'"_s};
    // The comment belongs to the value, which therefore ends in "e" and not in a quote.
    QTest::addRow("quoted value with comment keeps quotes")
        << u"KEY=\"a b\" # note"_s << QStringList{u"KEY=\"a b\" # note"_s};
    // Blanks are trimmed before the quotes are removed and not again afterwards, which is what
    // lets quotes protect outer blanks.
    QTest::addRow("blanks inside quotes kept")
        << u"KEY=  ' padded '  "_s << QStringList{u"KEY= padded "_s};

    // Line breaks
    QTest::addRow("CR LF") << u"A=1\r\nB=two words\r\n"_s
                           << QStringList{u"A=1"_s, u"B=two words"_s};
    QTest::addRow("lone CR") << u"A=1\rB=2\r"_s << QStringList{u"A=1"_s, u"B=2"_s};
    QTest::addRow("vertical tab") << u"A=1\u000BB=2"_s << QStringList{u"A=1"_s, u"B=2"_s};
    QTest::addRow("form feed") << u"A=1\u000CB=2"_s << QStringList{u"A=1"_s, u"B=2"_s};
    QTest::addRow("next line") << u"A=1\u0085B=2"_s << QStringList{u"A=1"_s, u"B=2"_s};
    QTest::addRow("line separator") << u"A=1\u2028B=2"_s << QStringList{u"A=1"_s, u"B=2"_s};
    QTest::addRow("paragraph separator") << u"A=1\u2029B=2"_s << QStringList{u"A=1"_s, u"B=2"_s};
    // Lines are split before quotes are looked at. The first line keeps its unpaired quote, and
    // the second, y", has no equals sign and is dropped.
    QTest::addRow("line break ends a quoted value") << u"A=\"x\ny\""_s << QStringList{u"A=\"x"_s};

    // Trimming: tab and space separators only
    QTest::addRow("tab indentation") << u"\t\tKEY=1\t"_s << QStringList{u"KEY=1"_s};
    QTest::addRow("no-break space indentation")
        << u"\u00A0KEY\u00A0=\u00A0v\u00A0"_s << QStringList{u"KEY=v"_s};
    QTest::addRow("other space separators")
        << u"\u3000\u2003KEY=\u202Fv\u205F\u1680"_s << QStringList{u"KEY=v"_s};
    // U+200B is a format character, not a space separator, so it survives at both ends of the
    // value.
    QTest::addRow("zero width space is no whitespace")
        << u"KEY=\u200Bv\u200B"_s << QStringList{u"KEY=\u200Bv\u200B"_s};
    QTest::addRow("byte order mark is no whitespace")
        << u"A=1\n\uFEFFKEY=1"_s << QStringList{u"A=1"_s, u"\uFEFFKEY=1"_s};
    QTest::addRow("byte order mark that starts the text is no part of the key")
        << u"\uFEFFKEY=1"_s << QStringList{u"KEY=1"_s};
    QTest::addRow("only the first byte order mark is skipped")
        << u"\uFEFF\uFEFFKEY=1"_s << QStringList{u"\uFEFFKEY=1"_s};

    // Characters are grapheme clusters
    QTest::addRow("closing quote with combining mark")
        << u"KEY=\"abc\"\u0301"_s << QStringList{u"KEY=\"abc\"\u0301"_s};
    QTest::addRow("opening quote with combining mark")
        << u"KEY=\"\u0301abc\""_s << QStringList{u"KEY=\"\u0301abc\""_s};
    // U+0600 joins the character after it, so here the closing quote is swallowed from the left.
    QTest::addRow("closing quote joined to prepended mark")
        << u"KEY=\"a\u0600\""_s << QStringList{u"KEY=\"a\u0600\""_s};
    QTest::addRow("hash with combining mark is no comment")
        << u"#\u0301K=1"_s << QStringList{u"#\u0301K=1"_s};
    QTest::addRow("equals sign with combining mark is no separator")
        << u"K=\u0338X=1"_s << QStringList{u"K=\u0338X=1"_s};
    QTest::addRow("export blank with combining mark is no prefix")
        << u"export \u0301K=1"_s << QStringList{u"export \u0301K=1"_s};
    QTest::addRow("quoted emoji") << u"KEY=\"\U0001F44D\""_s << QStringList{u"KEY=\U0001F44D"_s};
    QTest::addRow("quoted emoji sequence")
        << u"KEY='\U0001F468\u200D\U0001F469\u200D\U0001F467'"_s
        << QStringList{u"KEY=\U0001F468\u200D\U0001F469\u200D\U0001F467"_s};

    // Keys are equal when canonically equivalent; the first spelling stays
    QTest::addRow("decomposed then precomposed key")
        << u"e\u0301=1\n\u00E9=2"_s << QStringList{u"e\u0301=2"_s};
    QTest::addRow("precomposed then decomposed key")
        << u"\u00E9=1\ne\u0301=2"_s << QStringList{u"\u00E9=2"_s};
    // U+212A decomposes canonically to the ASCII letter K, so both lines define one variable.
    QTest::addRow("kelvin sign and K") << u"\u212A=1\nK=2"_s << QStringList{u"\u212A=2"_s};
    QTest::addRow("values are not normalised") << u"K=e\u0301"_s << QStringList{u"K=e\u0301"_s};
}

void DotEnvParsingTest::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(listed(DotEnv::parse(text)), expected);
}

void DotEnvParsingTest::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("empty text") << QString() << QStringList();
    QTest::addRow("duplicate key counted once")
        << u"A=1\nB=2\nA=3"_s << QStringList{u"A"_s, u"B"_s};
    QTest::addRow("export and plain definition are one key")
        << u"export A=1\nA=2\n# B=3"_s << QStringList{u"A"_s};
    // U+00C5, A with U+030A, and U+212B are three spellings of one letter; the first stays.
    QTest::addRow("canonically equivalent keys counted once")
        << u"\u00C5=1\nA\u030A=2\n\u212B=3"_s << QStringList{u"\u00C5"_s};
    QTest::addRow("case matters") << u"a=1\nA=1"_s << QStringList{u"A"_s, u"a"_s};
}

void DotEnvParsingTest::keys()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Held in a named set so that both iterators below belong to the same container.
    const QSet<QString> keys = DotEnv::keys(text);
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    QCOMPARE(sorted, expected);
}

// The shortcut that decides most boundaries from two code units must agree with full
// segmentation everywhere.
void DotEnvParsingTest::characterBoundaries_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("combining marks") << u"a\u0301=\u0338\"e\u0301\u0302\""_s;
    QTest::addRow("prepended marks") << u"K=\"\u0600\"\u0D4E=\u070F#\U000110BD\" \U00011A84="_s;
    QTest::addRow("supplementary scalars before ASCII")
        << u"\U0001F680 \U0001F44D=\U00020000\"\U0001D11E#\U0001F1E9="_s;
    // Only CR followed by LF fuses; the LF CR at the end stays two characters.
    QTest::addRow("CR LF and lone CR") << u"A\r\n\r\rB\n\r"_s;
    // Regional indicators pair up from the left: the first two form one character and the third
    // stands alone, so the two neighbouring code units do not settle the boundary.
    QTest::addRow("regional indicators") << u"=\U0001F1E9\U0001F1EA\U0001F1EB=\""_s;
    QTest::addRow("emoji sequences")
        << u"\"\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44D\U0001F3FD\u00A9\u200D\u00A9\""_s;
    QTest::addRow("joiners") << u"a\u200Cb\u200Dc\u2060="_s;
    QTest::addRow("Hangul jamo and syllables") << u"=\u1100\u1161\u11A8\uAC00\u11A8 \uD55C="_s;
    QTest::addRow("Indic conjunct") << u"=\u0915\u094D\u0937\u093F #"_s;
    QTest::addRow("Thai and Lao vowels") << u"'\u0E01\u0E33'\u0EA5\u0EB3="_s;
    QTest::addRow("halfwidth sound mark") << u"=\uFF76\uFF9E\""_s;
    QTest::addRow("CJK and Latin") << u"\u6771\u4EAC=Zo\u00EB \u00DC#"_s;
    QTest::addRow("lone surrogates") << u"=\xD800=\xDC00\""_s;

    // Full segmentation splits these CR LF pairs; they stay one character
    QTest::addRow("CR LF after Devanagari") << u"\u0915\r\nA"_s;
    QTest::addRow("CR LF before Devanagari") << u"\r\n\u0915\u094D"_s;
    QTest::addRow("CR LF after Devanagari and blank") << u"\u0915 \r\n"_s;
    QTest::addRow("CR LF after spacing mark") << u"\u0903\r\n"_s;
    QTest::addRow("CR LF after Thai vowel") << u"\u0E33\r\n="_s;
}

void DotEnvParsingTest::characterBoundaries()
{
    QFETCH(QString, text);
    QTextBoundaryFinder segmentation(QTextBoundaryFinder::Grapheme, text);
    const DotEnv::CharacterView characters(text);
    // Runs up to and including the size, so both ends of the text and the middle of surrogate
    // pairs are checked too.
    for (qsizetype position = 0; position <= text.size(); ++position) {
        QVERIFY2(characters.isBoundary(position) ==
                     isSegmentedBoundary(segmentation, text, position),
                 qPrintable(QString::number(position)));
    }
}

// Many short texts from code points where clusters form in every way, always the same ones.
void DotEnvParsingTest::generatedCharacterBoundaries()
{
    // Reordering or resizing this list changes the generated texts even with the same seed. U+D800
    // drawn just before U+DC00 forms a valid pair, U+10000.
    const QList<char32_t> pool = {
        // ASCII, blanks and line breaks
        U'a', U'=', U'"', U'\'', U'#', U' ', U'\\', U'\t', U'\r', U'\n', 0x00A0, 0x0085, 0x2028,
        // combining and enclosing marks, joiners, format characters
        0x0301, 0x0308, 0x20DD, 0x3099, 0x200D, 0x200C, 0x200B, 0x2060, 0xFEFF, 0xFE0F,
        // emoji, modifiers, regional indicators, a tag sequence
        0x00A9, 0x2764, 0x1F44D, 0x1F3FD, 0x1F468, 0x1F469, 0x1F680, 0x1F1E9, 0x1F1EA, 0x1F1EB,
        0x1F3F4, 0xE0067, 0xE007F,
        // Hangul jamo (L, V, T) and syllables (LV, LVT)
        0x1100, 0x1161, 0x11A8, 0xAC00, 0xAC01,
        // prepended marks
        0x0600, 0x070F, 0x0D4E, 0x110BD, 0x111C2, 0x11A84,
        // Indic letters, virama, spacing marks; Thai and Lao vowels
        0x0915, 0x094D, 0x093F, 0x0903, 0x0E01, 0x0E33, 0x0EB3,
        // halfwidth katakana and sound marks
        0xFF76, 0xFF9E, 0xFF9F,
        // other letters, beyond the BMP, lone surrogates
        0x00E9, 0x6771, 0x20000, 0x1D11E, 0xD800, 0xDC00};
    QRandomGenerator random(20240611);
    for (int n = 0; n < 100000; ++n) {
        QString text;
        // The upper bound is exclusive: 1 to 12 scalars, up to 24 code units.
        for (int length = random.bounded(1, 13); length > 0; --length) {
            appendScalar(text, pool[random.bounded(int(pool.size()))]);
        }
        QTextBoundaryFinder segmentation(QTextBoundaryFinder::Grapheme, text);
        const DotEnv::CharacterView characters(text);
        for (qsizetype position = 0; position <= text.size(); ++position) {
            if (characters.isBoundary(position) !=
                isSegmentedBoundary(segmentation, text, position)) {
                // QFAIL leaves the slot, so only the first mismatch is reported.
                QFAIL(qPrintable(escaped(text) + u" at "_s + QString::number(position)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(DotEnvParsingTest)
#include "tst_dotenvparsing.moc"
