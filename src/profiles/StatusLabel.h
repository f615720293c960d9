#pragma once

#include <QWidget>

class ElidedLabel;
class QLabel;

// A small symbol and a title in the secondary colour, as the editor's status line shows them. The
// title gives way, shortened with "…", where the line is narrow, unless it is one that must not.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    // A count ("4 variables") means nothing as "4…": it keeps its whole width, and the labels
    // beside it give way instead.
    enum class Shortening
    {
        allowed,
        never
    };

    explicit StatusLabel(QWidget* parent = nullptr);

    void setContent(const QString& title, QStringView symbol,
                    Shortening shortening = Shortening::allowed);
    QString title() const;

private:
    QLabel* m_symbol;
    ElidedLabel* m_title;
    QString m_symbolName;
};
