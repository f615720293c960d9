#pragma once

#include "KeyringState.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

class SecretStore;
struct Project;

// What reading a profile's text found. No text with an open keyring means there is none
// stored (or what is stored is not UTF-8); no text with any other state says nothing about
// the profile.
struct ProfileRead
{
    KeyringState keyring = KeyringState::open;
    std::optional<QString> text;
};

// Profile texts in the user's secret store: one item per profile, service "com.quorvel.app",
// account "<UPPER-CASE UUID>/<profile name>", the text as UTF-8 bytes.
namespace ProfileStorage {

inline constexpr char16_t profileService[] = u"com.quorvel.app";
// Where an earlier version kept the same items; only read and deleted, never written.
inline constexpr char16_t legacyProfileService[] = u"dev.merrowby.Kembrix";

QString profileAccount(const QUuid& projectId, const QString& profile);

ProfileRead keychainRead(SecretStore& secrets, const QString& account, const QString& service);
bool keychainWrite(SecretStore& secrets, const QString& text, const QString& account);
// False when the keyring could not be asked; a missing item is no failure.
bool keychainDelete(SecretStore& secrets, const QString& account, const QString& service);

// The one way to read a profile's text. Moves a text found only under the legacy service.
ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile);
// The same, looking first among items of the current service read before with readMany.
ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile,
                        const QHash<QString, QByteArray>& prefetched);
// Deletes the profile's items under both services, so that no copy survives; false when the
// keyring refused, in which case the text may still be there.
bool deleteProfileText(SecretStore& secrets, const QUuid& projectId, const QString& profile);

} // namespace ProfileStorage
