#pragma once

#include <QTest>

// Tests that reach a keyring run only inside the private session of
// scripts/with-test-keyring.sh, never against the user's own keyring.
#define QUORVEL_REQUIRE_PRIVATE_KEYRING()                                                          \
    do {                                                                                           \
        if (qEnvironmentVariable("QUORVEL_TEST_KEYRING") != QLatin1String("1"))                    \
            QSKIP("needs the private keyring session of scripts/with-test-keyring.sh");            \
    } while (false)

// With pam_wrapper preloaded but not set up, pam_authenticate never returns.
#define QUORVEL_REQUIRE_PAM_WRAPPER()                                                              \
    do {                                                                                           \
        if (!qEnvironmentVariableIsSet("PAM_WRAPPER_SERVICE_DIR"))                                 \
            QSKIP("needs the pam_wrapper set-up of tests/isolate.sh --pam");                       \
    } while (false)
