#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// What moving a project's profile files to the trash did, file by file.
struct TrashedProfileFiles
{
    enum class Result
    {
        done,     // every file asked about is in one of the lists below
        gone,     // the project is no longer listed; nothing was moved
        listBusy, // another writer held the project list's turn; nothing was moved
    };
    Result result = Result::done;
    QStringList moved;
    // Not what the user was asked about any more (changed, replaced or gone); left where it is.
    QStringList changed;
    // The file name and why the trash did not take it; the file is where it was.
    QList<std::pair<QString, QString>> failed;
};
