#!/usr/bin/env bash
# Times `quorvel status --all` over 100 projects against the same over one project, inside a
# private keyring session; the goal is a ratio of at most 1.5.
# Usage: bench/cli/status-all.sh [BUILD_DIR]      (build first: scripts/build.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for tool in hyperfine secret-tool python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
exec "$top/scripts/with-test-keyring.sh" bash -c '
  set -euo pipefail
  read -r many one < <("$1/bench/cli/status-setup.sh" "$HOME")
  hyperfine --warmup 3 --runs "${QUORVEL_BENCH_RUNS:-30}" --shell=none -i \
    -n "status --all, 100 projects" "env XDG_CONFIG_HOME=$many $2 status --all" \
    -n "status --all, 1 project" "env XDG_CONFIG_HOME=$one $2 status --all"' \
  sh "$top" "$build/quorvel"
