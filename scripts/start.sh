#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvel. Arguments are passed on, so
# `scripts/start.sh list` runs the command line instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
# Only the executable and the application module it loads: the tests and benchmarks are most of
# the build, and scripts/test.sh builds them when they are wanted. The folder's configuration is
# left as it is, so the two scripts share one build without undoing each other's choices.
QUORVEL_BUILD_TARGETS="quorvel quorvel-app" "$top/scripts/build.sh"
exec "$build/quorvel" "$@"
