#pragma once

#include <QProcessEnvironment>

// The environment without the pam_wrapper set-up of tests/isolate.sh --pam, for programs that
// check no password. Every program started with the wrapper preloaded makes a folder
// /tmp/pam.<one character> at start and complains on standard error when another program
// running on the machine has that one, so only the programs that need the wrapper get it. The
// variables go together: the wrapper preloaded without its service folder never returns.
inline QProcessEnvironment withoutPamWrapper(QProcessEnvironment environment)
{
    for (const char* name :
         {"LD_PRELOAD", "PAM_WRAPPER", "PAM_WRAPPER_SERVICE_DIR", "PAM_MATRIX_PASSWD"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}
