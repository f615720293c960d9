#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test inside a private D-Bus session with a
# throwaway keyring: once in the ordinary build, once built with the address and
# undefined-behaviour sanitizers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$top/build}
sanitized=${QUORVEL_SANITIZED_BUILD_DIR:-$top/build-sanitized}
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

# The reader tests record the real programs' answers to their fixed texts here, and read them back
# instead of starting tens of thousands of processes again: in the sanitized pass, and in a later
# run of the same machine, as the compiler cache serves the same objects. An answer is filed under
# the program, its version, the runner script, the environment and the texts
# (tests/common/RealReaders.h), so a new program, script or text is run anew; records unused for a
# month are removed. Not in /tmp, which tests/isolate.sh may give each test a private copy of.
export QUORVEL_READER_ANSWERS=${QUORVEL_READER_ANSWERS:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel-tests/reader-answers}
mkdir -p "$QUORVEL_READER_ANSWERS"
find "$QUORVEL_READER_ANSWERS" -type f -atime +30 -delete

# Most tests wait for the programs they start (shells, git, the keyring, a second quorvel), so
# more run at once than there are processors.
run_tests() {
  local folder=$1
  shift
  "$top/scripts/with-test-keyring.sh" \
    ctest --test-dir "$folder" --output-on-failure --no-tests=error -j "$(($(nproc) + 1))" "$@"
}

"$top/scripts/build.sh" -DQUORVEL_UNITY_BUILD=ON
# The style check reads the ordinary build's compile database; it runs beside the sanitized build
# and the tests, which mostly wait, and its report comes last.
logs=$(mktemp -d)
style=""
trap 'kill "$style" 2>/dev/null || true; rm -rf "$logs"' EXIT
"$top/scripts/check-style.sh" "$build" >"$logs/style" 2>&1 &
style=$!
# Once more with the address and undefined-behaviour sanitizers, so that a read of freed memory or
# undefined behaviour fails a test even where the ordinary build happens to survive it. Optimised
# for debugging (-Og) with line tables only: it compiles in half the time of -O2 and -g,
# and every finding still names its file and line.
QUORVEL_BUILD_DIR=$sanitized "$top/scripts/build.sh" \
  -DQUORVEL_SANITIZE=address,undefined -DQUORVEL_BUILD_BENCHMARKS=OFF -DQUORVEL_UNITY_BUILD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1 -DNDEBUG"

# Both builds' tests run at the same time, since they mostly wait; each pass writes to a log of its
# own, shown whole when it ends, so that the two never mix. Leak checking stays off in the
# sanitized pass: the PAM tests preload the sanitizer runtime into git, sh and the other programs
# they start, whose own leaks at exit would change their exit status. Two tests run none of our
# code and are left out there:
# - tst_pamfile checks the packaged PAM file with pamtester, a program of the system's;
# - tst_keyringsession checks the test keyring session that tests/isolate.sh sets up.
run_tests "$build" >"$logs/ordinary" 2>&1 &
ordinary=$!
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_tests "$sanitized" --exclude-regex '^(tst_pamfile|tst_keyringsession)$' \
  >"$logs/sanitized" 2>&1 &
sanitized_tests=$!

ordinary_status=0
wait "$ordinary" || ordinary_status=$?
echo "== The ordinary build's tests"
cat "$logs/ordinary"
sanitized_status=0
wait "$sanitized_tests" || sanitized_status=$?
echo "== The sanitized build's tests"
cat "$logs/sanitized"
style_status=0
wait "$style" || style_status=$?
style=""
echo "== The style check"
if [ "$style_status" -eq 0 ]; then
  echo "clang-format and clang-tidy found nothing"
else
  cat "$logs/style"
fi
[ "$ordinary_status" -eq 0 ] || exit "$ordinary_status"
[ "$sanitized_status" -eq 0 ] || exit "$sanitized_status"
exit "$style_status"
