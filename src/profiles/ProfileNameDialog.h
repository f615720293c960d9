#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for a profile's name: the name of a new profile or the new name of one. It only collects
// the text as typed; whoever opened it decides what the text is worth.
class ProfileNameDialog : public QDialog
{
    Q_OBJECT

public:
    static ProfileNameDialog* forNewProfile(QWidget* parent);
    static ProfileNameDialog* forRename(const QString& currentName, QWidget* parent);
    // The name under which a text whose profile went elsewhere becomes a new profile.
    static ProfileNameDialog* forKeptText(const QString& projectName, QWidget* parent);

    QString name() const;

private:
    struct Texts
    {
        QString objectName;
        QString title;
        QString message; // none when empty
        QString placeholder;
        QString acceptText;
        QString acceptObjectName;
    };

    ProfileNameDialog(const Texts& texts, QWidget* parent);

    QLineEdit* m_field;
};
