#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// One warning of a project row: a symbol in the warning's colour, the text in at most two
// lines, and an optional trailing widget (an inline action).
class WarningLine : public QWidget
{
    Q_OBJECT

public:
    WarningLine(const QString& text, const QString& symbol, const QColor& tint,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_text;
};
