#pragma once

#include <QColor>
#include <QStringView>
#include <QWidget>

class QLabel;

// A capsule: symbol, then text, 11 px semibold in the tint, on the tint at 14 %. Without a
// valid tint it takes the secondary tone of the text around it, whatever the theme.
class Tag : public QWidget
{
    Q_OBJECT

public:
    Tag(const QString& text, QStringView symbol, const QColor& tint, QWidget* parent = nullptr);

    QString text() const;
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QColor m_tint;
};
