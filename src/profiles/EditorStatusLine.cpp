/*
 * Lays out one row of two labels, two warning buttons and an unsaved marker, and recolours the
 * buttons when the palette changes. The owner pushes counts and states in through the show and set
 * methods, and each call overwrites what its widget showed before. Clicks on the warnings leave as
 * signals, and popUpAbove() then places a popover the caller brings. The quotes button and the
 * unsaved label start out visible, until showQuoteFixes() and setUnsaved() say otherwise.
 */
#include "EditorStatusLine.h"

#include "Disagreements.h"
#include "DotLabelStyle.h"
#include "InterfaceStyle.h"
#include "PlatformWords.h"
#include "Spacing.h"
#include "StatusLabel.h"
#include "SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A plain button of the status line in the warnings' orange, which takes Return as well as Space
// once a keyboard user has tabbed to it.
QToolButton* statusButton(const QString& toolTip, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFont(InterfaceStyle::font(11));
    button->setToolTip(toolTip);
    // Its words are the whole message: the labels beside it give way first.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Return and Enter, the keypad's key, are separate key codes, so each needs a shortcut. The
    // widget context lets them fire only while this very button has the focus, so the two warnings
    // don't compete and Return typed elsewhere in the window is left alone.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), button);
        shortcut->setContext(Qt::WidgetShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QToolButton::click);
    }
    return button;
}

// The orange is baked into the icon's picture and the style sheet, and neither follows the palette
// by itself: both have to be made again when it changes.
void colourStatusButton(QToolButton* button, QStringView symbol)
{
    const QColor orange = InterfaceStyle::orange();
    button->setIcon(tintedSymbol(symbol, 12, orange, button->devicePixelRatioF()));
    button->setStyleSheet(u"color: %1;"_s.arg(InterfaceStyle::css(orange)));
}

} // namespace

EditorStatusLine::EditorStatusLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"statusLine"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::tight, Spacing::roomy, Spacing::tight, Spacing::roomy);
    row->setSpacing(Spacing::broad);
    m_variableCount = new StatusLabel;
    m_variableCount->setObjectName(u"variableCount"_s);
    row->addWidget(m_variableCount);
    m_storage = new StatusLabel;
    m_storage->setObjectName(u"storageLabel"_s);
    row->addWidget(m_storage);
    // The stretch takes the spare width, so what is added after it sits at the right end.
    row->addStretch(1);

    m_disagreementButton = statusButton(
        tr("Other programs that load .env files read these lines otherwise than quorvel run"),
        u"disagreementButton"_s);
    // Has no words yet: showDisagreeingLines() gives it some and shows it once there is a line to
    // tell of.
    m_disagreementButton->setVisible(false);
    connect(m_disagreementButton, &QToolButton::clicked, this,
            &EditorStatusLine::disagreementsRequested);
    row->addWidget(m_disagreementButton);

    m_quoteButton = statusButton(
        tr("Spaces in an unquoted value: shells and some loaders stop at the first space"),
        u"quoteButton"_s);
    connect(m_quoteButton, &QToolButton::clicked, this, &EditorStatusLine::quoteFixesRequested);
    row->addWidget(m_quoteButton);

    m_unsavedLabel = new DotLabelStyle(tr("Unsaved changes"));
    m_unsavedLabel->setObjectName(u"unsavedLabel"_s);
    row->addWidget(m_unsavedLabel);
    // Only after both buttons are made, as applyColours() dereferences them.
    applyColours();
}

void EditorStatusLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        applyColours();
    }
}

void EditorStatusLine::applyColours()
{
    colourStatusButton(m_quoteButton, u"exclamationmark.triangle.fill");
    colourStatusButton(m_disagreementButton, u"exclamationmark.circle.fill");
}

void EditorStatusLine::showVariableCount(qsizetype variables)
{
    // One has a string of its own, so 1 gives "1 variable" and 0 gives "0 variables". Only this
    // text is set with Shortening::never; the others take the default of setContent().
    m_variableCount->setContent(variables == 1 ? tr("1 variable")
                                               : tr("%1 variables").arg(variables),
                                u"list.bullet", StatusLabel::Shortening::never);
}

void EditorStatusLine::showNotText(const QString& message)
{
    // Uses the label of the count, so the next showVariableCount() replaces both the message and
    // its warning symbol.
    m_variableCount->setContent(message, u"exclamationmark.triangle.fill");
}

void EditorStatusLine::showStorage(Storage storage)
{
    // Has no default case, so a compiler that warns of unhandled enumerators points here when
    // Storage gains one.
    switch (storage) {
    case Storage::nowhere:
        m_storage->setContent(tr("Not stored anywhere"), u"exclamationmark.triangle.fill");
        return;
    case Storage::envFile:
        m_storage->setContent(tr("Saving also updates .env"), u"doc.text");
        return;
    case Storage::keyring:
        m_storage->setContent(tr("Stored in your %1").arg(platformWords().secretStore), u"key");
        return;
    }
}

void EditorStatusLine::showQuoteFixes(qsizetype fixes)
{
    // The text is set for 0 too, which nobody sees as the button is hidden then.
    m_quoteButton->setVisible(fixes > 0);
    m_quoteButton->setText(fixes == 1 ? tr("1 value needs quotes")
                                      : tr("%1 values need quotes").arg(fixes));
}

void EditorStatusLine::showDisagreeingLines(int lines)
{
    m_disagreementButton->setVisible(lines > 0);
    m_disagreementButton->setText(DotEnv::Disagreements::lineCountText(lines));
}

void EditorStatusLine::setUnsaved(bool unsaved)
{
    m_unsavedLabel->setVisible(unsaved);
}

// Works in screen coordinates, which move() takes only for a top-level widget, so the popover has
// to be a window of its own. With the button's top right corner at (900, 700) and a popover of 300
// by 120, it goes to (600, 576): the right edges line up and 4 pixels stay free between them.
void EditorStatusLine::popUpAbove(Warning warning, QWidget* popover) const
{
    const QToolButton* button = warning == Warning::quotes ? m_quoteButton : m_disagreementButton;
    // Before the size is read below: a popover that was never shown has not been laid out to fit
    // its content yet.
    popover->adjustSize();
    const QPoint anchor = button->mapToGlobal(QPoint(button->width(), 0));
    popover->move(anchor - QPoint(popover->width(), popover->height() + 4));
    popover->show();
}
