#include "AddVariableSheet.h"

#include "Disagreements.h"
#include "DotEnv.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetWidth = 420;
constexpr int sheetMargin = Spacing::sheetEdge;
constexpr int previewPadding = Spacing::roomy;
// The sheet's width is fixed, so the preview's text width is known before it is laid out.
constexpr int previewTextWidth = sheetWidth - 2 * sheetMargin - 2 * previewPadding;
constexpr int previewRadius = 8;
constexpr int previewMaximumLines = 3;
// Wrapping lays out every line of its text, and only three can show: what is laid out is cut at
// about four lines' worth (no character is narrower than a pixel), so a pasted megabyte costs
// no more than a short value on each keystroke.
constexpr qsizetype previewLayoutLimit = (previewMaximumLines + 1) * previewTextWidth;
constexpr int valueMaximumLines = 4;
constexpr int noteSymbolSize = 11;

QFont monospaced(int pixels)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
    return font;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Blanks only: a line break is never part of a key, so it must make the key invalid, not vanish.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.sliced(start, end - start);
}

// Where each line starts when the text wraps at the width, anywhere when no blank is near:
// long tokens have none.
QList<qsizetype> lineStarts(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts << line.textStart();
    }
    layout.endLayout();
    if (starts.isEmpty()) {
        starts << 0;
    }
    return starts;
}

void setForeground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

AddVariableSheet::AddVariableSheet(const QSet<QString>& existingKeys, QWidget* parent)
    : QDialog(parent), m_existingKeys(existingKeys), m_keyField(new QLineEdit(this)),
      m_valueField(new QPlainTextEdit(this))
{
    setObjectName(u"addVariableSheet"_s);
    setWindowTitle(tr("Add Variable"));
    setWindowModality(Qt::WindowModal);

    QLabel* title =
        PaletteTone::label(tr("Add Variable"), InterfaceStyle::font(14, QFont::DemiBold),
                           InterfaceStyle::primary, this);
    title->setObjectName(u"addVariableTitle"_s);

    auto* previewStack = new QVBoxLayout;
    previewStack->setSpacing(Spacing::close);
    previewStack->addWidget(preview());
    previewStack->addLayout(noteRow());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetMargin, sheetMargin, sheetMargin, sheetMargin);
    layout->setSpacing(Spacing::broad);
    // The sheet follows its content's height (the value field grows, the note comes and goes);
    // its width is held by the preview's.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title);
    layout->addLayout(form());
    layout->addLayout(previewStack);
    m_misreadingNote = InterfaceStyle::label(QString(), InterfaceStyle::font(11),
                                             InterfaceStyle::secondary(this), this);
    m_misreadingNote->setObjectName(u"misreadingNote"_s);
    m_misreadingNote->setWordWrap(true);
    m_misreadingNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_misreadingNote);
    layout->addLayout(buttons());

    connect(m_keyField, &QLineEdit::textChanged, this, &AddVariableSheet::refresh);
    connect(m_valueField, &QPlainTextEdit::textChanged, this, &AddVariableSheet::refresh);
    connect(m_valueField->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &AddVariableSheet::fitValueField);
    fitValueField();
    refresh();
}

QString AddVariableSheet::trimmedKey() const
{
    return trimBlanks(m_keyField->text());
}

