#include "XdgPreferenceStore.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Identifiers and keys are fixed names of ours, but a name must never reach outside its folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

} // namespace

XdgPreferenceStore::XdgPreferenceStore(QString configFolder)
    : m_configFolder(configFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         : std::move(configFolder))
{}

QString XdgPreferenceStore::filePath(const QString& applicationId, const QString& key) const
{
    return m_configFolder + u'/' + applicationId + u'/' + key + u".json"_s;
}

std::optional<QByteArray> XdgPreferenceStore::value(const QString& applicationId,
                                                    const QString& key) const
{
    if (!isPlainName(applicationId) || !isPlainName(key))
        return std::nullopt;
    return RegularFile::read(filePath(applicationId, key));
}

bool XdgPreferenceStore::setValue(const QString& applicationId, const QString& key,
                                  const QByteArray& value)
{
    if (!isPlainName(applicationId) || !isPlainName(key))
        return false;
    const QString folder = m_configFolder + u'/' + applicationId;
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    QSaveFile file(filePath(applicationId, key));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value);
    return file.commit();
}
