#include "ExportCommand.h"

#include "CommandArguments.h"
#include "CommandLine.h"
#include "CommandMessages.h"
#include "CommandSession.h"
#include "CommandTable.h"
#include "ControlEscapes.h"
#include "DotEnv.h"
#include "ExportFormat.h"


using namespace Qt::StringLiterals;

QCoro::Task<int> exportCommand(QStringList words)
{
    const CommandArguments arguments(words, {{}, {u"--format"_s}});
    if (const std::optional<QString> misuse = arguments.misuse(1, 1, u"needs one profile"_s))
        co_return usageFailure("export", *misuse);
    const QString formatName = arguments.value(u"--format"_s).value_or(u"sh"_s);
    const std::optional<ExportFormat> format = exportFormatNamed(formatName);
    if (!format)
        co_return usageFailure("export", u"no format "_s + quotedName(formatName) +
                                             u"; sh, fish, json or dotenv"_s);
    const QString profile = arguments.positional().constFirst();

    QString failure;
    const std::unique_ptr<CommandSession> session = CommandSession::forProfile(profile, failure);
    if (!session)
        co_return fail(failure);
    const std::optional<QString> text = co_await session->readAllowedText(profile, u"export"_s);
    if (!text)
        co_return 1;

    const ExportedVariables exported = exportVariables(DotEnv::parse(*text), *format);
    for (const QString& warning : exported.warnings)
        fail(warning);
    // A failed write makes the command's status, as for every command's output.
    printText(exported.text);
    co_return 0;
}