QString AddVariableSheet::value() const
{
    // toPlainText would turn non-breaking spaces into spaces and line separators into line
    // feeds; only the field's own block breaks stand for line feeds the user typed.
    QString text = m_valueField->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

bool AddVariableSheet::isValid() const
{
    // Anchored as a whole: "$" alone would also accept a key that ends in a line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(u"[A-Za-z_][A-Za-z0-9_]*"_s));
    return pattern.match(trimmedKey()).hasMatch();
}

AddVariableSheet::Note AddVariableSheet::note() const
{
    const QString key = trimmedKey();
    if (!key.isEmpty() && !isValid()) {
        return Note::invalidKey;
    }
    if (!key.isEmpty() && m_existingKeys.contains(key)) {
        return Note::replacesKey;
    }
    if (DotEnv::quote(value()) != value()) {
        return Note::quoted;
    }
    return Note::none;
}

QLayout* AddVariableSheet::form()
{
    m_keyField->setObjectName(u"keyField"_s);
    m_keyField->setFont(monospaced(12));
    m_keyField->setPlaceholderText(u"API_KEY"_s);

    m_valueField->setObjectName(u"valueField"_s);
    m_valueField->setFont(monospaced(12));
    m_valueField->setPlaceholderText(tr("value"));
    m_valueField->setTabChangesFocus(true);
    m_valueField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Preferring word boundaries costs time quadratic in the length of a run without blanks: a
    // pasted certificate or blob would hold the sheet for minutes.
    m_valueField->setWordWrapMode(QTextOption::WrapAnywhere);
    m_valueField->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_valueField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_valueField->installEventFilter(this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Key"), m_keyField);
    form->addRow(tr("Value"), m_valueField);
    return form;
}

QWidget* AddVariableSheet::preview()
{
    m_preview = new QLabel(this);
    m_preview->setObjectName(u"previewLabel"_s);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setFont(monospaced(12));
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_preview->setContentsMargins(previewPadding, previewPadding, previewPadding, previewPadding);
    // The sheet's width hangs on the preview's; everything else in it follows.
    m_preview->setFixedWidth(sheetWidth - 2 * sheetMargin);
    // The rounded background is painted under the text, and the label's own copy would carry
    // the breaks of the wrapping: both are done here.
    m_preview->installEventFilter(this);
    m_preview->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(tr("Copy"), m_preview);
    connect(copy, &QAction::triggered, this, &AddVariableSheet::copyPreview);
    m_preview->addAction(copy);
    return m_preview;
}

QLayout* AddVariableSheet::noteRow()
{
    m_noteSymbol = new QLabel(this);
    m_noteSymbol->setObjectName(u"noteSymbol"_s);
    // Coloured by the state of the check each time it changes, not by a tone.
    m_note = InterfaceStyle::label(QString(), InterfaceStyle::font(11),
                                   InterfaceStyle::secondary(this), this);
    m_note->setObjectName(u"noteLabel"_s);
    m_note->setWordWrap(true);
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout;
    row->setSpacing(Spacing::snug);
    row->addWidget(m_noteSymbol, 0, Qt::AlignTop);
    row->addWidget(m_note, 1);
    return row;
}

QLayout* AddVariableSheet::buttons()
{
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(u"cancelButton"_s);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_addButton = new QPushButton(tr("Add"), this);
    m_addButton->setObjectName(u"addButton"_s);
    m_addButton->setDefault(true);
    connect(m_addButton, &QPushButton::clicked, this, &AddVariableSheet::add);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_addButton);
    return row;
}

void AddVariableSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The preview and the note are coloured from the palette: a new one colours them again.
    if (event->type() == QEvent::PaletteChange) {
        refresh();
    }
}

void AddVariableSheet::refresh()
{
    m_addButton->setEnabled(isValid());
    showPreview();
    showNote();
    showMisreadingNote();
}

void AddVariableSheet::showPreview()
{
    if (isValid()) {
        setPreviewText(trimmedKey() + u'=' + DotEnv::quote(value()));
        setForeground(m_preview, InterfaceStyle::primary(this));
    } else {
        setPreviewText(u"KEY=…"_s);
        setForeground(m_preview, InterfaceStyle::tertiary(this));
    }
}

void AddVariableSheet::setPreviewText(const QString& text)
{
    const QString head = text.left(previewLayoutLimit);
    const QList<qsizetype> starts = lineStarts(head, m_preview->font(), previewTextWidth);
    const qsizetype lines = qMin(starts.size(), qsizetype(previewMaximumLines));
    m_previewText = text;
    m_previewOrigins.clear();
    m_previewElided = starts.size() > lines || text.size() > head.size();
    QString shown;
    for (qsizetype line = 0; line < lines; ++line) {
        if (line > 0) {
            shown += u'\n';
            m_previewOrigins << -1;
        }
        const qsizetype start = starts[line];
        const qsizetype end = line + 1 < starts.size() ? starts[line + 1] : head.size();
        const bool isLast = line == lines - 1 && m_previewElided;
        const QString part = isLast ? m_preview->fontMetrics().elidedText(
                                          head.sliced(start), Qt::ElideRight, previewTextWidth)
                                    : head.sliced(start, end - start);
        shown += part;
        for (qsizetype i = 0; i < part.size(); ++i) {
            m_previewOrigins << start + i;
        }
    }
    m_preview->setText(shown);
}

