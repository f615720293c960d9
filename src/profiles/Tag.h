#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <QWidget>

class QLabel;

// A capsule: symbol, then text, 11 px semibold in the tint, on the tint at 14 %. Without a
// valid tint it takes the secondary tone of the text around it, whatever the theme. Where the
// tint is too pale to be read on its capsule, the words and symbol take a shade of it that is.
class Tag : public QWidget
{
    Q_OBJECT

public:
    Tag(const QString& text, QStringView symbol, const QColor& tint, QWidget* parent = nullptr);

    QString text() const;
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor ground() const;
    void showColours();

    QLabel* m_text;
    QLabel* m_icon;
    QString m_symbol;
    QColor m_tint;
};
