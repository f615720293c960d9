#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class ElsewhereNotice;
class EnvNotKeptNotice;
class QStackedWidget;

// The profiles window's right column: the notices over the detail pane, and the pane itself,
// which shows the window's one editor or a placeholder. The window decides what it shows; the
// column only lays it out and keeps where the keyboard last was in it.
class DetailColumn : public QWidget
{
    Q_OBJECT

public:
    explicit DetailColumn(QWidget* parent = nullptr);

    // Where an editor tells what happened to its profile elsewhere: above the editor and the
    // placeholders alike, as what it tells may have ended the editor.
    ElsewhereNotice* notice() const { return m_notice; }
    // The project, by name, whose .env holds text no profile has; none hides the notice.
    void showEnvNotice(const std::optional<QString>& projectName);

    // The pane takes the editor in, and shows it until told otherwise.
    void addEditor(QWidget* editor);
    void showEditor(QWidget* editor);
    // Out of the pane, though not deleted: its end is the window's to manage.
    void removeEditor(QWidget* editor);
    // The placeholder of a window with no projects, or the one that asks for a profile.
    void showPlaceholder(bool noProjects);

    // Gives the keyboard back to where it last was in the column, else to the text being
    // edited, else to the first control in sight; nowhere when nothing takes it.
    void takeFocus();

Q_SIGNALS:
    void keepEnvRequested();
    void addProjectRequested();

private:
    QStackedWidget* makePane();
    bool takesKeyboard(const QWidget* widget) const;

    ElsewhereNotice* m_notice = nullptr;
    EnvNotKeptNotice* m_envNotice = nullptr;
    QStackedWidget* m_pane = nullptr;
    QWidget* m_selectProfilePlaceholder = nullptr;
    QWidget* m_noProjectsPlaceholder = nullptr;
    QPointer<QWidget> m_lastFocus;
};
