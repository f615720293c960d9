#!/usr/bin/env bash
# Configures and builds Quorvel into build/ (or $QUORVEL_BUILD_DIR): everything, or only the
# targets named in $QUORVEL_BUILD_TARGETS (separated by blanks). Arguments go to the configure step.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
read -r -a targets <<<"${QUORVEL_BUILD_TARGETS:-}"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON "$@" >/dev/null
cmake --build "$build" ${targets[@]+--target "${targets[@]}"}
