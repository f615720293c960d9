#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QScrollArea;
class QTimer;
class QWidget;
class SidebarRow;

// The keyboard in the sidebar. However many projects it lists, the sidebar is one stop of Tab,
// as a list is: the line last visited (the chosen row, else the first) takes Tab, and a project
// header lets Tab on to its own buttons. From there the arrows, Home, End and the page keys
// walk, and typed letters find the next line whose name starts with them. Rows and project
// headers are two levels: Up and Down walk the rows across the projects, passing over the
// headers, or the headers alone once Left has stepped out to one; Right steps back in to the
// project's first row. It only moves the keyboard: the window decides what reaching a row does.
class SidebarNavigation : public QObject
{
    Q_OBJECT

public:
    // Lines are SidebarRow and SectionHeader widgets, children of the sidebar's own widget.
    explicit SidebarNavigation(QScrollArea* sidebar, QObject* parent = nullptr);

    // Every line, top to bottom; a hidden line is passed over.
    void setLines(const QList<QWidget*>& lines);
    // The line that Tab comes back to, as a list's current item: the chosen row once it changes.
    void setCurrent(QWidget* line);
    QWidget* tabStop() const;
    // Gives the keyboard to the line that takes Tab; false when no line is in sight.
    bool focusTabStop();
    // After lines were shown or hidden: the line that takes Tab is one in sight.
    void updateTabStops();
    // The line that holds the widget (the line itself, or a header's button), if any.
    QWidget* lineOf(QWidget* widget) const;

Q_SIGNALS:
    // The arrows or typed letters brought the keyboard to a profile's row.
    void rowReached(SidebarRow* row);
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QWidget* line, const QKeyEvent& key);
    bool findTyped(QWidget* from, const QString& text);
    QList<QWidget*> shownLines() const;
    QList<QWidget*> shownLevelOf(const QWidget* line) const;
    QWidget* headerOf(QWidget* row) const;
    QWidget* firstRowOf(QWidget* header) const;
    QWidget* pageFrom(QWidget* line, int direction) const;
    void reach(QWidget* line);
    void followFocus(QWidget* now);

    // Goes before this object when the window is taken down.
    QPointer<QScrollArea> m_sidebar;
    QList<QWidget*> m_lines;
    QPointer<QWidget> m_current;
    QString m_typed;
    QTimer* m_typedReset;
};
