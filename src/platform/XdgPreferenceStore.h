#pragma once

#include "FileWatcher.h"
#include "PreferenceStore.h"

#include <memory>

// Preferences as files: the value of key K under application identifier I is the file
// <config>/I/K.json holding the value's bytes, where <config> is $XDG_CONFIG_HOME (by default
// ~/.config). Written atomically; the folder is private to the user (0700), the file 0600.
class XdgPreferenceStore : public PreferenceStore
{
public:
    // An empty folder means the user's configuration folder.
    explicit XdgPreferenceStore(QString configFolder = {});

    std::optional<QByteArray> value(const QString& applicationId,
                                    const QString& key) const override;
    bool setValue(const QString& applicationId, const QString& key,
                  const QByteArray& value) override;
    // <config>/I/K.json.<label>-<yyyy-MM-dd-HHmmss>, with "-2", "-3" … after a name taken.
    std::optional<QString> keepCopy(const QString& applicationId, const QString& key,
                                    const QString& label) override;
    // An advisory lock (flock) on <config>/I/K.json.lock, shared by every process of the user.
    // Waits a few seconds at most: a writer holds it only to read, merge and write.
    std::unique_ptr<PreferenceLock> lock(const QString& applicationId, const QString& key) override;

    // Reports every change of the value's file, by any process: the folder is watched, since a
    // write replaces the file, and it is followed while it does not exist yet.
    std::unique_ptr<FileWatcher> valueWatcher(const QString& applicationId,
                                              const QString& key) const;

private:
    QString filePath(const QString& applicationId, const QString& key) const;

    QString m_configFolder;
};
