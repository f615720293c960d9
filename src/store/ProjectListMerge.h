#pragma once

#include "ProjectList.h"

// Two processes rewrite the same stored list: the application, and terminal commands that each
// make one change. A writer reads the list again just before it writes, and merges per project
// id what it changed since it last read or wrote the list (its basis) into what is stored now:
//
// - Nothing changed there: this writer's list as it is.
// - A project added here is kept; one added there is kept; one removed here is removed.
// - One removed there stays removed, whatever was changed here: the other writer deleted its
//   profile texts from the keyring. Unless the stored list could not be read whole: then its
//   absence may be the damage, and the project is kept as it is here.
// - The name, the path and the active profile: the value here when it was changed here, else
//   the stored one; when both changed one, this writer's value wins.
// - The profiles: the stored list with the names removed here taken out and the names added here
//   put in, each after the name it follows here (first when it comes first here, last when that
//   name is gone); the stored order is kept. A rename is a removal and an addition.
// - The protected profiles: the stored set when only it changed, this writer's when only it
//   changed; when both changed, the stored effective set with this writer's additions and
//   removals applied.
// - An active profile that the merge leaves out (one side deleted or renamed it) is active no
//   longer: .env then holds what no profile names, which is shown as unsaved edits.
// - Members this program does not know come from the stored entry, or from this writer's entry
//   for a project the stored list lacks.
// - Order: the stored projects as stored, then those added (or kept) here in this writer's
//   order.
namespace ProjectListMerge {

// The result is never marked as damaged.
PersistedProjects merged(const PersistedProjects& basis, const PersistedProjects& mine,
                         const PersistedProjects& stored);

} // namespace ProjectListMerge
