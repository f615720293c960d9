#include "ExportCommand.h"

#include "CommandArguments.h"
#include "CommandMessages.h"
#include "CommandOutput.h"
#include "CommandSession.h"
#include "CommandStart.h"
#include "CommandUsage.h"
#include "ControlEscapes.h"
#include "DotEnv.h"
#include "ExportFormat.h"
#include "ProfileStamps.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

class ExportCommandText
{
    Q_DECLARE_TR_FUNCTIONS(ExportCommand)
};

// Needs neither the keyring open nor the user's password: a shell hook asks for the path
// before it loads the profile, so that a load that fails is tried again once it changes.
int printStamp(const QString& profile)
{
    const std::unique_ptr<CommandSession> session = openProjectSession();
    if (!session) {
        return 1;
    }
    const Project project = *session->currentProject();
    if (!project.profiles.contains(profile)) {
        return fail(noProfileMessage(profile, project));
    }
    const std::optional<QString> stamp = ProfileStamps::ensure(project.id, profile);
    if (!stamp) {
        const int error = errno;
        return fail(
            ExportCommandText::tr("quorvel export: can't make the file that marks its changes: %1")
                .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    // Printed as the file system names it: the shell hook reads it back as a path.
    printText(QFile::encodeName(*stamp) + '\n');
    return 0;
}

} // namespace

QCoro::Task<int> exportCommand(QStringList words)
{
    const CommandArguments arguments(words, {{u"--stamp"_s}, {u"--format"_s}});
    const std::optional<QString> named = namedProfile("export", arguments);
    if (!named) {
        co_return 1;
    }
    const QString formatName = arguments.value(u"--format"_s).value_or(u"sh"_s);
    const std::optional<ExportFormat> format = exportFormatNamed(formatName);
    if (!format) {
        co_return usageFailure("export",
                               ExportCommandText::tr("no format %1; sh, fish, json or dotenv")
                                   .arg(quotedName(formatName)));
    }
    const QString profile = *named;
    if (arguments.has(u"--stamp"_s)) {
        co_return printStamp(profile);
    }

    const std::unique_ptr<CommandSession> session = openProfileSession(profile);
    if (!session) {
        co_return 1;
    }
    const std::optional<QString> text =
        co_await session->readAllowedText(profile, ExportCommandText::tr("export"));
    if (!text) {
        co_return 1;
    }

    const ExportedVariables exported = exportVariables(DotEnv::parse(*text), *format);
    for (const QString& warning : exported.warnings) {
        fail(warning);
    }
    // A failed write makes the command's status, as for every command's output.
    printText(exported.text);
    co_return 0;
}
