#!/usr/bin/env bash
# Times `quorvel status`, `quorvel lint` and `quorvel diff` of a 13 MB, 200,000-line .env inside
# a private keyring session. The active profile holds the same text but for one value in forty,
# so status finds .env edited and diff lists those keys.
# Usage: bench/dotenv/big-text.sh [BUILD_DIR] [-- COMMAND ...]
#   With a command, it runs that in the project folder instead of hyperfine (QUORVEL is set to
#   the binary), e.g. to time it with another tool.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  build=$1
  shift
fi
[ "${1:-}" = "--" ] && shift
build=$(cd "$build" && pwd)
if [ -z "${QUORVEL_BIG_TEXT_INSIDE:-}" ]; then
  for tool in git python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
  done
  QUORVEL_BIG_TEXT_INSIDE=1 exec "$top/scripts/with-test-keyring.sh" "$0" "$build" -- "$@"
fi

quorvel=$build/quorvel
id=5B2C7E10-4A1F-4C3B-9E2D-1F0A3B4C5D6E
project="$HOME/big"
mkdir -p "$project" "$XDG_CONFIG_HOME/com.quorvel.app"
printf '[{"id":"%s","name":"big","path":"%s","profiles":[]}]' \
  "$id" "$project" > "$XDG_CONFIG_HOME/com.quorvel.app/projects.json"

cd "$project"
git init -q . && echo .env > .gitignore
# secret-tool refuses a text this long, so quorvel itself keeps it, as the active profile.
python3 "$top/bench/dotenv/make-big-env.py" 200000 13000000 0 > .env
"$quorvel" new staging --from-env >/dev/null
python3 "$top/bench/dotenv/make-big-env.py" 200000 13000000 1 > .env
# An example file that lists a key the profile lacks, so the missing-keys check runs too.
{ head -n 1000 .env; echo "NOT_IN_ANY_PROFILE=1"; } > .env.example
echo ".env: $(wc -l < .env) lines, $(wc -c < .env) bytes" >&2

if [ $# -gt 0 ]; then
  QUORVEL=$quorvel "$@"
  exit
fi
command -v hyperfine >/dev/null || { echo "missing hyperfine: run scripts/install-deps.sh" >&2; exit 1; }
# The three exit 3: there is something to report.
hyperfine --warmup 1 --runs "${QUORVEL_BENCH_RUNS:-5}" --shell=none -i \
  -n "quorvel status" "$quorvel status" \
  -n "quorvel lint" "$quorvel lint" \
  -n "quorvel diff staging" "$quorvel diff staging"
