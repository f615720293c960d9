#include "ProjectList.h"

#include "PreferenceStore.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <string_view>

namespace {

// Read in this order; only the first is ever written.
constexpr const char16_t* identifiers[] = {ProjectList::applicationId, u"dev.merrowby.Quorvel",
                                           u"dev.merrowby.Kembrix"};

constexpr const char16_t* knownMembers[] = {u"id",     u"name",      u"path",       u"profiles",
                                            u"active", u"protected", u"unprotected"};

QJsonArray sortedNames(const QSet<QString>& names)
{
    QStringList sorted = names.values();
    sorted.sort();
    return QJsonArray::fromStringList(sorted);
}

QJsonObject toJson(const Project& project, QJsonObject object)
{
    object.insert(QStringLiteral("id"), project.idText());
    object.insert(QStringLiteral("name"), project.name);
    object.insert(QStringLiteral("path"), project.path);
    object.insert(QStringLiteral("profiles"), QJsonArray::fromStringList(project.profiles));
    if (project.active) {
        object.insert(QStringLiteral("active"), *project.active);
    }
    // Without choices the member is left out, and a reader of any version applies the rule.
    // With them, "protected" lists every name protected now, since older readers take it as
    // the whole set and protect nothing else; "unprotected" is how later readers tell a name
    // the user turned off from one these older readers left out.
    if (project.hasProtectionChoices()) {
        object.insert(QStringLiteral("protected"), sortedNames(project.effectiveProtected()));
        if (!project.unprotectedProfiles.isEmpty()) {
            object.insert(QStringLiteral("unprotected"), sortedNames(project.unprotectedProfiles));
        }
    }
    return object;
}

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList result;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString()) {
            return std::nullopt;
        }
        result.append(element.toString());
    }
    return result;
}

// An array of names, or absent or null for none; none when it is something else.
std::optional<QSet<QString>> optionalNames(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull()) {
        return QSet<QString>();
    }
    const std::optional<QStringList> names = stringList(value);
    if (!names) {
        return std::nullopt;
    }
    return QSet<QString>(names->begin(), names->end());
}

std::optional<Project> fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(u"id");
    const QJsonValue name = object.value(u"name");
    const QJsonValue path = object.value(u"path");
    const std::optional<QStringList> profiles = stringList(object.value(u"profiles"));
    if (!id.isString() || !name.isString() || !path.isString() || !profiles) {
        return std::nullopt;
    }

    Project project;
    // Canonical UUID text only: 36 characters, either case, no braces.
    const QString idText = id.toString();
    project.id = QUuid::fromString(idText);
    if (idText.size() != 36 || project.id.isNull()) {
        return std::nullopt;
    }
    project.name = name.toString();
    project.path = path.toString();
    // A relative path ("" or ".") would contain whatever folder the reader stands in.
    if (!project.path.startsWith(u'/')) {
        return std::nullopt;
    }
    project.profiles = *profiles;

    const QJsonValue active = object.value(u"active");
    if (active.isString()) {
        project.active = active.toString();
    } else if (!active.isUndefined() && !active.isNull()) {
        return std::nullopt;
    }

    const std::optional<QSet<QString>> protectedNames = optionalNames(object.value(u"protected"));
    const std::optional<QSet<QString>> unprotectedNames =
        optionalNames(object.value(u"unprotected"));
    if (!protectedNames || !unprotectedNames) {
        return std::nullopt;
    }
    project.takeInProtection(*protectedNames, *unprotectedNames);
    return project;
}

QJsonObject unknownMembersOf(QJsonObject object)
{
    for (const char16_t* known : knownMembers) {
        object.remove(QString::fromUtf16(known));
    }
    return object;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

// The elements of a top-level JSON array as raw text, cut where a comma or the closing bracket
// stands outside every string and nested value, so that each can be decoded on its own.
struct SplitArray
{
    bool isArray = false;
    // Closed by its bracket with nothing but blanks after it.
    bool isComplete = false;
    // Closed by its bracket, whatever follows.
    bool isClosed = false;
    // Trimmed; empty where two separators meet.
    QList<QByteArrayView> elements;
};

SplitArray splitArray(QByteArrayView data)
{
    SplitArray result;
    data = trimmed(data);
    if (data.isEmpty() || data.front() != '[') {
        return result;
    }
    result.isArray = true;
    qsizetype start = 1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 1; i < data.size(); ++i) {
        const char c = data[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (depth > 0 && (c == '}' || c == ']')) {
            --depth;
        } else if (depth == 0 && (c == ',' || c == ']')) {
            result.elements.append(trimmed(data.sliced(start, i - start)));
            if (c == ']') {
                result.isClosed = true;
                result.isComplete = i == data.size() - 1;
                return result;
            }
            start = i + 1;
        }
    }
    // Cut off before the closing bracket: what follows the last comma may still be whole.
    result.elements.append(trimmed(data.sliced(start)));
    return result;
}

std::optional<QJsonObject> objectOf(QByteArrayView element)
{
    // Wrapped, so that any JSON value parses; only an object is an entry.
    QByteArray wrapped;
    wrapped.reserve(element.size() + 2);
    wrapped.append('[').append(element).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1 ||
        !document.array().first().isObject()) {
        return std::nullopt;
    }
    return document.array().first().toObject();
}

} // namespace

