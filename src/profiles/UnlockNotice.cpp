/*
 * Builds a centred column of lock, explanation and button, and reports the wish to unlock through
 * one signal. A click and the Return and Enter keys all pass through the button's clicked signal,
 * so there is a single path to unlockRequested. Nothing is unlocked or hidden here; that is left
 * to whoever receives the signal. The disc behind the lock is coloured by a style sheet, which is
 * written once at the end of construction and again at each palette change.
 */
#include "UnlockNotice.h"

#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "PlatformWords.h"
#include "Spacing.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

UnlockNotice::UnlockNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"lockPanel"_s);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Spacing::wide);
    column->addStretch(1);
    // Made without a parent: adding it to the column, which is already this widget's layout, hands
    // it over to the panel.
    m_lockSymbol = new QLabel;
    m_lockSymbol->setObjectName(u"lockSymbol"_s);
    // Twice the 28 px corner radius in applyColours, which makes the background a full circle; the
    // two numbers must change together.
    m_lockSymbol->setFixedSize(56, 56);
    m_lockSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_lockSymbol, 0, Qt::AlignHCenter);
    PaletteTone::keepSymbol(m_lockSymbol, u"lock.fill", 26, InterfaceStyle::secondary);
    column->addWidget(PaletteTone::label(tr("This profile is protected"),
                                         InterfaceStyle::font(14, QFont::DemiBold),
                                         InterfaceStyle::primary),
                      0, Qt::AlignHCenter);
    column->addWidget(PaletteTone::label(platformWords().protectionExplanation,
                                         InterfaceStyle::font(12), InterfaceStyle::secondary),
                      0, Qt::AlignHCenter);
    column->addSpacing(Spacing::tight);
    QPushButton* unlockButton = InterfaceStyle::prominentButton(platformWords().unlockButton);
    unlockButton->setObjectName(u"unlockProfileButton"_s);
    connect(unlockButton, &QPushButton::clicked, this, &UnlockNotice::unlockRequested);
    // The default action: outside a dialog a default button does not answer Return by itself.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The keys count only while the focus is on this panel or a widget within it, so Return
        // keeps its meaning in the rest of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Goes through click() rather than straight to the signal, so a disabled button would not
        // answer the keys either.
        connect(shortcut, &QShortcut::activated, unlockButton, &QPushButton::click);
    }
    column->addWidget(unlockButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
    applyColours();
}

void UnlockNotice::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        applyColours();
    }
}

void UnlockNotice::applyColours()
{
    using namespace InterfaceStyle;
    // Style sheets hold colours as text: they are written again from the palette of now.
    m_lockSymbol->setStyleSheet(
        u"background: %1; border-radius: 28px;"_s.arg(css(withOpacity(primary(this), 0.06))));
}
