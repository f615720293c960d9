/*
 * Shows one project and passes what the user asks for on to the functions that work with the
 * store. New data comes in through showProject, which compares it with what is shown, keeps a copy
 * in m_project, and then refreshes the path, the segments and, where needed, the warnings. The
 * warning lines are built once in the constructor and afterwards only reworded, shown or hidden.
 * Buttons, segments and the context menu read m_project when they are used, so the same
 * connections serve whatever project the row holds. Hover and focus come together in showActions,
 * while the fade's level drives the painted background.
 */
#include "ProjectRow.h"

#include "ApplicationAccessible.h"
#include "DisplayName.h"
#include "ElidedLabel.h"
#include "EnvTextKeeping.h"
#include "FileManagerReveal.h"
#include "HoverFade.h"
#include "IconButton.h"
#include "InlineActionButton.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "PlainToolTip.h"
#include "PlatformWords.h"
#include "ProfileFilesTrash.h"
#include "ProjectActions.h"
#include "SegmentGrid.h"
#include "Spacing.h"
#include "Store.h"
#include "SymbolIcons.h"
#include "TildePath.h"
#include "WarningLine.h"
#include "WrappedTextLabel.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The widest the profile name in "Save to …" may grow before it is shortened.
constexpr int saveButtonNameWidth = 120;

// The button starts out transparent, not hidden, so it keeps its place in the layout. showActions
// casts the graphics effect set here back to QGraphicsOpacityEffect, so both action buttons have
// to be made by this function.
IconButton* makeActionButton(const QString& objectName, const QString& title, const QString& symbol,
                             QWidget* parent)
{
    auto* button = new IconButton(title, symbol, parent);
    button->setObjectName(objectName);
    auto* fade = new QGraphicsOpacityEffect(button);
    fade->setOpacity(0.0);
    button->setGraphicsEffect(fade);
    return button;
}

// As much of the path's end as fits, after "…": the folder's own name matters most. Shown
// marks are measured, not the characters they stand for.
QString endOfPath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(DisplayName::oneLine(path)) <= width) {
        return DisplayName::oneLine(path);
    }
    const QString ellipsis(QChar(0x2026));
    // Searches by halves for the longest end that fits: an end of `fits` characters is known to
    // fit, or is zero, and one of `tooLong` is known not to. With 10 characters and room for 4, it
    // tries 5, 2, 3 and 4, and stops with 4 and 5 side by side.
    qsizetype fits = 0;
    qsizetype tooLong = path.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (metrics.horizontalAdvance(ellipsis + DisplayName::oneLine(path.right(middle))) <=
            width) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    // When not even one character fits, `fits` is still 0 and the ellipsis stands alone, however
    // narrow the label is.
    return ellipsis + DisplayName::oneLine(path.right(fits));
}

} // namespace

