#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// Stands above the text when what the editor started from changed in another process: the
// profile went, or its stored text is no longer the one the user began with. The user's text
// stays until they choose what becomes of it.
class ElsewhereBanner : public QFrame
{
    Q_OBJECT

public:
    enum class Choice
    {
        keepAsNew,  // store the text under a new name of the same project
        discard,    // drop the text; it was the only copy
        keepMine,   // save it over what was stored elsewhere
        keepTheirs, // take the stored text instead
        compare,    // which keys differ, before choosing
    };

    explicit ElsewhereBanner(QWidget* parent = nullptr);

    void showDeleted(const QString& profile, bool projectGone);
    void showChanged(const QString& profile);

Q_SIGNALS:
    void chosen(ElsewhereBanner::Choice choice);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* addChoice(const QString& text, const QString& objectName, Choice choice);

    QLabel* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_keepAsNew = nullptr;
    QPushButton* m_discard = nullptr;
    QPushButton* m_keepMine = nullptr;
    QPushButton* m_keepTheirs = nullptr;
    QPushButton* m_compare = nullptr;
};
