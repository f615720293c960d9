#pragma once

#include <QIcon>
#include <QIconEngine>

// Draws a one-colour symbol in the application palette's text colour of the moment (the
// disabled one for a disabled icon, the highlighted one for a selected one), so that an icon
// set once on a button stays readable when the desktop switches between light and dark.
class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(QIcon source);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    QIcon m_source;
};