// The members are set in the order the class declares them, not the order written here.
// m_textSizes has to stay declared before m_noProfiles, which is built from it; the parameter of
// nearly the same name is empty once it has been moved from. The three inline buttons are made
// without a parent, and each is handed to its warning line below.
ProjectRow::ProjectRow(Store& store, std::shared_ptr<WrappedTextSizes> textSizes, QWidget* parent)
    : QWidget(parent), m_store(store), m_textSizes(std::move(textSizes)),
      m_hover(new HoverFade(this)), m_name(new ElidedLabel({}, this)),
      // Secondary, not tertiary: small thin glyphs in the faintest tone fall short of a readable
      // contrast on a light window.
      m_path(PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary, this)),
      m_revealButton(makeActionButton(u"revealButton"_s, platformWords().revealInFileManager,
                                      u"folder"_s, this)),
      m_removeButton(
          makeActionButton(u"removeButton"_s, tr("Remove Project\u2026"), u"trash"_s, this)),
      m_grid(new SegmentGrid(this)), m_noProfiles(new WrappedTextLabel(m_textSizes, this)),
      m_warnings(new QWidget(this)), m_saveButton(new InlineActionButton(QString())),
      m_keepEnvButton(new InlineActionButton(tr("Keep as Profile\u2026"))),
      m_trashButton(new InlineActionButton(tr("Move to Trash\u2026")))
{
    m_name->setObjectName(u"projectName"_s);
    m_name->setFont(InterfaceStyle::font(13, QFont::DemiBold));
    m_path->setObjectName(u"projectPath"_s);
    // Enough of the folder's end to tell two projects of one name apart.
    m_path->setMinimumWidth(72);
    // The label takes the width the layout leaves it and asks for none on account of its text.
    // Otherwise the text showPath fits to the width would itself change that width.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_noProfiles->setObjectName(u"noProfiles"_s);
    m_noProfiles->setFont(InterfaceStyle::font(11));
    PaletteTone::keepText(m_noProfiles, InterfaceStyle::secondary);
    m_noProfiles->setText(tr("No profiles yet. Add one in Edit Profiles."));
    m_saveButton->setObjectName(u"saveToActiveButton"_s);
    // The id is read at the click, not now, when m_project is still empty.
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { ProjectActions::saveEnvEdits(&m_store, m_project.id); });
    m_keepEnvButton->setObjectName(u"keepEnvButton"_s);
    connect(m_keepEnvButton, &QPushButton::clicked, this,
            [this] { EnvTextKeeping::keepAsProfile(&m_store, m_project.id, nullptr); });
    m_trashButton->setObjectName(u"trashFilesButton"_s);
    // The returned task is dropped on purpose of nobody waiting for it: a QCoro coroutine starts
    // at once and runs on to its end without it.
    connect(m_trashButton, &QPushButton::clicked, this,
            [this] { ProfileFilesTrash::askAndMove(&m_store, m_project.id); });

    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(Spacing::close);
    nameLine->addWidget(m_name, 0, Qt::AlignBaseline);
    nameLine->addWidget(m_path, 1, Qt::AlignBaseline);
    nameLine->addSpacing(Spacing::tight);
    nameLine->addWidget(m_revealButton, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_removeButton, 0, Qt::AlignVCenter);

    auto* warningLayout = new QVBoxLayout(m_warnings);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(Spacing::snug);
    const auto orange = &InterfaceStyle::orange;
    const auto red = &InterfaceStyle::red;
    // No "Save to" here: there is no text to save.
    m_unreadableLine =
        addWarningLine(u"pencil.circle.fill"_s, orange, tr("Can't read .env"),
                       tr("It isn't UTF-8 text, can't be opened, or is larger than 16 MiB"));
    // The tooltip stays empty; the name of the profile to save to is on the button, which
    // showSaveButton words.
    m_editedLine = addWarningLine(u"pencil.circle.fill"_s, orange, tr("Edited outside Quorvel"),
                                  QString(), m_saveButton);
    m_envNotKeptLine = addWarningLine(
        u"pencil.circle.fill"_s, orange, tr(".env holds text no profile has"),
        tr("No profile is active; switching to one would replace it"), m_keepEnvButton);
    m_envNotKeptLine->setObjectName(u"envNotKeptLine"_s);
    // Made without a text, since the missing names differ from project to project; showWarnings
    // fills it in.
    m_missingLine = addWarningLine(u"exclamationmark.circle.fill"_s, orange, QString(),
                                   tr("Declared in .env.example but not in this profile"));
    m_trackedLine = addWarningLine(u"lock.open.fill"_s, red, tr(".env is tracked by git"),
                                   tr("Secrets in .env go into the repository's history"));
    m_notIgnoredLine = addWarningLine(u"lock.open.fill"_s, red, tr(".env isn't in .gitignore"),
                                      tr("Secrets in .env could be committed"));
    // Both texts depend on the files found, so showWarnings sets them before the line is shown.
    m_filesOnDiskLine = addWarningLine(u"doc.text"_s, orange, QString(), QString(), m_trashButton);
    m_filesOnDiskLine->setObjectName(u"filesOnDiskLine"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Spacing::roomy, Spacing::roomy, Spacing::roomy, Spacing::roomy);
    layout->setSpacing(Spacing::regular);
    layout->addLayout(nameLine);
    layout->addWidget(m_grid);
    layout->addWidget(m_noProfiles);
    layout->addWidget(m_warnings);

    connect(m_hover, &HoverFade::hoveredChanged, this, [this](bool hovered) {
        m_hovered = hovered;
        showActions();
    });
    // Focus is followed on both buttons, because either one having it reveals the two together.
    for (IconButton* button : {m_revealButton, m_removeButton}) {
        connect(button, &IconButton::focusChanged, this, &ProjectRow::showActions);
    }
    connect(m_grid, &SegmentGrid::segmentClicked, this, &ProjectRow::requestSwitch);
    connect(m_revealButton, &IconButton::clicked, this, &ProjectRow::reveal);
    connect(m_removeButton, &IconButton::clicked, this, &ProjectRow::requestRemoval);
    setAttribute(Qt::WA_Hover);
}

