#!/usr/bin/env bash
# Where the start of `quorvel list` and `quorvel run` goes, against one `secret-tool lookup` of
# the same item: the libraries loaded, the dynamic loader's share, the session-bus connections
# and messages, and each one's system calls. Counts, not timings: for timings see run.sh.
# Usage: bench/cli/startup.sh [BUILD_DIR]      (build first: scripts/build.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
for tool in strace ldd secret-tool; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
if [ "${QUORVEL_BENCH_LOOKUP:-}" = "" ]; then
  exec "$top/bench/cli/run.sh" "$build" bash "$top/bench/cli/startup.sh" "$build"
fi

cd "$HOME/api"
traces=$(mktemp -d)
trap 'rm -rf "$traces"' EXIT
read -r -a lookup <<<"$QUORVEL_BENCH_LOOKUP"
program=$(command -v "${lookup[0]}")

echo "libraries loaded: quorvel $(ldd "$QUORVEL" | wc -l), secret-tool $(ldd "$program" | wc -l)"
loader() {
  LD_DEBUG=statistics "$@" 2>&1 >/dev/null | sed -n 's/.*total startup time in dynamic loader: //p' |
    head -n 1
}
echo "dynamic loader: quorvel list $(loader "$QUORVEL" list), secret-tool $(loader "${lookup[@]}")"

# Each run traced twice: the bus traffic, then the system-call summary.
trace() {
  local name=$1
  shift
  strace -f -e trace=connect,sendmsg -o "$traces/$name.bus" "$@" >/dev/null
  strace -f -c -o "$traces/$name.calls" "$@" >/dev/null
  local connections messages calls
  connections=$(grep -c 'connect(.*dbus' "$traces/$name.bus" || true)
  messages=$(grep -c 'sendmsg(.*iov_base="l' "$traces/$name.bus" || true)
  calls=$(awk '$NF == "total" { print $(NF-2) }' "$traces/$name.calls")
  echo "$name: $connections session-bus connections, $messages messages sent, $calls system calls"
}
trace "quorvel list" "$QUORVEL" list
trace "quorvel run" "$QUORVEL" run staging -- /bin/true
trace "secret-tool lookup" "${lookup[@]}"
