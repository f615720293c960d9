#pragma once

#include <QAbstractButton>
#include <QIcon>

// One profile in a project row's grid: a dot in the profile's colour, its name and, when it is
// protected, a lock. The lit background of the active segment is drawn by the grid beneath.
class ProfileSegment : public QAbstractButton
{
    Q_OBJECT

public:
    ProfileSegment(const QString& name, bool isActive, bool isProtected, QWidget* parent = nullptr);

    bool isActive() const { return m_active; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor foreground() const;

    bool m_active;
    bool m_protected;
    QIcon m_lockIcon; // only for a protected profile
    bool m_hovered = false;
};
