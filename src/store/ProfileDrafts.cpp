/*
 * Keeps unsaved profile texts as secrets in the keyring, under the same service as the profile
 * texts but with accounts that begin with "draft/". keep() packs a draft into one byte string, and
 * find() and all() unpack it, passing over whatever does not have the expected form. Each draft
 * carries the fingerprint of the stored text it was based on, which fingerprint() computes.
 */
#include "ProfileDrafts.h"

#include "ProfileStorage.h"
#include "SecretStore.h"
#include "UuidText.h"

#include <QCryptographicHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first line names the form, the second the basis, the third whether the profile was
// protected; the text follows byte-exact. The first form had no third line.
constexpr QByteArrayView formLine = "quorvel-draft 2\n";
// Must stay as long as formLine: decoded() skips formLine.size() bytes for both forms.
constexpr QByteArrayView firstFormLine = "quorvel-draft 1\n";
constexpr QByteArrayView protectedLine = "protected";
constexpr QByteArrayView openLine = "open";
constexpr QByteArrayView noBasis = "none";
// This byte occurs nowhere in valid UTF-8, so no stored text in UTF-8 can begin with it. It marks
// bytes that carry a fingerprint in place of a text.
constexpr char notUtf8 = '\xff';
constexpr QStringView accountPrefix = u"draft/";

// "draft/<UPPER-CASE UUID>/<name>", as draftAccount writes it; none for anything else.
std::optional<std::pair<QUuid, QString>> profileOfAccount(const QString& account)
{
    constexpr qsizetype idLength = 36;
    if (!account.startsWith(accountPrefix)) {
        return std::nullopt;
    }
    const QString rest = account.mid(accountPrefix.size());
    if (rest.size() <= idLength + 1 || rest.at(idLength) != u'/') {
        return std::nullopt;
    }
    const QUuid id = QUuid::fromString(rest.left(idLength));
    if (id.isNull() || uuidText(id) != rest.left(idLength)) {
        return std::nullopt;
    }
    // Only the slash right after the id separates, so a name may contain slashes itself.
    return std::pair{id, rest.mid(idLength + 1)};
}

QString service()
{
    return QString::fromUtf16(ProfileStorage::profileService);
}

// The fingerprint must hold no line break, since decoded() ends it at the first one. The text may
// hold any number, because it comes last.
QByteArray encoded(const ProfileDraft& draft)
{
    return formLine.toByteArray() + draft.basisFingerprint + '\n' +
           (draft.isProtected ? protectedLine : openLine).toByteArray() + '\n' +
           draft.text.toUtf8();
}

std::optional<ProfileDraft> decoded(const QByteArray& secret, const QUuid& projectId,
                                    const QString& profile)
{
    const bool firstForm = secret.startsWith(firstFormLine);
    if (!firstForm && !secret.startsWith(formLine)) {
        return std::nullopt;
    }
    // For "quorvel-draft 2\nnone\nopen\nA=1" the basis starts at 16 and ends at 20, the protection
    // word runs from 21 to 25, and the text starts at 26.
    const qsizetype basisEnd = secret.indexOf('\n', formLine.size());
    if (basisEnd < 0) {
        return std::nullopt;
    }
    ProfileDraft draft{
        projectId, profile, {}, secret.mid(formLine.size(), basisEnd - formLine.size())};
    qsizetype textStart = basisEnd + 1;
    if (firstForm) {
        // Whether it was protected is not known: it is asked for as if it was.
        draft.isProtected = true;
    } else {
        const qsizetype protectionEnd = secret.indexOf('\n', textStart);
        if (protectionEnd < 0) {
            return std::nullopt;
        }
        const QByteArrayView protection =
            QByteArrayView(secret).sliced(textStart, protectionEnd - textStart);
        // An unknown word refuses the whole draft instead of passing it off as unprotected.
        if (protection != protectedLine && protection != openLine) {
            return std::nullopt;
        }
        draft.isProtected = protection == protectedLine;
        textStart = protectionEnd + 1;
    }
    draft.text = QString::fromUtf8(secret.mid(textStart));
    return draft;
}

} // namespace

