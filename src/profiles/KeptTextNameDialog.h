#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks under which new name a text whose profile went elsewhere is kept. It only collects the
// text as typed; whoever opened it decides what the name is worth.
class KeptTextNameDialog : public QDialog
{
    Q_OBJECT

public:
    KeptTextNameDialog(const QString& projectName, QWidget* parent);

    QString name() const;

private:
    QLineEdit* m_field;
};
