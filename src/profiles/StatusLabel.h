#pragma once

#include <QWidget>

class QLabel;

// A small symbol and a title in the secondary colour, as the editor's status line shows them.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget* parent = nullptr);

    void setContent(const QString& title, QStringView symbol);
    QString title() const;

private:
    QLabel* m_symbol;
    QLabel* m_title;
    QString m_symbolName;
};