ProfileDrafts::ProfileDrafts(std::unique_ptr<SecretStore> secrets) : m_secrets(std::move(secrets))
{}

ProfileDrafts::~ProfileDrafts() = default;

QString ProfileDrafts::draftAccount(const QUuid& projectId, const QString& profile)
{
    return accountPrefix.toString() + uuidText(projectId) + u'/' + profile;
}

// A missing text gives "none", while an empty one gives a hash, so the two stay distinct. Bytes
// made by basisKnownOnlyBy() give back the fingerprint inside them unhashed.
QByteArray ProfileDrafts::fingerprint(const std::optional<QByteArray>& stored)
{
    if (!stored) {
        return noBasis.toByteArray();
    }
    if (stored->startsWith(notUtf8)) {
        return stored->mid(1);
    }
    return QCryptographicHash::hash(*stored, QCryptographicHash::Sha256).toHex();
}

// Stands in for a stored text of which only the fingerprint is at hand: passing the result to
// fingerprint() returns the same fingerprint. It is not a text to show or store.
QByteArray ProfileDrafts::basisKnownOnlyBy(const QByteArray& fingerprint)
{
    return notUtf8 + fingerprint;
}

bool ProfileDrafts::keep(const ProfileDraft& draft)
{
    // A locked keyring would only be asked to unlock by a prompt nobody is there to answer.
    if (m_secrets->state() != KeyringState::open) {
        return false;
    }
    return m_secrets->write(service(), draftAccount(draft.projectId, draft.profile),
                            encoded(draft));
}

// None covers a keyring that is not open, a missing draft and one that cannot be decoded; the
// caller cannot tell them apart.
std::optional<ProfileDraft> ProfileDrafts::find(const QUuid& projectId, const QString& profile)
{
    const SecretRead read = m_secrets->read(service(), draftAccount(projectId, profile));
    if (read.keyring != KeyringState::open || !read.secret) {
        return std::nullopt;
    }
    return decoded(*read.secret, projectId, profile);
}

std::optional<QList<ProfileDraft>> ProfileDrafts::all()
{
    const std::optional<QStringList> accounts = m_secrets->accounts(service());
    if (!accounts) {
        return std::nullopt;
    }
    QSet<QString> draftAccounts;
    for (const QString& account : *accounts) {
        if (profileOfAccount(account)) {
            draftAccounts.insert(account);
        }
    }
    // Returning here lets an empty answer from readMany() below mean a failed read, as at least
    // one account was asked for.
    if (draftAccounts.isEmpty()) {
        return QList<ProfileDraft>{};
    }
    const QHash<QString, QByteArray> secrets = m_secrets->readMany(service(), draftAccounts);
    if (secrets.isEmpty()) {
        return std::nullopt;
    }
    QStringList ordered(draftAccounts.cbegin(), draftAccounts.cend());
    // Ids have a fixed length, so sorting whole accounts orders by project id and then by name,
    // whatever order the set yields.
    std::sort(ordered.begin(), ordered.end());
    QList<ProfileDraft> drafts;
    for (const QString& account : std::as_const(ordered)) {
        const auto secret = secrets.constFind(account);
        // A draft that was listed but not read is left out, as is one that does not decode, so the
        // list can be shorter than the accounts found.
        if (secret == secrets.cend()) {
            continue;
        }
        // Only accounts that profileOfAccount() accepted entered the set, so there is a value to
        // dereference.
        const auto [id, profile] = *profileOfAccount(account);
        if (std::optional<ProfileDraft> draft = decoded(*secret, id, profile)) {
            drafts.append(std::move(*draft));
        }
    }
    return drafts;
}

bool ProfileDrafts::forget(const QUuid& projectId, const QString& profile)
{
    return m_secrets->remove(service(), draftAccount(projectId, profile));
}
