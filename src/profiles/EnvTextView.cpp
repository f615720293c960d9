#include "EnvTextView.h"

#include "EnvHighlighter.h"
#include "InterfaceStyle.h"
#include "LineMarkArea.h"
#include "Spacing.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Each block after the first records the break that ends the line before it. A block format is
// the right home: it goes and comes back with its block separator on undo and redo, and a block
// joined to the previous one takes that block's format, so the joined line's break disappears
// with the separator the user deleted.
constexpr int LineBreakProperty = QTextFormat::UserProperty + 1;

// Qt's text cursor turns U+FDD0 and U+FDD1 (its frame marks) into block separators and drops
// the characters; kept as breaks of their own, they come back out as they went in.
constexpr QChar FrameStart(0xfdd0);
constexpr QChar FrameEnd(0xfdd1);
constexpr QChar NextLine(0x0085);

// The length of the line break at text[i], 0 when there is none. U+0085 and U+2028, which Qt
// would keep inside a block, start blocks too, so that every block is one line as the colouring
// sees it.
qsizetype breakLength(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c == u'\r') {
        return i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
    }
    const bool isBreak = c == u'\n' || c == NextLine || c == QChar::LineSeparator ||
                         c == QChar::ParagraphSeparator || c == FrameStart || c == FrameEnd;
    return isBreak ? 1 : 0;
}

bool containsBreak(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (breakLength(text, i) > 0) {
            return true;
        }
    }
    return false;
}

QTextBlockFormat breakFormat(const QString& lineBreak)
{
    QTextBlockFormat format;
    format.setProperty(LineBreakProperty, lineBreak);
    return format;
}

QString breakBefore(const QTextBlock& block)
{
    const QString lineBreak = block.blockFormat().stringProperty(LineBreakProperty);
    // Only a block that Qt split off the first one on its own, by an edit that bypasses
    // insertText() below, inherits the first block's lack of a record.
    return lineBreak.isEmpty() ? u"\n"_s : lineBreak;
}

// Inserts text at the cursor as one undo step, each of its breaks recorded on its block.
void insertText(QTextCursor& cursor, const QString& text)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = breakLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        cursor.insertText(text.sliced(lineStart, i - lineStart));
        cursor.insertBlock(breakFormat(text.sliced(i, length)));
        i += length;
        lineStart = i;
    }
    cursor.insertText(text.sliced(lineStart));
    cursor.endEditBlock();
}

QString composeText(const QTextDocument* document)
{
    QString text;
    text.reserve(document->characterCount());
    const QTextBlock first = document->begin();
    text += first.text();
    for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
        text += breakBefore(block) + block.text();
    }
    return text;
}

// The break a new line gets: the text's most common one (the earliest of equals), LF without any.
QString commonBreak(const QTextDocument* document)
{
    QList<std::pair<QString, int>> counts;
    for (QTextBlock block = document->begin().next(); block.isValid(); block = block.next()) {
        const QString lineBreak = breakBefore(block);
        if (lineBreak == FrameStart || lineBreak == FrameEnd) {
            continue;
        }
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& count) { return count.first == lineBreak; });
        if (found == counts.end()) {
            counts.append({lineBreak, 1});
        } else {
            ++found->second;
        }
    }
    QString common = u"\n"_s;
    int most = 0;
    for (const auto& [lineBreak, count] : counts) {
        if (count > most) {
            common = lineBreak;
            most = count;
        }
    }
    return common;
}

// Calls `found(line, block)` with the number of the block each line split at LF begins in, line
// by line, for as long as it returns true. Every LF ends a block, and other breaks end blocks
// within a line.
template <typename Found> void forEachLineStart(const QString& text, Found found)
{
    int line = 0;
    int block = 0;
    if (!found(line, block)) {
        return;
    }
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = breakLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        ++block;
        i += length;
        if (text.at(i - 1) == u'\n' && !found(++line, block)) {
            return;
        }
    }
}

bool insertsText(const QString& typed)
{
    return !typed.isEmpty() && (typed.at(0).isPrint() || typed.at(0) == u'\t');
}

} // namespace

EnvTextView::EnvTextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(u"envTextView"_s);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    // Tab moves on, as everywhere else in the window: a .env never needs a tab character, and a
    // keyboard user must be able to leave the text.
    setTabChangesFocus(true);
    QFont textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The interface's size, which follows the user's font, in a fixed-width face.
    const QFont sized = InterfaceStyle::font(13);
    if (sized.pixelSize() > 0) {
        textFont.setPixelSize(sized.pixelSize());
    } else {
        textFont.setPointSizeF(sized.pointSizeF());
    }
    textFont.setWeight(QFont::Normal);
    setFont(textFont);
    // The document margin pads all four sides alike; the viewport adds the rest vertically.
    document()->setDocumentMargin(Spacing::close);
    m_lineMarkArea = new LineMarkArea(this);
    placeLineMarkArea();
    // The marks scroll with their lines.
    connect(this, &QPlainTextEdit::updateRequest, m_lineMarkArea,
            [this](const QRect& rect, int dy) {
                if (dy != 0) {
                    m_lineMarkArea->scroll(0, dy);
                } else {
                    m_lineMarkArea->update(0, rect.y(), m_lineMarkArea->width(), rect.height());
                }
            });
    m_highlighter = new EnvHighlighter(document(), {});
    updateColours();
    connect(document(), &QTextDocument::contentsChange, this, &EnvTextView::documentChanged);
}

QString EnvTextView::text() const
{
    return m_text;
}

