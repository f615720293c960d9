#pragma once

#include "KeyDiff.h"

#include <QDialog>
#include <QList>

class QLayout;

// A window-modal sheet that lists which keys differ between two profiles and how. It is given
// keys and kinds of difference only, so it cannot show a value. "Done" accepts it.
class CompareView : public QDialog
{
    Q_OBJECT

public:
    CompareView(const QString& left, const QString& right, const QList<KeyDiff>& diffs,
                QWidget* parent = nullptr);

private:
    QLayout* header(const QString& left, const QString& right, int count);
    QWidget* body(const QString& left, const QString& right, const QList<KeyDiff>& diffs);
    QWidget* identicalPanel();
    QLayout* footer();
    QWidget* divider();
};
