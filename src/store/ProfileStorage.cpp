#include "ProfileStorage.h"

#include "Project.h"
#include "SecretStore.h"
#include "Utf8.h"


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
    return projectId.toString(QUuid::WithoutBraces).toUpper() + u'/' + profile;
}

std::optional<QString> keychainRead(SecretStore& secrets, const QString& account,
                                    const QString& service)
{
    const std::optional<QByteArray> data = secrets.read(service, account);
    if (!data)
        return std::nullopt;
    return decodeUtf8(*data);
}

bool keychainWrite(SecretStore& secrets, const QString& text, const QString& account)
{
    return secrets.write(service(), account, text.toUtf8());
}

void keychainDelete(SecretStore& secrets, const QString& account, const QString& service)
{
    secrets.remove(service, account);
}

std::optional<QString> readProfile(SecretStore& secrets, const Project& project,
                                   const QString& profile)
{
    const QString account = profileAccount(project.id, profile);
    if (std::optional<QString> text = keychainRead(secrets, account, service()))
        return text;
    std::optional<QString> legacyText = keychainRead(secrets, account, legacyService());
    if (!legacyText)
        return std::nullopt;
    // A failed move is retried by the next read.
    if (keychainWrite(secrets, *legacyText, account))
        keychainDelete(secrets, account, legacyService());
    return legacyText;
}

std::optional<QString> readProfile(SecretStore& secrets, const Project& project,
                                   const QString& profile,
                                   const QHash<QString, QByteArray>& prefetched)
{
    const auto item = prefetched.constFind(profileAccount(project.id, profile));
    if (item != prefetched.cend()) {
        if (std::optional<QString> text = decodeUtf8(*item))
            return text;
    }
    return readProfile(secrets, project, profile);
}

void deleteProfileText(SecretStore& secrets, const QUuid& projectId, const QString& profile)
{
    const QString account = profileAccount(projectId, profile);
    keychainDelete(secrets, account, service());
    keychainDelete(secrets, account, legacyService());
}

} // namespace ProfileStorage
