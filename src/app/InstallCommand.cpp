/*
 * Builds the shell command and copies it for the running executable.
 */
#include "InstallCommand.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

QString installCommand(const QString& executablePath)
{
    QString quoted = executablePath;
    // Closes the quote, adds an escaped one and reopens: it's becomes 'it'\''s' in the command.
    quoted.replace(u'\'', u"'\\''"_s);
    return u"sudo mkdir -p /usr/local/bin && sudo ln -sf '"_s + quoted +
           u"' /usr/local/bin/quorvel"_s;
}

void copyInstallCommand()
{
    QGuiApplication::clipboard()->setText(installCommand(QCoreApplication::applicationFilePath()));
}
