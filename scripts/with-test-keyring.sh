#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a throwaway, unlocked gnome-keyring,
# all in a temporary HOME that is removed afterwards. Nothing reaches the user's own bus,
# keyring or config. Usage: scripts/with-test-keyring.sh COMMAND [ARGS...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
for tool in dbus-run-session gnome-keyring-daemon gdbus; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: $tool is missing (run scripts/install-deps.sh)" >&2
    exit 77
  fi
done

root=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{home,data,config,cache,run}
chmod 700 "$root/run"

# The bus and every daemon it activates inherit this environment, so it must be set first.
# Without DISPLAY a locked keyring fails at once instead of opening an unlock dialog.
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export QUORVEL_TEST_KEYRING=1

set +e
dbus-run-session -- sh -c '
  printf %s throwaway-keyring-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  gdbus wait --session --timeout 10 org.freedesktop.secrets || exit 1
  exec "$@"' sh "$@"
status=$?
set -e
exit $status
