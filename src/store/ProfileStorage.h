#pragma once

#include "KeyringState.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

class SecretStore;
struct Project;

// What reading a profile's text found. With an open keyring, no text and no bytes means there is
// none stored; bytes without a text are stored bytes that are not UTF-8. With any other state
// the read says nothing about the profile.
struct ProfileRead
{
    KeyringState keyring = KeyringState::open;
    std::optional<QString> text;
    // The stored bytes as they are; none when no item was found.
    std::optional<QByteArray> bytes;

    // Something is stored that no text can show: nothing may replace it without the user's
    // word, since what replaces it cannot have been made from it.
    bool isNotText() const { return bytes && !text; }
};

// Profile texts in the user's secret store: one item per profile, service "com.quorvel.app",
// account "<UPPER-CASE UUID>/<profile name>", the text as UTF-8 bytes. Bytes that are not UTF-8
// are read as such and never written back: no text of them could give the same bytes.
namespace ProfileStorage {

inline constexpr char16_t profileService[] = u"com.quorvel.app";
// Where an earlier version kept the same items; only read and deleted, never written.
inline constexpr char16_t legacyProfileService[] = u"dev.merrowby.Kembrix";

QString profileAccount(const QUuid& projectId, const QString& profile);

ProfileRead keychainRead(SecretStore& secrets, const QString& account, const QString& service);
bool keychainWrite(SecretStore& secrets, const QString& text, const QString& account);
// False when the keyring could not be asked; a missing item is no failure.
bool keychainDelete(SecretStore& secrets, const QString& account, const QString& service);

// The one way to read a profile's text. Moves a text found only under the legacy service; an
// item there that is not UTF-8 stays where it is.
ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile);
// The same, looking first among items of the current service read before with readMany.
ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile,
                        const QHash<QString, QByteArray>& prefetched);
// Deletes the profile's items under both services, so that no copy survives; false when the
// keyring refused, in which case the text may still be there.
bool deleteProfileText(SecretStore& secrets, const QUuid& projectId, const QString& profile);

} // namespace ProfileStorage
