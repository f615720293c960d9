#pragma once

#include "ProfileNames.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QUuid;
class Store;
class QLineEdit;
class QPushButton;

// Asks for a profile's name: the name of a new profile or the new name of one. It collects the
// text as typed, and refuses while it is typed the names its check refuses; whoever opened it
// acts on the answer.
class ProfileNameDialog : public QDialog
{
    Q_OBJECT

public:
    static ProfileNameDialog* forNewProfile(QWidget* parent);
    static ProfileNameDialog* forRename(const QString& currentName, QWidget* parent);
    // The name under which a text whose profile went elsewhere becomes a new profile.
    static ProfileNameDialog* forKeptText(const QString& projectName, QWidget* parent);
    // The name under which what a project's .env holds, which no profile has, becomes one.
    static ProfileNameDialog* forEnvText(const QString& projectName, QWidget* parent);

    QString name() const;

    // Why the typed name cannot be used, as the line the dialog shows; none when it can. While
    // there is a reason the dialog cannot be accepted; an empty reason says nothing, for a
    // field that says it itself (empty, or a rename's current name).
    using NameCheck = std::function<std::optional<QString>(const QString& typed)>;
    void setNameCheck(NameCheck check);
    // Checks the typed name again, for when what it is checked against changed.
    void checkName();
    // The check of every name the project cannot have, as the store holds it at each keystroke
    // and whenever its projects change. `renamed` is the profile that is to take the name. A
    // project gone meanwhile is refused by no check: the answer is the one to tell it.
    void refuseUnusableNames(const Store& store, const QUuid& projectId,
                             const QString& renamed = {});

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
