#!/usr/bin/env bash
# Checks the house style: every C++ file of src/, tests/ and bench/ formatted as .clang-format
# says, and the checks of .clang-tidy clean over the compile database of a configured build
# (build/, or $QUORVEL_BUILD_DIR, or the folder given). Fails on any finding and names it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVEL_BUILD_DIR:-$top/build}}
cd "$top"

# The tracked files; in a copy of the tree that is no git work tree, every such file there.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
    'bench/*.cpp' 'bench/*.h')
else
  mapfile -t sources < <(find src tests bench -path tests/readers/node_modules -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi
clang-format --dry-run --Werror "${sources[@]}"

# The database is the compiler's, g++: clang does not know its coroutine switch and one of its
# warnings, and its own warnings are not what this checks.
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
sed -e 's/ -fcoroutines\b//g' -e 's/ -Wno-subobject-linkage\b//g' -e 's/ -Werror\b//g' \
  "$build/compile_commands.json" >"$database/compile_commands.json"
# Every file the build compiles but moc's, which holds only generated code; a source batched
# into a unity file is checked there, so the filter on headers has to take in the sources too.
run-clang-tidy -p "$database" -quiet -j "$(nproc)" -header-filter="^$top/(src|tests|bench)/" \
  '^(?!.*mocs_compilation)' >"$database/findings" 2>&1 || {
  grep -v -e '^clang-tidy' -e 'warnings generated' -e '^Suppressed' -e '^Use -header-filter' \
    -e '^Enabled checks' -e '^$' "$database/findings" >&2 || true
  echo "clang-tidy found the faults above (fix them, or run with -fix)" >&2
  exit 1
}
