#include "ProfileFilesTrash.h"

#include "ActionQuestions.h"
#include "Alert.h"
#include "DisplayName.h"
#include "Store.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString nameOf(const ProfileFileOnDisk& file, ProfileFilesTrash::Names names)
{
    return names == ProfileFilesTrash::Names::shown ? DisplayName::oneLine(file.fileName)
                                                    : DisplayName::spoken(file.fileName);
}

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

QString sentenceList(const QStringList& names)
{
    if (names.size() <= 1) {
        return names.value(0);
    }
    return names.mid(0, names.size() - 1).join(u", "_s) + u" and "_s + names.constLast();
}

// What the alert says beyond its question: what goes, what stays, and which files are more
// than copies.
QString informativeText(const QList<ProfileFileOnDisk>& files)
{
    const bool one = files.size() == 1;
    QString text = u"The keyring holds the profiles\u2019 texts. "_s +
                   sentenceList(namesOf(files, false)) + (one ? u" goes"_s : u" go"_s) +
                   u" to the Trash, from where a file manager can put "_s +
                   (one ? u"it"_s : u"them"_s) + u" back; .env stays."_s;
    const QStringList differing = namesOf(files, true);
    if (!differing.isEmpty()) {
        text += u"\n\n"_s + sentenceList(differing) +
                (differing.size() == 1 ? u" is"_s : u" are"_s) +
                u" not the same as the stored text."_s;
    }
    return text;
}

QString failureText(const TrashedProfileFiles& trashed)
{
    if (trashed.result == TrashedProfileFiles::Result::gone) {
        return u"The project is no longer listed; nothing was moved."_s;
    }
    if (trashed.result == TrashedProfileFiles::Result::listBusy) {
        return u"Another Quorvel process kept the project list busy; nothing was moved."_s;
    }
    QStringList lines;
    for (const QString& fileName : trashed.changed) {
        lines.append(DisplayName::oneLine(fileName) +
                     u" changed since you were asked; it stays where it is."_s);
    }
    for (const auto& [fileName, reason] : trashed.failed) {
        lines.append(DisplayName::oneLine(fileName) + u": "_s + DisplayName::oneLine(reason));
    }
    return lines.join(u'\n');
}

// Made outside the coroutine: GCC cannot take a braced list of literals inside one.
QMessageBox* trashQuestion(const Project& project, const QList<ProfileFileOnDisk>& files)
{
    const QString count = files.size() == 1 ? DisplayName::oneLine(files.constFirst().fileName)
                                            : QString::number(files.size()) + u" profile files"_s;
    return Alert::make(u"trashFilesAlert"_s, QMessageBox::Question,
                       u"Move "_s + count + u" of "_s + ActionQuestions::fittedName(project.name) +
                           u" to the Trash?"_s,
                       informativeText(files),
                       {{u"Move to Trash"_s, QMessageBox::AcceptRole, u"trashButton"_s},
                        {u"Cancel"_s, QMessageBox::RejectRole, u"cancelButton"_s}});
}

QMessageBox* failureAlert(const TrashedProfileFiles& trashed)
{
    return Alert::make(u"trashFailureAlert"_s, QMessageBox::Warning,
                       u"Couldn't move every file to the Trash"_s, failureText(trashed),
                       {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}});
}

} // namespace

namespace ProfileFilesTrash {

QString warningText(const QList<ProfileFileOnDisk>& files, Names names)
{
    if (files.size() == 1) {
        return nameOf(files.constFirst(), names) + u" is still on disk"_s;
    }
    return QString::number(files.size()) + u" profile files still on disk"_s;
}

QString warningToolTip(const QList<ProfileFileOnDisk>& files, Names names)
{
    QString text = u"Their texts are in the keyring, but anyone who can read the folder can read "
                   u"these files: "_s +
                   sentenceList(namesOf(files, false, names)) + u'.';
    const QStringList differing = namesOf(files, true, names);
    if (!differing.isEmpty()) {
        text += u' ' + sentenceList(differing) + (differing.size() == 1 ? u" is"_s : u" are"_s) +
                u" not the same as the stored text."_s;
    }
    return text;
}

QCoro::Task<> askAndMove(Store* store, QUuid projectId)
{
    const std::optional<Project> project = store->project(projectId);
    const QList<ProfileFileOnDisk> files = store->warnings().value(projectId).filesOnDisk;
    if (!project || files.isEmpty()) {
        co_return;
    }
    const QString choice = co_await Alert::answer(trashQuestion(*project, files));
    if (choice != u"trashButton") {
        co_return;
    }
    // The store moves only what is still as the question named it.
    const TrashedProfileFiles trashed = store->trashProfileFiles(projectId, files);
    if (trashed.result == TrashedProfileFiles::Result::done && trashed.changed.isEmpty() &&
        trashed.failed.isEmpty()) {
        co_return;
    }
    co_await Alert::answer(failureAlert(trashed));
}

} // namespace ProfileFilesTrash
