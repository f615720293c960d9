#pragma once

#include "TintedSymbol.h"

#include <QAbstractButton>

// One profile in a project row's grid: a dot in the profile's colour, its name (shortened to
// the segment's width) and, when it is protected, a lock. The lit background of the active
// segment is drawn by the grid beneath. Space or Enter presses it.
class ProfileSegment : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ProfileSegment(const QString& name, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    bool isActive() const { return m_active; }
    void showState(bool isActive, bool isProtected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor ground() const;
    QColor foreground() const;
    int contentWidth(const QString& shownName) const;

    // Not the button's text: an "&" in a profile name must not become a shortcut.
    QString m_name;
    bool m_active = false;
    bool m_protected = false;
    bool m_hovered = false;
    TintedSymbol m_lock;
};