// Lines stand below each other in the order of the calls, so moving a call in the constructor
// moves the line in the row. Each starts hidden until showWarnings decides. The layout of
// m_warnings must exist before the first call, as the line is added to it here. The tint is a
// function and not a colour, and the line is given it as such.
WarningLine* ProjectRow::addWarningLine(const QString& symbol, QColor (*tint)(),
                                        const QString& text, const QString& toolTip,
                                        QWidget* trailing)
{
    auto* line = new WarningLine(symbol, tint, m_textSizes, trailing, m_warnings);
    line->setText(text);
    line->setToolTip(toolTip);
    line->hide();
    m_warnings->layout()->addWidget(line);
    return line;
}

void ProjectRow::showProject(const Project& project, const Warnings& warnings)
{
    // m_isShown sets the first call apart: until then m_project and m_warningsShown hold only
    // their default values, and data equal to those would never be drawn.
    if (m_isShown && project == m_project && warnings == m_warningsShown) {
        return;
    }
    // Worked out before m_project is replaced, since afterwards the active profiles would always
    // compare equal. The active profile counts because the save button bears its name, even when
    // the warnings themselves are the same.
    const bool warningsChange =
        !m_isShown || warnings != m_warningsShown || project.active != m_project.active;
    m_isShown = true;
    m_project = project;
    setObjectName(u"projectRow:"_s + project.name);
    setAccessibleName(DisplayName::spoken(project.name));
    m_name->setName(project.name);
    // Reads m_project, so it has to follow the assignment above.
    showPath();
    m_grid->setVisible(!project.profiles.isEmpty());
    m_noProfiles->setVisible(project.profiles.isEmpty());
    m_grid->showProfiles(project);
    if (warningsChange) {
        showWarnings(warnings);
    }
}

QList<QWidget*> ProjectRow::tabStops() const
{
    // The profiles first: opening the panel focuses the first stop, and the row's actions would
    // show on every opening.
    QList<QWidget*> stops = m_grid->tabStops();
    // The buttons of hidden warning lines are listed as well. Tab passes over widgets that are not
    // visible, so the order need not be rebuilt when a warning comes or goes.
    stops << m_revealButton << m_removeButton << m_saveButton << m_keepEnvButton << m_trashButton;
    return stops;
}

// Runs on a new project and on a resize of the row. Fitting measures the text several times, so it
// is skipped while width, path and font are the same. A change of font alone is noticed at the
// next of these calls.
void ProjectRow::showPath()
{
    const int width = m_path->width() - 2;
    // m_fittedWidth holds no value before the first fit and then equals no width, so the first
    // call always goes through.
    if (m_fittedWidth == width && m_fittedPath == m_project.path &&
        m_fittedFont == m_path->font()) {
        return;
    }
    m_fittedWidth = width;
    m_fittedPath = m_project.path;
    m_fittedFont = m_path->font();
    // The label and its accessible name use the path as tildePath gives it; the tooltip and the
    // description carry the project's path in full.
    const QString path = tildePath(m_project.path);
    m_path->setToolTip(plainToolTip(DisplayName::oneLine(m_project.path)));
    m_path->setAccessibleName(DisplayName::spoken(path));
    // Said in place of the tooltip, which may be markup.
    m_path->setAccessibleDescription(DisplayName::spoken(m_project.path));
    m_path->setText(endOfPath(path, m_path->fontMetrics(), width));
}

