#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>
#include <optional>

class ProfileNameDialog;
class QWidget;
class Store;

// What the profiles window's name dialogs share: how a typed name is read, how a dialog is
// awaited, how a name is told from the text it stands for, and how an answer not acted on is told.
namespace ProfileNaming {

// White space and line breaks are no part of a name.
QString typedName(const QString& typed);

ProfileNameDialog* refusingUnusableNames(ProfileNameDialog* dialog, const Store& store,
                                         QUuid projectId, const QString& renamed = {});

// Opens the dialog over its window and waits for it to close, without an event loop of its
// own: the name typed when it was accepted, none when it was cancelled or went.
QCoro::Task<std::optional<QString>> acceptedName(ProfileNameDialog* dialog);

// The text stored under the name as bytes; none when the keyring is not open or holds nothing
// there. A rename elsewhere is told by a new name that holds the same bytes.
std::optional<QByteArray> storedBytes(Store& store, const QUuid& projectId, const QString& profile);

// Tells that the answer to a name dialog was not acted on, and why.
void tellNothingDone(const QString& objectName, const QString& title, const QString& why,
                     QWidget* parent);

} // namespace ProfileNaming
