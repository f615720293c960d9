#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// A line of news at the top of the profiles window's detail pane: a warning symbol, a title,
// a sentence of detail and one button, on an orange-tinted rounded band. Hidden until a form of
// it has something to tell.
class DetailNotice : public QFrame
{
    Q_OBJECT

public:
    DetailNotice(const QString& symbol, const QString& buttonText, QWidget* parent = nullptr);

protected:
    void setTexts(const QString& title, const QString& detail);
    // The object names of the title and the detail, "noticeTitle" and "noticeDetail" unless set.
    void nameTexts(const QString& title, const QString& detail);
    QPushButton* button() const { return m_button; }
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_button = nullptr;
};
