#pragma once

#include "ProfileFileOnDisk.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>

class Store;

// The panel's words for the profile files left beside a project, and its way of moving them to
// the desktop's trash.
namespace ProfileFilesTrash {

// How file names stand in a text: as the panel shows them, or as an accessible text reads
// them out.
enum class Names
{
    shown,
    spoken,
};

// "2 profile files still on disk", or ".env.production is still on disk" for one.
QString warningText(const QList<ProfileFileOnDisk>& files, Names names = Names::shown);
// The files by name, and why they matter.
QString warningToolTip(const QList<ProfileFileOnDisk>& files, Names names = Names::shown);

// Asks whether to move the files the project's warning names to the trash (an alert named
// "trashFilesAlert", buttons "trashButton" and "cancelButton"), then has the store move those
// that are still as they were named; what it could not move is told in an alert named
// "trashFailureAlert". Nothing is moved without the answer, and the store's copy of the
// files is the one asked about.
QCoro::Task<> askAndMove(Store* store, QUuid projectId);

} // namespace ProfileFilesTrash
