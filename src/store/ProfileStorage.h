#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

class SecretStore;
struct Project;

// Profile texts in the user's secret store: one item per profile, service "com.quorvel.app",
// account "<UPPER-CASE UUID>/<profile name>", the text as UTF-8 bytes.
namespace ProfileStorage {

inline constexpr char16_t profileService[] = u"com.quorvel.app";
// Where an earlier version kept the same items; only read and deleted, never written.
inline constexpr char16_t legacyProfileService[] = u"dev.merrowby.Kembrix";

QString profileAccount(const QUuid& projectId, const QString& profile);

// None for every failure, also for data that is not valid UTF-8.
std::optional<QString> keychainRead(SecretStore& secrets, const QString& account,
                                    const QString& service);
bool keychainWrite(SecretStore& secrets, const QString& text, const QString& account);
void keychainDelete(SecretStore& secrets, const QString& account, const QString& service);

// The one way to read a profile's text. Moves a text found only under the legacy service.
std::optional<QString> readProfile(SecretStore& secrets, const Project& project,
                                   const QString& profile);
// The same, looking first among items of the current service read before with readMany.
std::optional<QString> readProfile(SecretStore& secrets, const Project& project,
                                   const QString& profile,
                                   const QHash<QString, QByteArray>& prefetched);
// Deletes the profile's items under both services, so that no copy survives.
void deleteProfileText(SecretStore& secrets, const QUuid& projectId, const QString& profile);

} // namespace ProfileStorage
