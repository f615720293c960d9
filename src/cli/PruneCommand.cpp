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

using namespace Qt::StringLiterals;

namespace {

QString storedTexts(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" stored text"_s : u" stored texts"_s);
}

QString orphanLine(const OrphanText& orphan)
{
    return u"  "_s + quotedName(orphan.profile) + u" of the project "_s +
           uuidText(orphan.projectId);
}

const QString listUnreadable =
    u"The project list can't be read whole, and a text may belong to what can't be read; "_s
    u"nothing was deleted."_s;

int reportRemoval(const OrphanTexts::Removal& removal, SecretStore& secrets)
{
    using Result = OrphanTexts::Removal::Result;
    if (removal.removed > 0 || removal.result == Result::done) {
        printLine(u"Deleted "_s + storedTexts(removal.removed) + u"."_s);
    }
    if (removal.kept > 0) {
        printLine(storedTexts(removal.kept) + (removal.kept == 1 ? u" was"_s : u" were"_s) +
                  u" listed or gone by then, and stayed as they were."_s);
    }
    switch (removal.result) {
    case Result::done:
        return 0;
    case Result::listBusy:
        return fail(u"Another Quorvel process kept the project list busy; nothing was "_s
                    u"deleted."_s);
    case Result::listUnreadable:
        return fail(listUnreadable);
    case Result::keyringRefused:
        break;
    }
    const KeyringState state = secrets.state();
    return fail(state == KeyringState::open ? u"The keyring refused to delete a stored text."_s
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
    if (!orphans || orphans->isEmpty()) {
        return std::nullopt;
    }
    const qsizetype count = orphans->size();
    return storedTexts(count) + (count == 1 ? u" belongs"_s : u" belong"_s) +
           u" to no project; remove "_s + (count == 1 ? u"it"_s : u"them"_s) +
           u" with \u201Cquorvel prune\u201D."_s;
}

QCoro::Task<int> pruneCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--yes"_s}, {}});
    if (const std::optional<QString> misuse = arguments.misuse(0, 0, u"takes no name"_s)) {
        co_return usageFailure("prune", *misuse);
    }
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
    const std::optional<QList<Project>> projects = OrphanTexts::listedProjects(preferences);
    if (!projects) {
        co_return fail(listUnreadable);
    }
    const std::optional<QList<OrphanText>> orphans = OrphanTexts::find(secrets, *projects);
    if (!orphans) {
        co_return fail(keyringMessage(secrets.state()));
    }
    if (orphans->isEmpty()) {
        printLine(u"Every stored text belongs to a project; nothing to delete."_s);
        co_return 0;
    }

    printLine(storedTexts(orphans->size()) + u" that no project lists:"_s);
    for (const OrphanText& orphan : *orphans) {
        printLine(orphanLine(orphan));
    }
    if (!arguments.has(u"--yes"_s)) {
        const std::optional<bool> agreed = askOnTerminal(
            u"Delete "_s + (orphans->size() == 1 ? u"it"_s : u"them"_s) + u" from the keyring?"_s);
        if (!agreed) {
            co_return fail(u"quorvel prune: no terminal to ask on; add --yes to delete them "_s
                           u"without a question."_s);
        }
        if (!*agreed) {
            co_return fail(u"Nothing was deleted."_s);
        }
    }
    co_return reportRemoval(OrphanTexts::removeStillOrphaned(secrets, preferences, *orphans),
                            secrets);
}
