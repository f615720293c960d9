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

using namespace Qt::StringLiterals;

namespace {

int printDisagreements(const QString& text)
{
    const QList<Disagreement> disagreements = DotEnv::Disagreements::of(text);
    // All lines in one write: a large text has a line for most of its lines, and a write each
    // would cost more than finding them.
    QString lines;
    for (const Disagreement& disagreement : disagreements) {
        // Only names are shown as keys, and a name holds no control character to escape.
        lines += DotEnv::Disagreements::lineText(disagreement) + u": "_s +
                 DotEnv::Disagreements::keyText(disagreement) + u": "_s +
                 DotEnv::Disagreements::readerNames(disagreement.readers) + u" ("_s +
                 DotEnv::Disagreements::causeText(disagreement) + u")\n"_s;
    }
    if (!lines.isEmpty()) {
        printText(lines.toUtf8());
    }
    return disagreements.isEmpty() ? 0 : 3;
}

int lintEnv()
{
    const std::optional<Project> project = currentProject();
    if (!project) {
        return fail(notInsideProjectMessage());
    }
    const std::optional<QString> text = EnvFile::readText(EnvFile::envPath(project->path));
    if (!text) {
        return fail(escapeControls(project->name) +
                    u"/.env is missing or can't be read as text."_s);
    }
    return printDisagreements(*text);
}

QCoro::Task<int> lintProfile(QString profile)
{
    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    const std::optional<QString> text = co_await session->readAllowedText(profile, u"check"_s);
    co_return text ? printDisagreements(*text) : 1;
}

} // namespace

QCoro::Task<int> lintCommand(QStringList words)
{
    const CommandArguments arguments(words, {});
    if (const std::optional<QString> misuse =
            arguments.misuse(0, 1, u"takes one profile at most"_s)) {
        co_return usageFailure("lint", *misuse);
    }
    if (arguments.positional().isEmpty()) {
        co_return lintEnv();
    }
    co_return co_await lintProfile(arguments.positional().constFirst());
}
