#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class PreferenceStore;
class SecretStore;

// Deletes the profile texts in the keyring that no project names, once the user agreed to
// the list of them. Takes the words typed after its name and answers the exit status.
QCoro::Task<int> pruneCommand(QStringList words);

// The line status prints when such texts exist, with their count and the command that deletes
// them; none when there are none, or they cannot be told (a list that cannot be read whole, a
// keyring that cannot be read).
std::optional<QString> orphanTextsLine(SecretStore& secrets, const PreferenceStore& preferences);
