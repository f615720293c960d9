#pragma once

#include "ProfileNames.h"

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

    // Why the typed name cannot be used, as the line the dialog shows; none when it can. While
    // there is a reason the dialog cannot be accepted; an empty reason says nothing, for a
    // field that says it itself (empty, or a rename's current name).
    using NameCheck = std::function<std::optional<QString>(const QString& typed)>;
    void setNameCheck(NameCheck check);
    // Checks the typed name again, for when what it is checked against changed.
    void checkName();

    // The line that tells why a project cannot have a profile of the name (as typed, trimmed).
    static QString reason(const ProfileNames::Refusal& refusal, const QString& name,
                          const QString& projectName);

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
    QPushButton* m_accept = nullptr;
    QLabel* m_refusalLabel = nullptr;
    NameCheck m_nameCheck;
};
