#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

// A small symbol and a title in the secondary colour, as the editor's status line shows them. The
// title gives way, shortened with "…", where the line is narrow.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget* parent = nullptr);

    void setContent(const QString& title, QStringView symbol);
    QString title() const;

private:
    QLabel* m_symbol;
    ElidedLabel* m_title;
    QString m_symbolName;
};
