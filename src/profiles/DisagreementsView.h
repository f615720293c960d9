#pragma once

#include "Disagreement.h"

#include <QFrame>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

// The content of the popover that lists the lines other programs read otherwise than `quorvel
// run`: one row per line and key, with the readers and the reason. Choosing a row (a click, or
// Return on it) emits lineChosen with the row's line, counted from 0 in the text split at LF.
class DisagreementsView : public QFrame
{
    Q_OBJECT

public:
    explicit DisagreementsView(const QList<Disagreement>& disagreements, QWidget* parent = nullptr);

Q_SIGNALS:
    void lineChosen(int line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidget* list(const QList<Disagreement>& disagreements);
    void choose(const QTreeWidgetItem* item);

    QTreeWidget* m_list = nullptr;
};
