/*
 * Words the warnings and alerts about profile files that remain on disk beside a project, and runs
 * the exchange that moves them to the trash. Warnings and alerts share the same helpers, which
 * turn a list of files into names and the names into one part of a sentence. askAndMove takes the
 * project and its files from the store, awaits the answer to its question, and hands the store the
 * very list the question was built from. A second alert follows only when the move was less than
 * complete.
 */
#include "ProfileFilesTrash.h"

#include "ActionQuestions.h"
#include "Alert.h"
#include "DisplayName.h"
#include "Store.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(const ProfileFileOnDisk& file, ProfileFilesTrash::Names names)
{
    return names == ProfileFilesTrash::Names::shown ? DisplayName::oneLine(file.fileName)
                                                    : DisplayName::spoken(file.fileName);
}

// With onlyDiffering set, a file counts only when its text is Text::differs; a file in any other
// state is left out. The order of the files is kept.
QStringList namesOf(const QList<ProfileFileOnDisk>& files, bool onlyDiffering,
                    ProfileFilesTrash::Names shownAs = ProfileFilesTrash::Names::shown)
{
    QStringList names;
    for (const ProfileFileOnDisk& file : files) {
        if (!onlyDiffering || file.text == ProfileFileOnDisk::Text::differs) {
            names.append(nameOf(file, shownAs));
        }
    }
    return names;
}

// No names give an empty string, one name stands alone, and a, b, c become "a, b and c".
QString sentenceList(const QStringList& names)
{
    if (names.size() <= 1) {
        // value(0) covers the empty list too, where constLast() below would need at least one
        // entry.
        return names.value(0);
    }
    // Both parts go into a single arg call, so a file name that itself holds "%2" is not taken for
    // a placeholder.
    return QCoreApplication::translate("ProfileFilesTrash", "%1 and %2")
        .arg(names.mid(0, names.size() - 1).join(u", "_s), names.constLast());
}

// Needs at least one name: an empty list would take the plural form with nothing before "are".
// Both callers check for that first.
QString differingText(const QStringList& differing)
{
    return (differing.size() == 1
                ? QCoreApplication::translate("ProfileFilesTrash",
                                              "%1 is not the same as the stored text.")
                : QCoreApplication::translate("ProfileFilesTrash",
                                              "%1 are not the same as the stored text."))
        .arg(sentenceList(differing));
}

// What the alert says beyond its question: what goes, what stays, and which files are more
// than copies.
QString informativeText(const QList<ProfileFileOnDisk>& files)
{
    const bool one = files.size() == 1;
    QString text =
        (one ? QCoreApplication::translate("ProfileFilesTrash",
                                           "The keyring holds the profiles\u2019 texts. %1 "
                                           "goes to the Trash, from where a file "
                                           "manager can put it back; .env stays.")
             : QCoreApplication::translate("ProfileFilesTrash",
                                           "The keyring holds the profiles\u2019 texts. %1 go "
                                           "to the Trash, from where a file manager "
                                           "can put them back; .env stays."))
            .arg(sentenceList(namesOf(files, false)));
    const QStringList differing = namesOf(files, true);
    if (!differing.isEmpty()) {
        text += u"\n\n"_s + differingText(differing);
    }
    return text;
}

// The two results that stop the whole move are told on their own, before the lists of files are
// looked at. Otherwise each file left behind gets one line, the changed ones first and then the
// failed ones with their reasons.
QString failureText(const TrashedProfileFiles& trashed)
{
    if (trashed.result == TrashedProfileFiles::Result::gone) {
        return QCoreApplication::translate("ProfileFilesTrash",
                                           "The project is no longer listed; nothing was moved.");
    }
    if (trashed.result == TrashedProfileFiles::Result::listBusy) {
        return QCoreApplication::translate(
            "ProfileFilesTrash",
            "Another Quorvel process kept the project list busy; nothing was moved.");
    }
    QStringList lines;
    for (const QString& fileName : trashed.changed) {
        lines.append(
            QCoreApplication::translate("ProfileFilesTrash",
                                        "%1 changed since you were asked; it stays where it is.")
                .arg(DisplayName::oneLine(fileName)));
    }
    for (const auto& [fileName, reason] : trashed.failed) {
        lines.append(QCoreApplication::translate("ProfileFilesTrash", "%1: %2")
                         .arg(DisplayName::oneLine(fileName), DisplayName::oneLine(reason)));
    }
    return lines.join(u'\n');
}

