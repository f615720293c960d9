/*
 * Builds a right-aligned row of buttons for one profile and turns the user's choices into signals,
 * without touching the profile itself. The name is fixed at construction, and showProfiles() uses
 * it to leave that profile out of the compare menu. The owner reports the profile's state through
 * the setters, which don't depend on each other's order: setActive() hides the switch button while
 * setNotText() disables it, so neither undoes the other.
 */
#include "EditorToolbar.h"

#include "ApplicationAccessible.h"
#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PlatformWords.h"
#include "Spacing.h"
#include "SymbolIcons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The button is made without a parent; the layout it is added to hands it to the toolbar, which
// owns it from then on.
QToolButton* toolButton(const QString& text, QStringView symbol, const QString& toolTip,
                        const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// An open menu is announced and found by the name of the button that opened it.
void nameMenu(QMenu* menu, const QString& name)
{
    ApplicationAccessible::install();
    menu->setTitle(name);
    menu->setAccessibleName(name);
}

} // namespace

EditorToolbar::EditorToolbar(const QString& profile, QWidget* parent)
    : QWidget(parent), m_profile(profile)
{
    setObjectName(u"editorToolbar"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::wide, Spacing::regular, Spacing::wide, 0);
    row->setSpacing(Spacing::close);
    // A stretch in front pushes the buttons to the right end.
    row->addStretch(1);

    m_addVariableButton = toolButton(
        tr("Add Variable"), u"plus",
        tr("Add a KEY=value line, quoted for you when the value needs it"), u"addVariableButton"_s);
    connect(m_addVariableButton, &QToolButton::clicked, this, &EditorToolbar::addVariableRequested);
    row->addWidget(m_addVariableButton);

    m_compareButton = toolButton(tr("Compare"), u"arrow.left.arrow.right",
                                 tr("Which keys differ from another profile"), u"compareButton"_s);
    m_compareMenu = new QMenu(m_compareButton);
    m_compareMenu->setObjectName(u"compareMenu"_s);
    nameMenu(m_compareMenu, m_compareButton->text());
    m_compareButton->setMenu(m_compareMenu);
    // A press opens the menu at once, so the button's own click needs no handler: the choice comes
    // from the menu's actions.
    m_compareButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_compareButton);

    row->addWidget(buildMoreButton());

    m_switchButton = new QPushButton(tr("Switch To"));
    m_switchButton->setObjectName(u"switchToButton"_s);
    m_switchButton->setToolTip(tr("Writes this profile to .env, replacing what's there"));
    // In a dialog a QPushButton is auto-default, and Return pressed in another field could set it
    // off. Switching replaces .env, so it has to be chosen on the button itself.
    m_switchButton->setAutoDefault(false);
    connect(m_switchButton, &QPushButton::clicked, this, &EditorToolbar::switchRequested);
    row->addWidget(m_switchButton);

    m_saveButton = InterfaceStyle::prominentButton(tr("Save"));
    m_saveButton->setObjectName(u"saveButton"_s);
    m_saveButton->setAutoDefault(false);
    connect(m_saveButton, &QPushButton::clicked, this, &EditorToolbar::saveRequested);
    row->addWidget(m_saveButton);
}

// Also sets m_protectAction, which setProtected() dereferences, so the constructor has to call
// this once. The menu is a child of the button and goes with it.
QToolButton* EditorToolbar::buildMoreButton()
{
    QToolButton* more =
        toolButton(tr("More"), u"ellipsis.circle", platformWords().moreTooltip, u"moreButton"_s);
    auto* moreMenu = new QMenu(more);
    moreMenu->setObjectName(u"moreMenu"_s);
    nameMenu(moreMenu, more->text());
    m_protectAction = moreMenu->addAction(platformWords().requireProtection);
    m_protectAction->setObjectName(u"requireProtectionAction"_s);
    m_protectAction->setCheckable(true);
    // Connected to triggered, not toggled: setChecked() doesn't emit triggered, so setProtected()
    // can correct the tick without reporting another request by the user.
    connect(m_protectAction, &QAction::triggered, this, &EditorToolbar::protectionToggled);
    moreMenu->addSeparator();
    QAction* remove = moreMenu->addAction(tr("Delete Profile\u2026"));
    remove->setObjectName(u"deleteProfileAction"_s);
    connect(remove, &QAction::triggered, this, &EditorToolbar::deleteRequested);
    more->setMenu(moreMenu);
    more->setPopupMode(QToolButton::InstantPopup);
    return more;
}

// May be called again whenever the profiles change: clear() deletes the menu's own actions, and
// their connections go with them. For the profile "dev", a list of dev, prod and test gives the
// items prod and test.
void EditorToolbar::showProfiles(const QStringList& profiles)
{
    m_compareMenu->clear();
    m_compareMenu->addSection(tr("Compare with"));
    for (const QString& other : profiles) {
        if (other == m_profile) {
            continue;
        }
        // The item shows a one-line form of the name, while the signal carries the name as it is
        // stored. The lambda holds a copy, as the loop's reference is gone by the time the item is
        // chosen.
        QAction* item = m_compareMenu->addAction(DisplayName::oneLine(other));
        connect(item, &QAction::triggered, this, [this, other] { Q_EMIT compareRequested(other); });
    }
    // Counts this profile too, so the list has to contain it: one entry means there is nothing to
    // compare with, two mean one other.
    m_compareButton->setVisible(profiles.size() > 1);
}

void EditorToolbar::setProtected(bool isProtected)
{
    // A checkable action flips its tick by itself when the user chooses it, before the owner has
    // acted. Telling the state again, even an unchanged one, puts the tick right when the request
    // came to nothing.
    m_protectAction->setChecked(isProtected);
}

void EditorToolbar::setActive(bool active)
{
    m_switchButton->setVisible(!active);
}

void EditorToolbar::setNotText(bool notText)
{
    // Deleting, protecting and renaming stay: they take the bytes as they are.
    m_addVariableButton->setEnabled(!notText);
    m_compareButton->setEnabled(!notText);
    m_switchButton->setEnabled(!notText);
}

void EditorToolbar::setUnsaved(bool unsaved)
{
    // The only setter that governs saving; setNotText() leaves this button as it is.
    m_saveButton->setEnabled(unsaved);
}
