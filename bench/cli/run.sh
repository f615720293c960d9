#!/usr/bin/env bash
# Times what `quorvel run` and `quorvel list` cost in front of a command, inside a private
# keyring session, against one `secret-tool lookup` of the same item (a single keyring read:
# the floor for this job) and against python-dotenv's runner; and `quorvel status` and
# `quorvel export` of the same profile against `quorvel run`; and a program that only starts Qt
# Core, the floor of every command.
# Usage: bench/cli/run.sh [BUILD_DIR [COMMAND ...]]      (build first: scripts/build.sh)
# With a COMMAND, the project is set up the same way and COMMAND runs in it instead of the
# timings (see measure.sh); bench/cli/startup.sh uses that to show where the time goes.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for tool in hyperfine python-dotenv secret-tool /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/install-deps.sh" >&2; exit 1; }
done
shift $(($# > 0 ? 1 : 0))
exec "$top/scripts/with-test-keyring.sh" bash "$top/bench/cli/measure.sh" "$build/quorvel" "$@"