QByteArray ProjectList::encode(const QList<Project>& projects, const UnknownMembers& unknownMembers)
{
    QJsonArray array;
    for (const Project& project : projects) {
        array.append(toJson(project, unknownMembers.value(project.id)));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

PersistedProjects ProjectList::decode(const QByteArray& data)
{
    PersistedProjects result;
    const SplitArray array = splitArray(data);
    if (!array.isArray) {
        result.damage = ProjectListDamage{true, 0, {}};
        return result;
    }
    ProjectListDamage damage;
    bool whole = array.isComplete;
    // "[]" splits into one empty element, and holds no entry.
    const bool isEmptyArray = array.elements.size() == 1 && array.elements.first().isEmpty();
    for (QByteArrayView element : array.elements) {
        if (element.isEmpty()) {
            whole = whole && isEmptyArray;
            continue;
        }
        const std::optional<QJsonObject> object = objectOf(element);
        std::optional<Project> project = object ? fromJson(*object) : std::nullopt;
        if (!project) {
            ++damage.skippedEntries;
            whole = false;
            continue;
        }
        const QJsonObject unknown = unknownMembersOf(*object);
        if (!unknown.isEmpty() && !result.unknownMembers.contains(project->id)) {
            result.unknownMembers.insert(project->id, unknown);
        }
        result.projects.append(std::move(*project));
    }
    damage.isCutOff = !array.isClosed;
    if (!whole) {
        result.damage = damage;
    }
    return result;
}

std::optional<QString> ProjectList::keepUnreadableCopy(PreferenceStore& preferences)
{
    return preferences.keepCopy(QString::fromUtf16(applicationId),
                                QString::fromUtf16(preferenceKey), QStringLiteral("unreadable"));
}

std::unique_ptr<PreferenceLock> ProjectList::lock(PreferenceStore& preferences)
{
    return preferences.lock(QString::fromUtf16(applicationId), QString::fromUtf16(preferenceKey));
}

PersistedProjects loadPersistedProjects(const PreferenceStore& preferences)
{
    std::optional<ProjectListDamage> ownDamage;
    for (const char16_t* identifier : identifiers) {
        const std::optional<QByteArray> data = preferences.value(
            QString::fromUtf16(identifier), QString::fromUtf16(ProjectList::preferenceKey));
        if (!data) {
            continue;
        }
        PersistedProjects read = ProjectList::decode(*data);
        if (std::u16string_view(identifier) == ProjectList::applicationId) {
            ownDamage = read.damage;
        }
        // A readable empty list counts; a value with nothing readable in it makes way.
        if (!read.projects.isEmpty() || !read.damage) {
            read.damage = ownDamage;
            return read;
        }
    }
    return PersistedProjects{{}, {}, ownDamage};
}

std::optional<PersistedProjects> loadOwnProjects(const PreferenceStore& preferences)
{
    const std::optional<QByteArray> data =
        preferences.value(QString::fromUtf16(ProjectList::applicationId),
                          QString::fromUtf16(ProjectList::preferenceKey));
    if (!data) {
        return std::nullopt;
    }
    return ProjectList::decode(*data);
}

// Replaces the whole value, so entries that decode skipped are not carried over. It calls neither
// lock() nor keepUnreadableCopy(); a copy of the old bytes has to be made before this call.
bool saveProjects(PreferenceStore& preferences, const QList<Project>& projects,
                  const ProjectList::UnknownMembers& unknownMembers)
{
    return preferences.setValue(QString::fromUtf16(ProjectList::applicationId),
                                QString::fromUtf16(ProjectList::preferenceKey),
                                ProjectList::encode(projects, unknownMembers));
}
