#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// A folder of mode 0700 that only this user can enter, made afresh under $XDG_RUNTIME_DIR, with
// one file of mode 0600 for an editor to change. The runtime folder lives in memory on most
// systems and is emptied at logout, so a text put there never reaches a disk or outlives the
// session. Removed, with whatever the editor left beside the file, when the object goes, unless
// it keeps a text that could not be saved.
class PrivateEditFolder
{
public:
    // None, with the line to print in `failure`, when the runtime folder is missing or not
    // private to this user, or the folder or the file could not be made.
    static std::unique_ptr<PrivateEditFolder> create(const QString& fileName,
                                                     const QByteArray& content, QString& failure);
    ~PrivateEditFolder();
    PrivateEditFolder(const PrivateEditFolder&) = delete;
    PrivateEditFolder& operator=(const PrivateEditFolder&) = delete;

    const QString& filePath() const { return m_filePath; }
    const QByteArray& folderPath() const { return m_folder; }

    // What the file holds now; none when it is gone or is no regular file that can be read.
    std::optional<QByteArray> readFile() const;

    // Leaves the folder in place when this goes, holding nothing but the file, rewritten with
    // these bytes at mode 0600 whatever the editor made of it, so that a text that could not be
    // saved is not lost. False when the file could not be written; the folder goes then.
    bool keep(const QByteArray& bytes);

    // A file that keep() left: in a folder of this kind directly under a private runtime folder.
    static bool isKeptFile(const QString& path);
    // Removes the folder of a kept file once its text is saved; nothing for any other file.
    static void removeKept(const QString& path);

    // Removes the folder with everything in it, the folders an editor made inside it too,
    // whatever their modes. Makes only async-signal-safe calls, so a signal handler may call it
    // too.
    static void removeFolder(const char* folder);

private:
    explicit PrivateEditFolder(QByteArray folder);

    QByteArray m_folder;
    QString m_filePath;
    bool m_kept = false;
};
