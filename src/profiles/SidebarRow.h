#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QHelpEvent;

// One profile in the sidebar: a dot in the profile's colour (filled and glowing while the
// project's .env holds the profile), the name, and a lock when the profile needs the user's
// presence. Drawn in one piece, so that a screen reader meets one element with one label. It
// only asks: the window decides which row is chosen, and the sidebar where the arrows lead.
class SidebarRow : public QWidget
{
    Q_OBJECT
    // Read by screen readers, which announce the chosen row as selected.
    Q_PROPERTY(bool highlighted READ isHighlighted)

public:
    SidebarRow(const QString& name, bool isActive, bool isProtected, QWidget* parent = nullptr);

    // What the store says about the profile now; the row stays, and with it focus and hover.
    void setState(bool isActive, bool isProtected);
    const QString& name() const { return m_name; }
    // Drawn in the selection's colours while its profile is the chosen one.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_isHighlighted; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void chosen();
    void renameRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRect lockRect() const;
    QRectF dotRect() const;
    QRect nameRect() const;
    QFont nameFont() const;
    QColor selectionColour() const;
    void showToolTip(const QHelpEvent& help);
    void paintDot(QPainter& painter) const;
    void paintLock(QPainter& painter) const;

    QString m_name;
    bool m_isActive;
    bool m_isProtected;
    bool m_isHighlighted = false;
};
