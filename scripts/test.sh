#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test inside a private D-Bus session with a
# throwaway keyring.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
"$top/scripts/with-test-keyring.sh" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
