/*
 * Reads, writes and deletes profile texts through the SecretStore the caller hands in. A read asks
 * the current service first and the legacy one second, and moves a text found there. Writes go to
 * the current service alone, while deleting a profile's text covers both.
 */
#include "ProfileStorage.h"

#include "Project.h"
#include "SecretStore.h"
#include "Utf8.h"
#include "UuidText.h"

namespace ProfileStorage {

namespace {

QString service()
{
    return QString::fromUtf16(profileService);
}

QString legacyService()
{
    return QString::fromUtf16(legacyProfileService);
}

} // namespace

QString profileAccount(const QUuid& projectId, const QString& profile)
{
    return uuidText(projectId) + u'/' + profile;
}

ProfileRead keychainRead(SecretStore& secrets, const QString& account, const QString& service)
{
    const SecretRead read = secrets.read(service, account);
    if (!read.secret) {
        return {read.keyring, std::nullopt, std::nullopt};
    }
    return {read.keyring, decodeUtf8(*read.secret), read.secret};
}

bool keychainWrite(SecretStore& secrets, const QString& text, const QString& account)
{
    return secrets.write(service(), account, text.toUtf8());
}

bool keychainDelete(SecretStore& secrets, const QString& account, const QString& service)
{
    return secrets.remove(service, account);
}

ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile)
{
    const QString account = profileAccount(project.id, profile);
    ProfileRead current = keychainRead(secrets, account, service());
    // Stored bytes that are not UTF-8 end the search too, so a legacy text never stands in for
    // them. Unless the keyring is open, a missing item proves nothing, and the legacy service is
    // not asked.
    if (current.bytes || current.keyring != KeyringState::open) {
        return current;
    }
    ProfileRead legacy = keychainRead(secrets, account, legacyService());
    // A failed move is retried by the next read.
    if (legacy.text && keychainWrite(secrets, *legacy.text, account)) {
        // Deleted only after the write succeeded, so a copy remains whichever step fails. If this
        // deletion fails, the next read finds the current item and stops there.
        keychainDelete(secrets, account, legacyService());
    }
    return legacy;
}

ProfileRead readProfile(SecretStore& secrets, const Project& project, const QString& profile,
                        const QHash<QString, QByteArray>& prefetched)
{
    const auto item = prefetched.constFind(profileAccount(project.id, profile));
    if (item != prefetched.cend()) {
        return {KeyringState::open, decodeUtf8(*item), *item};
    }
    return readProfile(secrets, project, profile);
}

bool deleteProfileText(SecretStore& secrets, const QUuid& projectId, const QString& profile)
{
    const QString account = profileAccount(projectId, profile);
    // A legacy item left behind would be found by the next `readProfile` and moved back under the
    // current service.
    return keychainDelete(secrets, account, service()) &&
           keychainDelete(secrets, account, legacyService());
}

} // namespace ProfileStorage
