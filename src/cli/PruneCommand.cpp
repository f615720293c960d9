/*
 * Deletes keyring texts that the stored project list doesn't account for, and words the hint that
 * they exist. pruneCommand checks its arguments, the keyring and the list, prints what
 * OrphanTexts::find returned, asks unless --yes was typed, and passes those same orphans to
 * OrphanTexts::removeStillOrphaned; reportRemoval turns the result into output and an exit status.
 * orphanTextsLine makes the same search but deletes nothing, and returns no line where the command
 * would fail aloud.
 */
#include "PruneCommand.h"

#include "CommandArguments.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandUsage.h"
#include "DesktopModuleLoader.h"
#include "DesktopServices.h"
#include "OrphanTexts.h"
#include "TerminalQuestion.h"
#include "UuidText.h"
#include "XdgPreferenceStore.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Gives the free functions here a tr() with the translation context PruneCommand; translations are
// looked up under that name.
class PruneCommandText
{
    Q_DECLARE_TR_FUNCTIONS(PruneCommand)
};

// A fragment for longer sentences: 1 gives "1 stored text", 0 and 3 give "0 stored texts" and "3
// stored texts". Callers pick their verb by the same test for 1.
QString storedTexts(qsizetype count)
{
    return count == 1 ? PruneCommandText::tr("%1 stored text").arg(count)
                      : PruneCommandText::tr("%1 stored texts").arg(count);
}

QString orphanLine(const OrphanText& orphan)
{
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls, a profile name containing "%2" would be filled in as well.
    return PruneCommandText::tr("  %1 of the project %2")
        .arg(quotedName(orphan.profile), uuidText(orphan.projectId));
}

QString listUnreadable()
{
    return PruneCommandText::tr(
        "The project list can't be read whole, and a text may belong to what can't be "
        "read; nothing was deleted.");
}

// Prints the counts before it looks at the result, because a removal can stop partway. With 2
// removed, 1 kept and keyringRefused, it prints both counts and then still returns the failure.
int reportRemoval(const OrphanTexts::Removal& removal, SecretStore& secrets)
{
    using Result = OrphanTexts::Removal::Result;
    // A finished removal that deleted nothing still says "Deleted 0 stored texts."; a failed one
    // with no deletions leaves the line out, and the failure message speaks alone.
    if (removal.removed > 0 || removal.result == Result::done) {
        printLine(PruneCommandText::tr("Deleted %1.").arg(storedTexts(removal.removed)));
    }
    if (removal.kept > 0) {
        const QString kept = storedTexts(removal.kept);
        printLine(
            removal.kept == 1
                ? PruneCommandText::tr("%1 was listed or gone by then, and stayed as they were.")
                      .arg(kept)
                : PruneCommandText::tr("%1 were listed or gone by then, and stayed as they were.")
                      .arg(kept));
    }
    switch (removal.result) {
    case Result::done:
        return 0;
    case Result::listBusy:
        return fail(
            PruneCommandText::tr("Another Quorvel process kept the project list busy; nothing was "
                                 "deleted."));
    case Result::listUnreadable:
        return fail(listUnreadable());
    case Result::keyringRefused:
        break;
    }
    // Only keyringRefused gets here. The state is read after the failed deletion, so a keyring
    // that is no longer open is named as the cause, and the general refusal is kept for one that
    // still is.
    const KeyringState state = secrets.state();
    return fail(state == KeyringState::open
                    ? PruneCommandText::tr("The keyring refused to delete a stored text.")
                    : keyringMessage(state));
}

} // namespace

std::optional<QString> orphanTextsLine(SecretStore& secrets, const PreferenceStore& preferences)
{
    const std::optional<QList<Project>> projects = OrphanTexts::listedProjects(preferences);
    if (!projects) {
        return std::nullopt;
    }
    const std::optional<QList<OrphanText>> orphans = OrphanTexts::find(secrets, *projects);
    // A failed search and an empty one both give no line, since this is only a hint.
    if (!orphans || orphans->isEmpty()) {
        return std::nullopt;
    }
    const qsizetype count = orphans->size();
    const QString texts = storedTexts(count);
    return count == 1 ? PruneCommandText::tr(
                            "%1 belongs to no project; remove it with \u201Cquorvel prune\u201D.")
                            .arg(texts)
                      : PruneCommandText::tr(
                            "%1 belong to no project; remove them with \u201Cquorvel prune\u201D.")
                            .arg(texts);
}

QCoro::Task<int> pruneCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 0, PruneCommandText::tr("takes no name"))) {
        co_return usageFailure("prune", *misuse);
    }
    // Asked before the secret store is created, so an absent keyring ends the command with its own
    // message.
    if (const std::optional<QString> absent = keyringAbsenceMessage()) {
        co_return fail(*absent);
    }

    XdgPreferenceStore preferences;
    const std::unique_ptr<SecretStore> secretStore = desktopServices().secretStore();
    SecretStore& secrets = *secretStore;
    // A locked keyring may hide items: nothing is deleted from what only part of it shows.
    const KeyringState keyring = secrets.state();
    if (keyring != KeyringState::open) {
        co_return fail(keyringMessage(keyring));
    }
    // An unreadable list must stop the command here: taken as an empty one, it would make the
    // texts of existing projects look like orphans.
    const std::optional<QList<Project>> projects = OrphanTexts::listedProjects(preferences);
    if (!projects) {
        co_return fail(listUnreadable());
    }
    const std::optional<QList<OrphanText>> orphans = OrphanTexts::find(secrets, *projects);
    // No value means the search failed, an empty list that it found nothing; only the second may
    // exit with 0.
    if (!orphans) {
        co_return fail(keyringMessage(secrets.state()));
    }
    if (orphans->isEmpty()) {
        printLine(
            PruneCommandText::tr("Every stored text belongs to a project; nothing to delete."));
        co_return 0;
    }

    // Printed with --yes too, so the output names what is about to be deleted even when no
    // question follows.
    printLine(PruneCommandText::tr("%1 that no project lists:").arg(storedTexts(orphans->size())));
    for (const OrphanText& orphan : *orphans) {
        printLine(orphanLine(orphan));
    }
    if (!arguments.has(u"--yes"_s)) {
        const std::optional<bool> agreed = askOnTerminal(
            orphans->size() == 1 ? PruneCommandText::tr("Delete it from the keyring?")
                                 : PruneCommandText::tr("Delete them from the keyring?"));
        // No value means there was no terminal to ask on, false that the user declined. Both end
        // in fail with nothing deleted, so a script without --yes can't take either for success.
        if (!agreed) {
            co_return fail(
                PruneCommandText::tr("quorvel prune: no terminal to ask on; add --yes to delete "
                                     "them without a question."));
        }
        if (!*agreed) {
            co_return fail(PruneCommandText::tr("Nothing was deleted."));
        }
    }
    // The list may have changed while the question stood open. The call therefore gets the
    // preferences, not the projects read earlier, and texts that were listed or gone by then come
    // back counted as kept.
    co_return reportRemoval(OrphanTexts::removeStillOrphaned(secrets, preferences, *orphans),
                            secrets);
}
