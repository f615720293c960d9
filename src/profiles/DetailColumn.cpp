/*
 * Stacks two notices above a pane of pages, with the pane taking the height they leave. The pane
 * starts with two placeholder pages built here, and editors come and go as further pages through
 * addEditor, showEditor and removeEditor. Requests from the env notice and the placeholder's
 * button are passed on as signals, so the owner acts on them. Every focus change in the
 * application updates m_lastFocus when it lands inside the column, and takeFocus tries that widget
 * first.
 */
#include "DetailColumn.h"

#include "ElsewhereNotice.h"
#include "EnvNotKeptNotice.h"
#include "EnvTextView.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The equal stretches at top and bottom keep the content centred at any height. The result has no
// parent until the pane adopts it as a page.
QWidget* makePlaceholder(const QString& objectName, QStringView symbol, const QString& title,
                         const QString& description, QWidget* action = nullptr)
{
    auto* placeholder = new QWidget;
    placeholder->setObjectName(objectName);
    auto* layout = new QVBoxLayout(placeholder);
    layout->setSpacing(Spacing::regular);
    layout->addStretch(1);

    auto* icon = new QLabel(placeholder);
    icon->setObjectName(u"placeholderSymbol"_s);
    PaletteTone::keepSymbol(icon, symbol, 44, InterfaceStyle::secondary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(Spacing::tight);

    QLabel* titleLabel = PaletteTone::label(title, InterfaceStyle::font(20, QFont::Bold),
                                            InterfaceStyle::primary, placeholder);
    titleLabel->setObjectName(u"placeholderTitle"_s);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);

    QLabel* descriptionLabel = PaletteTone::label(description, InterfaceStyle::font(13),
                                                  InterfaceStyle::secondary, placeholder);
    descriptionLabel->setObjectName(u"placeholderDescription"_s);
    descriptionLabel->setAlignment(Qt::AlignCenter);
    descriptionLabel->setWordWrap(true);
    layout->addWidget(descriptionLabel);

    // Adding the button to this layout moves it from the parent it was made with to the
    // placeholder, so it shows and hides with that page.
    if (action) {
        layout->addSpacing(Spacing::close);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return placeholder;
}

} // namespace

DetailColumn::DetailColumn(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The notices' margins are their own, so that they go with them when they are hidden.
    m_notice = new ElsewhereNotice;
    m_notice->setContentsMargins(Spacing::sheetEdge, Spacing::roomy, Spacing::sheetEdge, 0);
    layout->addWidget(m_notice);
    m_envNotice = new EnvNotKeptNotice;
    m_envNotice->setContentsMargins(Spacing::sheetEdge, Spacing::roomy, Spacing::sheetEdge, 0);
    connect(m_envNotice, &EnvNotKeptNotice::keepRequested, this, &DetailColumn::keepEnvRequested);
    layout->addWidget(m_envNotice);
    layout->addWidget(makePane(), 1);

    // The new focus widget is null when the application loses focus. That case, and focus moving
    // outside the column, leave the remembered widget as it was, so it can be found again later.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now)) {
            m_lastFocus = now;
        }
    });
}

QStackedWidget* DetailColumn::makePane()
{
    m_pane = new QStackedWidget;
    m_pane->setObjectName(u"detailPane"_s);
    m_pane->setMinimumWidth(300);

    m_selectProfilePlaceholder =
        makePlaceholder(u"selectProfilePlaceholder"_s, u"key.horizontal", tr("Select a Profile"),
                        tr("Pick a profile in the sidebar to edit or compare it."));
    // The first page added to an empty stack becomes the current one, so this placeholder shows
    // until another page is chosen.
    m_pane->addWidget(m_selectProfilePlaceholder);

    QPushButton* addProject = InterfaceStyle::prominentButton(tr("Add Project\u2026"), m_pane);
    addProject->setObjectName(u"addProjectPlaceholderButton"_s);
    connect(addProject, &QPushButton::clicked, this, &DetailColumn::addProjectRequested);
    m_noProjectsPlaceholder = makePlaceholder(
        u"noProjectsPlaceholder"_s, u"folder.badge.plus", tr("No Projects"),
        tr("Add a project folder. Its .env and .env.<name> files become profiles."), addProject);
    m_pane->addWidget(m_noProjectsPlaceholder);
    return m_pane;
}

void DetailColumn::showEnvNotice(const std::optional<QString>& projectName)
{
    m_envNotice->showFor(projectName);
}

// The pane becomes the editor's parent. Adding does not switch to it, as the placeholders are
// already in the stack; showEditor does that.
void DetailColumn::addEditor(QWidget* editor)
{
    m_pane->addWidget(editor);
}

void DetailColumn::showEditor(QWidget* editor)
{
    m_pane->setCurrentWidget(editor);
}

// The pane stays the editor's parent after this call, so an editor that is neither deleted nor
// given a new parent ends with the pane.
void DetailColumn::removeEditor(QWidget* editor)
{
    m_pane->removeWidget(editor);
}

void DetailColumn::showPlaceholder(bool noProjects)
{
    m_pane->setCurrentWidget(noProjects ? m_noProjectsPlaceholder : m_selectProfilePlaceholder);
}

// Visibility is asked relative to the column, so the answer holds even while the window is hidden,
// and a widget on a page that is not current fails. The policy test looks for the Tab bit:
// StrongFocus has it and passes, ClickFocus alone does not.
bool DetailColumn::takesKeyboard(const QWidget* widget) const
{
    return widget && widget->isVisibleTo(this) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && isAncestorOf(widget);
}

void DetailColumn::takeFocus()
{
    // The pointer turns null when its widget is deleted, so a control of a closed editor falls
    // through to the next choice.
    QWidget* target = takesKeyboard(m_lastFocus) ? m_lastFocus.data() : nullptr;
    // Else the text being edited (a placeholder has none), else the first control in sight.
    if (QWidget* page = m_pane->currentWidget(); !target && page) {
        if (auto* text = page->findChild<EnvTextView*>(); takesKeyboard(text)) {
            target = text;
        }
    }
    // The focus chain is a ring through the whole window, so the walk ends when it is back at the
    // column. Widgets outside the column are met on the way and refused by takesKeyboard.
    for (QWidget* at = nextInFocusChain(); !target && at != this; at = at->nextInFocusChain()) {
        if (takesKeyboard(at)) {
            target = at;
        }
    }
    // Nothing there takes the keyboard (a placeholder without a button): it stays where it is.
    if (target) {
        target->setFocus(Qt::ShortcutFocusReason);
    }
}
