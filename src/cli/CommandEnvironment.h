#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

// The environment a command starts with: the caller's, with a profile's variables added. Built
// in one pass, where setenv per variable would copy the whole environment each time.
class CommandEnvironment
{
public:
    // A profile variable replaces every caller's variable of the same name. One whose name or
    // value holds a NUL cannot be passed on: it is left out, and replaces nothing.
    CommandEnvironment(char** callerEntries, const QHash<QString, QString>& variables);

    CommandEnvironment(const CommandEnvironment&) = delete;
    CommandEnvironment& operator=(const CommandEnvironment&) = delete;

    // NAME=VALUE entries ending in a null pointer, for execve and its kin; they point into this
    // object and into the caller's entries.
    char** entries() { return m_entries.data(); }

    // The value of the named variable as the command will see it, or null when it is unset.
    const char* value(const char* name) const;

private:
    std::vector<QByteArray> m_added;
    std::vector<char*> m_entries;
};
