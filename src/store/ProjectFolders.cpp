/*
 * Turns a map of project ids to folder paths into compact JSON and back, and moves it in and out
 * of a PreferenceStore under one identifier and key. Both directions spell ids with uuidText, and
 * decode takes back what encode wrote as long as no id is null and the paths start with a slash.
 * load sends the stored bytes through decode and sets a copy aside when they are refused. save
 * checks nothing itself, so a caller must look at the replaceable flag from load first.
 */
#include "ProjectFolders.h"

#include "PreferenceStore.h"
#include "ProjectList.h"
#include "UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>

namespace ProjectFolders {

namespace {

QString applicationId()
{
    return QString::fromUtf16(ProjectList::applicationId);
}

QString key()
{
    return QString::fromUtf16(preferenceKey);
}

} // namespace

QByteArray encode(const Folders& folders)
{
    QJsonObject object;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        object.insert(uuidText(folder.key()), folder.value());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Folders> decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Folders folders;
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        // QUuid parses more than one spelling of an id. Only the spelling uuidText gives is
        // accepted, so two differently spelled members cannot stand for one id and overwrite each
        // other in the hash.
        const QUuid id = QUuid::fromString(member.key());
        // A relative path would name whatever folder the reader stands in.
        if (id.isNull() || uuidText(id) != member.key() || !member.value().isString() ||
            !member.value().toString().startsWith(u'/')) {
            return std::nullopt;
        }
        folders.insert(id, member.value().toString());
    }
    return folders;
}

Stored load(PreferenceStore& preferences)
{
    const std::optional<QByteArray> data = preferences.value(applicationId(), key());
    // With nothing stored, replaceable keeps its default of true and a first save may go ahead.
    if (!data) {
        return {};
    }
    if (std::optional<Folders> folders = decode(*data)) {
        return {std::move(*folders), true};
    }
    const bool copied =
        preferences.keepCopy(applicationId(), key(), QStringLiteral("unreadable")).has_value();
    return {{}, copied};
}

bool save(PreferenceStore& preferences, const Folders& folders)
{
    return preferences.setValue(applicationId(), key(), encode(folders));
}

QList<QUuid> idsAt(const Folders& folders, const QString& path)
{
    QList<QUuid> ids;
    for (auto folder = folders.cbegin(); folder != folders.cend(); ++folder) {
        if (folder.value() == path) {
            ids.append(folder.key());
        }
    }
    // QHash iterates in no fixed order; sorting makes the answer the same from run to run.
    std::sort(ids.begin(), ids.end(), [](const QUuid& left, const QUuid& right) {
        return uuidText(left) < uuidText(right);
    });
    return ids;
}

} // namespace ProjectFolders
