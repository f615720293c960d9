#include "ProjectList.h"

#include "PreferenceStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Read in this order; only the first is ever written.
constexpr const char16_t* identifiers[] = {ProjectList::applicationId, u"dev.merrowby.Quorvel",
                                           u"dev.merrowby.Kembrix"};

QJsonObject toJson(const Project& project)
{
    QJsonObject object{{QStringLiteral("id"), project.idText()},
                       {QStringLiteral("name"), project.name},
                       {QStringLiteral("path"), project.path},
                       {QStringLiteral("profiles"), QJsonArray::fromStringList(project.profiles)}};
    if (project.active)
        object.insert(QStringLiteral("active"), *project.active);
    if (project.protectedProfiles) {
        QStringList names = project.protectedProfiles->values();
        names.sort();
        object.insert(QStringLiteral("protected"), QJsonArray::fromStringList(names));
    }
    return object;
}

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

std::optional<Project> fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(u"id");
    const QJsonValue name = object.value(u"name");
    const QJsonValue path = object.value(u"path");
    const std::optional<QStringList> profiles = stringList(object.value(u"profiles"));
    if (!id.isString() || !name.isString() || !path.isString() || !profiles)
        return std::nullopt;

    Project project;
    // Canonical UUID text only: 36 characters, either case, no braces.
    const QString idText = id.toString();
    project.id = QUuid::fromString(idText);
    if (idText.size() != 36 || project.id.isNull())
        return std::nullopt;
    project.name = name.toString();
    project.path = path.toString();
    // A relative path ("" or ".") would contain whatever folder the reader stands in.
    if (!project.path.startsWith(u'/'))
        return std::nullopt;
    project.profiles = *profiles;

    const QJsonValue active = object.value(u"active");
    if (active.isString())
        project.active = active.toString();
    else if (!active.isUndefined() && !active.isNull())
        return std::nullopt;

    const QJsonValue protectedNames = object.value(u"protected");
    if (protectedNames.isArray()) {
        const std::optional<QStringList> names = stringList(protectedNames);
        if (!names)
            return std::nullopt;
        project.protectedProfiles = QSet<QString>(names->begin(), names->end());
    } else if (!protectedNames.isUndefined() && !protectedNames.isNull()) {
        return std::nullopt;
    }
    return project;
}

} // namespace

QByteArray ProjectList::encode(const QList<Project>& projects)
{
    QJsonArray array;
    for (const Project& project : projects)
        array.append(toJson(project));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<Project>> ProjectList::decode(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Project> projects;
    for (const QJsonValue& element : document.array()) {
        std::optional<Project> project = fromJson(element);
        if (!project)
            return std::nullopt;
        projects.append(std::move(*project));
    }
    return projects;
}

QList<Project> loadPersistedProjects(const PreferenceStore& preferences)
{
    for (const char16_t* identifier : identifiers) {
        const std::optional<QByteArray> data = preferences.value(
            QString::fromUtf16(identifier), QString::fromUtf16(ProjectList::preferenceKey));
        if (!data)
            continue;
        if (std::optional<QList<Project>> projects = ProjectList::decode(*data))
            return *projects;
    }
    return {};
}

void saveProjects(PreferenceStore& preferences, const QList<Project>& projects)
{
    preferences.setValue(QString::fromUtf16(ProjectList::applicationId),
                         QString::fromUtf16(ProjectList::preferenceKey),
                         ProjectList::encode(projects));
}
