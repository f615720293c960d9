#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test inside a private D-Bus session with a
# throwaway keyring.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"

# The npm package that a reader model is checked against, as tests/readers/package-lock.json pins
# it; installed again only when it is missing or the lock changed.
install_reader_packages() {
  local readers=$top/tests/readers
  local installed=$readers/node_modules/.installed-lock.json
  if [ -d "$readers/node_modules/dotenv" ] && cmp -s "$readers/package-lock.json" "$installed"; then
    return
  fi
  if ! command -v npm >/dev/null; then
    echo "npm is missing: the checks against node's dotenv package will skip" >&2
    return
  fi
  npm ci --prefix "$readers" --no-audit --no-fund --loglevel=error >/dev/null
  cp "$readers/package-lock.json" "$installed"
}
install_reader_packages

# The reader tests record the real programs' answers to their fixed texts here, and the sanitized
# pass reads them back instead of starting tens of thousands of processes again
# (tests/common/RealReaders.h). Renewed every run, so that no answer outlives it; in the build
# folder, not /tmp, which tests/isolate.sh may give each test a private copy of.
export QUORVEL_READER_ANSWERS=$build/reader-answers
rm -rf "$QUORVEL_READER_ANSWERS"
mkdir -p "$QUORVEL_READER_ANSWERS"

run_tests() {
  "$top/scripts/with-test-keyring.sh" \
    ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$(nproc)"
}

"$top/scripts/build.sh"
run_tests "$build"

# Once more with the address and undefined-behaviour sanitizers, so that a read of freed memory
# or undefined behaviour fails a test even where the ordinary build happens to survive it. Leak
# checking stays off: the PAM tests preload the sanitizer runtime into git, sh and the other
# programs they start, whose own leaks at exit would change their exit status.
sanitized=${QUORVEL_SANITIZED_BUILD_DIR:-$top/build-sanitized}
QUORVEL_BUILD_DIR=$sanitized "$top/scripts/build.sh" \
  -DQUORVEL_SANITIZE=address,undefined -DQUORVEL_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 run_tests "$sanitized"