void AddVariableSheet::copyPreview() const
{
    const qsizetype from = m_preview->selectionStart();
    if (from < 0) {
        return;
    }
    const qsizetype to = qMin(from + m_preview->selectedText().size(), m_previewOrigins.size());
    QString copied;
    for (qsizetype i = from; i < to; ++i) {
        const qsizetype origin = m_previewOrigins[i];
        if (origin < 0) {
            continue;
        }
        // The closing "…" of a shortened preview stands for all the rest of the line.
        if (m_previewElided && i == m_previewOrigins.size() - 1) {
            copied += m_previewText.sliced(origin);
        } else {
            copied += m_previewText.at(origin);
        }
    }
    QGuiApplication::clipboard()->setText(copied);
}

void AddVariableSheet::showNote()
{
    QString text;
    QStringView symbol;
    QColor colour = InterfaceStyle::secondary(this);
    switch (note()) {
    case Note::none:
        break;
    case Note::invalidKey:
        text = tr("Use letters, digits and _, not starting with a digit.");
        symbol = u"exclamationmark.circle.fill";
        colour = InterfaceStyle::orange();
        break;
    case Note::replacesKey:
        text = tr("Replaces the current value of %1.").arg(trimmedKey());
        symbol = u"arrow.triangle.2.circlepath";
        break;
    case Note::quoted:
        text = tr("Quoted, so spaces, #, $ and quotes are read as part of the value.");
        symbol = u"quote.opening";
        break;
    }
    m_note->setText(text);
    setForeground(m_note, colour);
    m_note->setVisible(!text.isEmpty());
    m_noteSymbol->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        m_noteSymbol->setPixmap(tintedSymbol(symbol, noteSymbolSize, colour, devicePixelRatioF()));
    }
}

void AddVariableSheet::showMisreadingNote()
{
    // Only a line that would be written is read by anyone.
    const QStringList programs =
        isValid() ? DotEnv::Disagreements::programsMisreading(trimmedKey(), value())
                  : QStringList();
    m_misreadingNote->setText(tr("Read otherwise by %1.").arg(programs.join(u", "_s)));
    setForeground(m_misreadingNote, InterfaceStyle::secondary(this));
    m_misreadingNote->setVisible(!programs.isEmpty());
}

void AddVariableSheet::fitValueField()
{
    // The plain-text layout measures the document in lines.
    const int lines =
        qBound(1, int(m_valueField->document()->documentLayout()->documentSize().height()),
               valueMaximumLines);
    // The field scrolls only when its lines and the document's margins above and below them,
    // plus one pixel, fit in its viewport; less, and it scrolls by a line and hides the first.
    const int margins = int(2 * m_valueField->document()->documentMargin()) + 1;
    const int frame = 2 * m_valueField->frameWidth();
    m_valueField->setFixedHeight(lines * m_valueField->fontMetrics().height() + margins + frame);
}

void AddVariableSheet::add()
{
    if (!isValid()) {
        return;
    }
    Q_EMIT added(trimmedKey(), value());
    accept();
}

bool AddVariableSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_preview && event->type() == QEvent::Paint) {
        QPainter painter(m_preview);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(m_preview->rect()), previewRadius, previewRadius);
        painter.fillPath(background,
                         InterfaceStyle::withOpacity(InterfaceStyle::primary(this), 0.05));
    } else if (watched == m_preview && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyPreview();
        return true;
    } else if (watched == m_valueField && event->type() == QEvent::KeyPress) {
        // Return is the sheet's default action here too; Shift-Return starts a new line.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (isReturn && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            add();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
