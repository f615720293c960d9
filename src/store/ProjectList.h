#pragma once

#include "Project.h"

#include <QByteArray>
#include <QList>
#include <optional>

class PreferenceStore;

// The project list as it is kept between runs: a compact JSON array under the key "projects"
// of the application identifier "com.quorvel.app"; two older identifiers are read as fallbacks.
namespace ProjectList {

inline constexpr char16_t applicationId[] = u"com.quorvel.app";
inline constexpr char16_t preferenceKey[] = u"projects";

QByteArray encode(const QList<Project>& projects);
// None when the data is not such an array or any element breaks its rules.
std::optional<QList<Project>> decode(const QByteArray& data);

} // namespace ProjectList

QList<Project> loadPersistedProjects(const PreferenceStore& preferences);
void saveProjects(PreferenceStore& preferences, const QList<Project>& projects);
