#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// One profile in the sidebar: a dot in the profile's colour (filled and glowing while the
// project's .env holds the profile), the name, and a lock when the profile needs the user's
// presence. Drawn in one piece, so that a screen reader meets one element with one label.
class SidebarRow : public QWidget
{
    Q_OBJECT

public:
    SidebarRow(const QString& name, bool isActive, bool isProtected, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    // Drawn in the selection's colours while its line of the list is selected.
    void setHighlighted(bool highlighted);
    // Where the lock is; empty without one.
    QRect lockRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void renameRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRectF dotRect() const;
    QRect nameRect() const;
    void paintDot(QPainter& painter) const;
    void paintLock(QPainter& painter) const;

    QString m_name;
    bool m_isActive;
    bool m_isProtected;
    bool m_isHighlighted = false;
    QPixmap m_lock; // the symbol's shape; coloured when drawn
};