void ProjectRow::showWarnings(const Warnings& warnings)
{
    m_warningsShown = warnings;
    // Of these three lines about .env at most one shows: unreadable goes before not kept, and not
    // kept before edited. With unreadable and edited both set, only "Can't read .env" appears.
    m_unreadableLine->setVisible(warnings.unreadable);
    m_envNotKeptLine->setVisible(!warnings.unreadable && warnings.envNotKept);
    m_editedLine->setVisible(!warnings.unreadable && !warnings.envNotKept && warnings.edited);
    // Called whether or not the edited line shows, so the button already names the right profile
    // when it does.
    showSaveButton();
    m_missingLine->setText(tr("Missing %1").arg(warnings.missing.join(u", "_s)));
    m_missingLine->setVisible(!warnings.missing.isEmpty());
    m_trackedLine->setVisible(warnings.tracked);
    m_notIgnoredLine->setVisible(warnings.notIgnored);
    // The texts are left alone for an empty list, for which warningText would speak of 0 files;
    // the line is hidden below in that case.
    if (!warnings.filesOnDisk.isEmpty()) {
        using ProfileFilesTrash::Names;
        const QList<ProfileFileOnDisk>& files = warnings.filesOnDisk;
        m_filesOnDiskLine->setText(ProfileFilesTrash::warningText(files));
        m_filesOnDiskLine->setToolTip(plainToolTip(ProfileFilesTrash::warningToolTip(files)));
        // Set after the shown texts, which the line would otherwise read out as they are drawn.
        m_filesOnDiskLine->setSpokenText(ProfileFilesTrash::warningText(files, Names::spoken));
        m_filesOnDiskLine->setAccessibleDescription(
            ProfileFilesTrash::warningToolTip(files, Names::spoken));
    }
    m_filesOnDiskLine->setVisible(!warnings.filesOnDisk.isEmpty());
    // Hides the container and not just its lines: the row's layout leaves out a hidden widget
    // together with its spacing, so a row without warnings has no gap at its foot.
    m_warnings->setVisible(!warnings.isEmpty());
}

// The button shows the name shortened to saveButtonNameWidth, while its accessible texts use the
// whole name.
void ProjectRow::showSaveButton()
{
    const QString active = m_project.active.value_or(QString());
    const QString fitted =
        DisplayName::fitted(active, m_saveButton->fontMetrics(), saveButtonNameWidth);
    m_saveButton->setText(tr("Save to %1").arg(fitted));
    m_saveButton->setAccessibleName(DisplayName::spoken(tr("Save to %1").arg(active)));
    // Said in place of the tooltip, which may be markup.
    m_saveButton->setAccessibleDescription(DisplayName::spoken(tr("Save to %1").arg(active)));
    // Only a shortened name needs a tooltip. When the fitted name equals the full one, the empty
    // string also clears a tooltip left from an earlier profile.
    m_saveButton->setToolTip(
        fitted == DisplayName::oneLine(active)
            ? QString()
            : plainToolTip(tr("Save to %1").arg(DisplayName::oneLine(active))));
}

// Under the pointer or with the keyboard on either button, both show, as they work together.
void ProjectRow::showActions()
{
    // Worked out afresh from all three sources at each change, so the pointer leaving does not
    // hide the buttons while one of them has the focus.
    const bool shown = m_hovered || m_revealButton->hasFocus() || m_removeButton->hasFocus();
    for (IconButton* button : {m_revealButton, m_removeButton}) {
        static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->setOpacity(shown ? 1 : 0);
    }
}

void ProjectRow::paintEvent(QPaintEvent*)
{
    if (m_hover->level() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 10, 10);
    // The film grows with the fade: at a level of 0.5 it has an opacity of 0.02.
    painter.fillPath(background, InterfaceStyle::withOpacity(InterfaceStyle::primary(this),
                                                             0.04 * m_hover->level()));
}

void ProjectRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt has laid out the children for the new size by now, so m_path already has the width to fit
    // to.
    showPath();
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event)
{
    ApplicationAccessible::install();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"projectRowMenu"_s);
    // popup() below returns while the menu is still open, so the menu cannot live on the stack. It
    // deletes itself on closing, and as the row's child it goes with the row if that is destroyed
    // first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Announced as the project's, whose row it was opened on.
    menu->setTitle(DisplayName::oneLine(m_project.name));
    menu->setAccessibleName(DisplayName::spoken(m_project.name));
    menu->addAction(symbolIcon(u"folder"), platformWords().revealInFileManager, this,
                    &ProjectRow::reveal);
    menu->addSeparator();
    menu->addAction(symbolIcon(u"trash"), tr("Remove Project\u2026"), this,
                    &ProjectRow::requestRemoval);
    menu->popup(event->globalPos());
}

// Leaves the row as it is: the lit segment moves only when showProject brings a project with
// another active profile.
void ProjectRow::requestSwitch(const QString& profile)
{
    ProjectActions::switchProfile(&m_store, m_project.id, profile,
                                  ProjectActions::Authorization::ask);
}

void ProjectRow::requestRemoval()
{
    ProjectActions::removeProject(&m_store, m_project.id, nullptr);
}

// Uses the project's own path, not the shortened text in the label.
void ProjectRow::reveal()
{
    revealInFileManager(m_project.path);
}
