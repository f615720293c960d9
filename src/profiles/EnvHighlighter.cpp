/*
 * Colours a document line by line, carrying no state from one block to the next. Qt calls
 * highlightBlock() for a block that needs it; that splits the block at the breaks it may contain
 * and hands each piece to highlightLine(), which lays a plain format first and the parts over it.
 * The formats are derived from m_colours, so updateFormats() has to run after every change of them
 * and before rehighlighting.
 */
#include "EnvHighlighter.h"

using namespace Qt::StringLiterals;

namespace {

bool isIndentation(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Line breaks that Qt keeps inside a block (every other break starts a new block).
bool isBreakInsideBlock(QChar c)
{
    return c == QChar(0x0085) || c == QChar::LineSeparator;
}

QTextCharFormat colourFormat(const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

} // namespace

EnvHighlighter::EnvHighlighter(QTextDocument* document, const Colours& colours)
    : QSyntaxHighlighter(document), m_colours(colours)
{
    updateFormats();
}

void EnvHighlighter::setColours(const Colours& colours)
{
    // Equal colours end here, which spares a pass over the whole document.
    if (colours == m_colours) {
        return;
    }
    m_colours = colours;
    updateFormats();
    rehighlight();
}

void EnvHighlighter::updateFormats()
{
    m_plain = colourFormat(m_colours.primary);
    m_value = colourFormat(m_colours.secondary);
    m_dim = colourFormat(m_colours.tertiary);
    m_key = colourFormat(m_colours.accent);
    m_key.setFontWeight(QFont::DemiBold);
}

void EnvHighlighter::highlightBlock(const QString& text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isBreakInsideBlock(text.at(i))) {
            highlightLine(text, start, i);
            start = i + 1;
        }
    }
    // The piece after the last break, or the whole block without one. For "A=1", U+0085, "B=2" the
    // pieces are [0, 3) and [4, 7).
    highlightLine(text, start, text.size());
}

// The line is text[start, end), without its break.
void EnvHighlighter::highlightLine(const QString& text, qsizetype start, qsizetype end)
{
    const auto length = [](qsizetype from, qsizetype to) { return int(to - from); };
    if (start == end) {
        return;
    }
    setFormat(int(start), length(start, end), m_plain);
    qsizetype indentEnd = start;
    while (indentEnd < end && isIndentation(text.at(indentEnd))) {
        ++indentEnd;
    }
    const QStringView rest = QStringView(text).sliced(indentEnd, end - indentEnd);
    // A comment counts as having no "=", so "# A=1" is dimmed as a whole.
    const qsizetype equals = rest.startsWith(u'#') ? -1 : rest.indexOf(u'=');
    if (equals < 0) {
        setFormat(int(start), length(start, end), m_dim);
        return;
    }
    qsizetype keyStart = indentEnd;
    if (rest.startsWith(u"export "_s)) {
        // The 7 is the length of "export " with its space. That prefix holds no "=", so the key's
        // length can't become negative. In "export A=1" the key is [7, 8), the "=" is at 8 and the
        // value is [9, 10).
        keyStart += 7;
        setFormat(int(indentEnd), 7, m_dim);
    }
    const qsizetype equalsAt = indentEnd + equals;
    setFormat(int(keyStart), length(keyStart, equalsAt), m_key);
    setFormat(int(equalsAt), 1, m_dim);
    setFormat(int(equalsAt + 1), length(equalsAt + 1, end), m_value);
}
