#!/usr/bin/env bash
# Builds the Debian package quorvel_<version>_<arch>.deb with CPack into build/package/ (or
# $QUORVEL_BUILD_DIR/package/) and prints its path. Install it with
#   sudo apt install ./build/package/quorvel_<version>_<arch>.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
# Only what the package holds; the tests and benchmarks are most of the build.
QUORVEL_BUILD_TARGETS=package-contents "$top/scripts/build.sh"
rm -f "$build"/package/quorvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/package/quorvel_*.deb