void EnvTextView::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_isSettingText = true;
    QTextDocument* document = this->document();
    // Turning undo off clears the history, whose steps belong to the text being replaced.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    insertText(cursor, text);
    document->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(document));
    m_text = composeText(document);
    m_isSettingText = false;
}

void EnvTextView::setAccent(const QColor& accent)
{
    m_accent = accent;
    updateColours();
}

void EnvTextView::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly()) {
        // Shift+Enter too: Qt would type a U+2028 there, which many dotenv readers take for part
        // of the value, gluing two lines the user sees apart.
        if (event == QKeySequence::InsertParagraphSeparator ||
            event == QKeySequence::InsertLineSeparator) {
            insertTyped(commonBreak(document()));
            event->accept();
            return;
        }
        if (insertsText(event->text()) && containsBreak(event->text())) {
            insertTyped(event->text());
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void EnvTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (isReadOnly() || !containsBreak(commit)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor step(document());
    step.beginEditBlock();
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    rest.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&rest);
    insertTyped(commit);
    step.endEditBlock();
    event->accept();
}

void EnvTextView::insertFromMimeData(const QMimeData* source)
{
    if (source && source->hasText()) {
        insertTyped(source->text());
    }
}

void EnvTextView::setLineNotes(const QMap<int, QString>& notes)
{
    QHash<int, QString> byBlock;
    auto next = notes.constBegin();
    forEachLineStart(m_text, [&](int line, int block) {
        while (next != notes.constEnd() && next.key() <= line) {
            if (next.key() == line) {
                byBlock.insert(block, next.value());
            }
            ++next;
        }
        return next != notes.constEnd();
    });
    if (byBlock == m_notes) {
        return;
    }
    m_notes = std::move(byBlock);
    m_lineMarkArea->update();
    m_lineMarkArea->marksChanged();
}

void EnvTextView::moveCursorToLine(int line)
{
    int found = -1;
    forEachLineStart(m_text, [&](int start, int block) {
        if (start == line) {
            found = block;
        }
        return start < line;
    });
    const QTextBlock block = document()->findBlockByNumber(found);
    if (!block.isValid()) {
        return;
    }
    setTextCursor(QTextCursor(block));
    ensureCursorVisible();
}

void EnvTextView::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
    if (event->type() == QEvent::FontChange && m_lineMarkArea) {
        placeLineMarkArea();
    }
}

void EnvTextView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    placeLineMarkArea();
}

void EnvTextView::insertTyped(const QString& typed)
{
    QTextCursor cursor = textCursor();
    insertText(cursor, typed);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void EnvTextView::documentChanged()
{
    if (m_isSettingText) {
        return;
    }
    QString text = composeText(document());
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    Q_EMIT textEdited(m_text);
}

int EnvTextView::lineMarkAreaWidth() const
{
    return qMax(10, fontMetrics().height() * 3 / 4);
}

void EnvTextView::placeLineMarkArea()
{
    constexpr int verticalMargin = Spacing::tight;
    // The document margin pads all four sides alike; the viewport adds the rest vertically, and
    // the marks have a strip of their own on the left, kept when there are none, so that the
    // text stays in place as they come and go.
    setViewportMargins(lineMarkAreaWidth(), verticalMargin, 0, verticalMargin);
    const QRect contents = contentsRect();
    m_lineMarkArea->setGeometry(contents.left(), contents.top() + verticalMargin,
                                lineMarkAreaWidth(), contents.height() - 2 * verticalMargin);
}

void EnvTextView::paintLineMarks(QWidget& area, const QRect& rect)
{
    if (m_notes.isEmpty()) {
        return;
    }
    QPainter painter(&area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // At paint time: the orange that reads on the window of now, light or dark.
    painter.setBrush(InterfaceStyle::orange());
    const qreal diameter = qMax(5.0, fontMetrics().height() * 0.4);
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > rect.bottom()) {
            break;
        }
        if (!m_notes.contains(block.blockNumber()) || bounds.bottom() < rect.top()) {
            continue;
        }
        const QTextLine first = block.layout()->lineAt(0);
        const qreal middle = bounds.top() + first.y() + first.height() / 2;
        painter.drawEllipse(QPointF(area.width() / 2.0, middle), diameter / 2, diameter / 2);
    }
}

QString EnvTextView::noteAt(int y) const
{
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        if (bounds.top() > y) {
            break;
        }
        if (y < bounds.bottom()) {
            return m_notes.value(block.blockNumber());
        }
    }
    return {};
}

QList<int> EnvTextView::markedBlocks() const
{
    QList<int> blocks = m_notes.keys();
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

int EnvTextView::lineOfBlock(int block) const
{
    int found = -1;
    forEachLineStart(m_text, [&](int line, int start) {
        if (start <= block) {
            found = line;
        }
        return start < block;
    });
    return found;
}

QString EnvTextView::noteOfBlock(int block) const
{
    return m_notes.value(block);
}

QRect EnvTextView::markRect(const QWidget& area, int block) const
{
    const QTextBlock found = document()->findBlockByNumber(block);
    if (!found.isValid() || !m_notes.contains(block)) {
        return {};
    }
    const QRectF bounds = blockBoundingGeometry(found).translated(contentOffset());
    const QTextLine first = found.layout()->lineAt(0);
    const qreal top = bounds.top() + (first.isValid() ? first.y() : 0.0);
    const qreal height = first.isValid() ? first.height() : bounds.height();
    return QRectF(0, top, area.width(), height).toAlignedRect();
}

void EnvTextView::updateColours()
{
    using namespace InterfaceStyle;
    const QColor accent = m_accent.isValid() ? m_accent : InterfaceStyle::accent(this);
    m_highlighter->setColours({primary(this), secondary(this), tertiary(this), accent});
}
