#include "ProfileFiles.h"

using namespace Qt::StringLiterals;

namespace {

// What editors leave beside the file they edit: vim's swap files (.swp, then .swo, .swn and
// down to .swa while older ones exist, .swx when it tests the folder) and backups ending in "~".
// Emacs' auto-save and lock files start with "#" and ".#", so they never look like profiles.
bool isEditorLeftover(const QString& fileName)
{
    if (fileName.endsWith(u'~'))
        return true;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QStringView extension = QStringView(fileName).mid(dot + 1);
    return extension.size() == 3 && extension.startsWith(u"sw") &&
           ((extension[2] >= u'a' && extension[2] <= u'p') || extension[2] == u'x');
}

} // namespace

std::optional<QString> ProfileFiles::profileName(const QString& fileName)
{
    if (fileName == u".env"_s)
        return QStringLiteral("default");
    if (!fileName.startsWith(u".env."_s) || fileName.startsWith(u".env.quorvel-"_s) ||
        isEditorLeftover(fileName))
        return std::nullopt;
    const QString rest = fileName.mid(5);
    if (rest.isEmpty() || rest == u"example"_s || rest == u"sample"_s || rest == u"template"_s ||
        rest == u"dist"_s)
        return std::nullopt;
    return rest;
}
