#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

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

    // Names the profile that a typed name would be taken for, though they differ; none when
    // there is none. While there is one, the dialog says so and cannot be accepted.
    using LookalikeCheck = std::function<std::optional<QString>(const QString& typed)>;
    void setLookalikeCheck(LookalikeCheck check);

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
    void checkName();

    QLineEdit* m_field;
    QPushButton* m_accept = nullptr;
    QLabel* m_lookalikeLabel = nullptr;
    LookalikeCheck m_lookalikeCheck;
};
