#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class SecretStore;

// Text typed into the editor and not saved when the application had to end without asking
// (a logout, a kill): what it belongs to and the stored text it started from, by fingerprint.
struct ProfileDraft
{
    QUuid projectId;
    QString profile;
    QString text;
    QByteArray basisFingerprint;
    // The profile asked for the user's presence before its text was shown. Kept with the
    // draft, since a profile deleted elsewhere takes its protection with it.
    bool isProtected = false;

    bool operator==(const ProfileDraft&) const = default;
};

// Drafts live in the keyring beside the profile texts, under the same service, and nowhere
// else: the text is as secret as the profile's. Their accounts start with "draft/", which no
// profile account does (those start with a UUID), so nothing that reads profile items takes
// a draft for one.
class ProfileDrafts
{
public:
    explicit ProfileDrafts(std::unique_ptr<SecretStore> secrets);
    ~ProfileDrafts();
    ProfileDrafts(const ProfileDrafts&) = delete;
    ProfileDrafts& operator=(const ProfileDrafts&) = delete;

    static QString draftAccount(const QUuid& projectId, const QString& profile);
    // Of the stored bytes an editor started from; none stands for no stored text at all.
    static QByteArray fingerprint(const std::optional<QByteArray>& stored);
    // Bytes that no stored text can equal (they are not UTF-8), for an editor that knows the
    // stored text its text started from only by fingerprint; `fingerprint` gives it back.
    static QByteArray basisKnownOnlyBy(const QByteArray& fingerprint);

    // Only into an open keyring: nothing here waits for an unlock. False when nothing was kept.
    bool keep(const ProfileDraft& draft);
    // None when there is no draft, the keyring is not open, or the item is not a draft.
    std::optional<ProfileDraft> find(const QUuid& projectId, const QString& profile);
    // Every draft kept, of any profile, listed or not, ordered by account; none when the
    // keyring could not be read whole.
    std::optional<QList<ProfileDraft>> all();
    // True when no draft of that profile is left.
    bool forget(const QUuid& projectId, const QString& profile);

private:
    std::unique_ptr<SecretStore> m_secrets;
};
