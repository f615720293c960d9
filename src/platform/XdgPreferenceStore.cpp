#include "XdgPreferenceStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QString userConfigFolder()
{
    // $XDG_CONFIG_HOME counts only as an absolute path; otherwise ~/.config.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + u"/.config"_s;
}

// Identifiers and keys are fixed names of ours, but a name must never reach outside its folder.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

} // namespace

XdgPreferenceStore::XdgPreferenceStore(QString configFolder)
    : m_configFolder(configFolder.isEmpty() ? userConfigFolder() : std::move(configFolder))
{
}

QString XdgPreferenceStore::filePath(const QString& applicationId, const QString& key) const
{
    return m_configFolder + u'/' + applicationId + u'/' + key + u".json"_s;
}

std::optional<QByteArray> XdgPreferenceStore::value(const QString& applicationId,
                                                    const QString& key) const
{
    if (!isPlainName(applicationId) || !isPlainName(key))
        return std::nullopt;
    QFile file(filePath(applicationId, key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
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