// Made outside the coroutine: GCC cannot take a braced list of literals inside one.
QMessageBox* trashQuestion(const Project& project, const QList<ProfileFileOnDisk>& files)
{
    // A single file is asked about by name and several by their number, as in "Move 3 profile
    // files of ...". The names of several still reach the user through informativeText.
    const QString count = files.size() == 1
                              ? DisplayName::oneLine(files.constFirst().fileName)
                              : QCoreApplication::translate("ProfileFilesTrash", "%1 profile files")
                                    .arg(files.size());
    return Alert::make(
        u"trashFilesAlert"_s, QMessageBox::Question,
        QCoreApplication::translate("ProfileFilesTrash", "Move %1 of %2 to the Trash?")
            .arg(count, ActionQuestions::fittedName(project.name)),
        informativeText(files),
        {{QCoreApplication::translate("ProfileFilesTrash", "Move to Trash"),
          QMessageBox::AcceptRole, u"trashButton"_s},
         {QCoreApplication::translate("ProfileFilesTrash", "Cancel"), QMessageBox::RejectRole,
          u"cancelButton"_s}});
}

QMessageBox* failureAlert(const TrashedProfileFiles& trashed)
{
    return Alert::make(
        u"trashFailureAlert"_s, QMessageBox::Warning,
        QCoreApplication::translate("ProfileFilesTrash", "Couldn't move every file to the Trash"),
        failureText(trashed),
        {{QCoreApplication::translate("ProfileFilesTrash", "OK"), QMessageBox::AcceptRole,
          u"okButton"_s}});
}

} // namespace

namespace ProfileFilesTrash {

// Names matters only for a single file, since several are told by number alone. Callers check for
// an empty list first, which would otherwise read as 0 files.
QString warningText(const QList<ProfileFileOnDisk>& files, Names names)
{
    if (files.size() == 1) {
        return QCoreApplication::translate("ProfileFilesTrash", "%1 is still on disk")
            .arg(nameOf(files.constFirst(), names));
    }
    return QCoreApplication::translate("ProfileFilesTrash", "%1 profile files still on disk")
        .arg(files.size());
}

// Returns bare text: ProjectRow wraps the shown form in plainToolTip and uses the spoken form as
// the accessible description.
QString warningToolTip(const QList<ProfileFileOnDisk>& files, Names names)
{
    QString text = QCoreApplication::translate("ProfileFilesTrash",
                                               "Their texts are in the keyring, but anyone who "
                                               "can read the folder can read these files: %1.")
                       .arg(sentenceList(namesOf(files, false, names)));
    const QStringList differing = namesOf(files, true, names);
    if (!differing.isEmpty()) {
        text += u' ' + differingText(differing);
    }
    return text;
}

// The id is taken by value so that it lives in the coroutine's frame after the caller has
// returned. The store is used again after the answer, so it has to outlive the open alert.
QCoro::Task<> askAndMove(Store* store, QUuid projectId)
{
    // Both are local copies, so the question and the move work from the same list even if the
    // store's warnings change while the alert is open.
    const std::optional<Project> project = store->project(projectId);
    const QList<ProfileFileOnDisk> files = store->warnings().value(projectId).filesOnDisk;
    if (!project || files.isEmpty()) {
        co_return;
    }
    const QString choice = co_await Alert::answer(trashQuestion(*project, files));
    // Whatever answer is not the trash button counts as a no.
    if (choice != u"trashButton") {
        co_return;
    }
    // The store moves only what is still as the question named it.
    const TrashedProfileFiles trashed = store->trashProfileFiles(projectId, files);
    // A result of done can still come with files that changed or failed, so all three are checked
    // before ending without a word.
    if (trashed.result == TrashedProfileFiles::Result::done && trashed.changed.isEmpty() &&
        trashed.failed.isEmpty()) {
        co_return;
    }
    co_await Alert::answer(failureAlert(trashed));
}

} // namespace ProfileFilesTrash
