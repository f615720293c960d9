/*
 * Reports where programs disagree on how to read a text of variables, taken either from the
 * current project's .env or from a profile. lintCommand checks the words and picks the source;
 * lintEnv and lintProfile each fetch the text and hand it to printDisagreements, whose result
 * becomes the exit status.
 */
#include "LintCommand.h"

#include "CommandArguments.h"
#include "CommandOutput.h"
#include "CommandSession.h"
#include "CommandStart.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "Disagreements.h"
#include "EnvFile.h"
#include "ProjectLookup.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

class LintCommandText
{
    Q_DECLARE_TR_FUNCTIONS(LintCommand)
};

int printDisagreements(const QString& text)
{
    const QList<Disagreement> disagreements = DotEnv::Disagreements::of(text);
    // All lines in one write: a large text has a line for most of its lines, and a write each
    // would cost more than finding them.
    QString lines;
    // Translated once, before the loop, and filled by a single arg() call, so a percent sign in
    // one part can't be taken for a place to fill.
    const QString lineForm = LintCommandText::tr("%1: %2: %3 (%4)\n");
    for (const Disagreement& disagreement : disagreements) {
        // Only names are shown as keys, and a name holds no control character to escape.
        lines += lineForm.arg(DotEnv::Disagreements::lineText(disagreement),
                              DotEnv::Disagreements::keyText(disagreement),
                              DotEnv::Disagreements::readerNames(disagreement.readers),
                              DotEnv::Disagreements::causeText(disagreement));
    }
    if (!lines.isEmpty()) {
        printText(lines.toUtf8());
    }
    // 3 sets found disagreements apart from the 1 of a profile that couldn't be read, so a script
    // can tell them apart.
    return disagreements.isEmpty() ? 0 : 3;
}

// Opens no command session, unlike lintProfile: the text comes straight from the project's folder.
int lintEnv()
{
    const std::optional<Project> project = currentProject();
    if (!project) {
        return fail(notInsideProjectMessage());
    }
    const std::optional<QString> text = EnvFile::readText(EnvFile::envPath(project->path));
    if (!text) {
        return fail(LintCommandText::tr("%1/.env is missing or can't be read as text.")
                        .arg(escapeControls(project->name)));
    }
    return printDisagreements(*text);
}

// The name is taken by value because a coroutine keeps its own copy across co_await, where a
// reference could outlive the caller's string.
QCoro::Task<int> lintProfile(QString profile)
{
    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    const std::optional<QString> text =
        co_await session->readAllowedText(profile, LintCommandText::tr("check"));
    co_return text ? printDisagreements(*text) : 1;
}

} // namespace

QCoro::Task<int> lintCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 1, LintCommandText::tr("takes one profile at most"))) {
        co_return usageFailure("lint", *misuse);
    }
    // Has to come before constFirst() below, which needs a list that isn't empty.
    if (arguments.positional().isEmpty()) {
        co_return lintEnv();
    }
    co_return co_await lintProfile(arguments.positional().constFirst());
}
