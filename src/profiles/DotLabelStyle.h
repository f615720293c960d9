#pragma once

#include <QWidget>

class QLabel;

// An orange 6 px dot, 5 px gap, then the title (11 px, secondary). objectName left to the user.
class DotLabelStyle : public QWidget
{
    Q_OBJECT

public:
    explicit DotLabelStyle(const QString& title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
};
