#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvel. Arguments are passed on, so
# `scripts/start.sh list` runs the command line instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$build/quorvel" "$@"
