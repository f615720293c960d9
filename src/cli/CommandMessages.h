#pragma once

#include "KeyringState.h"
#include "ProfileStorage.h"
#include "Project.h"
#include "ProjectList.h"

#include <QString>
#include <optional>

// Lines that several commands print, with every name from outside escaped.

QString noProfileMessage(const QString& profile, const Project& project);
// The profile's stored bytes are not UTF-8: what the command refuses is said after it.
QString notTextMessage(const QString& profile);
// The line for a profile whose read found no text: not text, or no profile at all.
QString noTextMessage(const ProfileRead& read, const QString& profile, const Project& project);

// What keeps the keyring from being used, and where to read how to mend it.
QString keyringMessage(KeyringState state);

// Why no keyring at all can be reached in this session; none when one can. Asked before
// anything talks to the keyring, so that no library gets to print its own warnings.
std::optional<QString> keyringAbsenceMessage();

// A profile name as a sentence quotes it.
QString quotedName(const QString& name);
// “staging” of api
QString profileOfProject(const QString& profile, const Project& project);

// Why <folder>/.env can't be read as text, as the end of a sentence ("it is a named pipe");
// none when it reads, or when there is none. Said alike by every command that meets it.
std::optional<QString> envReadProblem(const QString& folder);
// Why no new <folder>/.env can be put in place: the folder is gone or may not be written; none
// when nothing is known to stand in the way.
std::optional<QString> envWriteProblem(const QString& folder);

// What is wrong with the stored project list, as the one line a command that reads it prints;
// none when it reads whole.
std::optional<QString> projectListReadProblem();
// Why a change was not saved, as the one line to print: the list could not be read whole and
// was left as it was, or writing it failed.
QString projectListWriteFailureMessage(const ProjectListWriteFailure& failure);
