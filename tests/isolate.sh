#!/usr/bin/env bash
# Runs one test executable with a fresh temporary HOME and XDG folders, so that no test
# touches the user's own files. Options, before the executable:
#   --keyring  the test needs a private keyring session; each test gets one of its own
#   --own-keyring  the same; kept for the tests that lock their keyring, which say so
#   --pam      preload pam_wrapper with a "quorvel" service checked by pam_matrix; the
#              current user's password is "correct-horse"
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# pam_wrapper makes its folder as /tmp/pam.<one character>, picked from the process id, and
# ignores TMPDIR: two programs of two tests that start at the same moment can pick the same
# folder ("Failed to create pam_wrapper config dir ... File exists") and remove it under each
# other. So every test gets a /tmp of its own, where the system lets us make one: as root, in a
# mount namespace of its own. Elsewhere the tests share /tmp as before.
#
# What the test needs from the real /tmp stays where it is: the folders there that hold the source
# tree, the test executable (and so its build folder) and the output folders named in the
# environment are bound into the private one.
private_tmp() {
  local path top fd i
  local -a kept=() fds=()
  local -A seen=()
  for path in "$@"; do
    [ -n "$path" ] && [ -e "$path" ] || continue
    path=$(realpath "$path")
    case $path in
      /tmp/?*) top=${path#/tmp/}; top=/tmp/${top%%/*} ;;
      *) continue ;;
    esac
    [ -z "${seen[$top]-}" ] || continue
    seen[$top]=1
    exec {fd}<"$top"
    kept+=("$top") fds+=("$fd")
  done
  mount -t tmpfs -o mode=1777 quorvel-test-tmp /tmp
  for i in "${!kept[@]}"; do
    if [ -d "/proc/self/fd/${fds[$i]}" ]; then mkdir "${kept[$i]}"; else touch "${kept[$i]}"; fi
    fd=${fds[$i]}
    mount --no-canonicalize --bind "/proc/self/fd/$fd" "${kept[$i]}"
    exec {fd}<&-
  done
}
if [ "${QUORVEL_PRIVATE_TMP:-}" = namespace ]; then
  [ -z "${QUORVEL_SCREENSHOTS:-}" ] || mkdir -p "$QUORVEL_SCREENSHOTS"
  executable=""
  for arg in "$@"; do
    case $arg in --*) ;; *) executable=$arg; break ;; esac
  done
  private_tmp "$here" "$executable" "${QUORVEL_SCREENSHOTS:-}" "${QUORVEL_READER_ANSWERS:-}"
  export QUORVEL_PRIVATE_TMP=1
elif [ -z "${QUORVEL_PRIVATE_TMP:-}" ] && [ "$(id -u)" = 0 ] &&
     unshare --mount --propagation private true 2>/dev/null; then
  exec env QUORVEL_PRIVATE_TMP=namespace unshare --mount --propagation private "$0" "$@"
fi

keyring=0 own_keyring=0 pam=0 flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --keyring) keyring=1; flags+=("$1"); shift ;;
    --own-keyring) own_keyring=1; shift ;;
    --pam) pam=1; flags+=("$1"); shift ;;
    *) break ;;
  esac
done

# Every test that needs a keyring gets a session of its own, started here (a quarter of a
# second): one keyring shared by a whole run grows with every test's items, and gnome-keyring
# rewrites and re-encrypts its whole file on each change, so late tests crawl. Every other
# option goes along.
if { [ "$keyring" = 1 ] || [ "$own_keyring" = 1 ]; } &&
   [ "${QUORVEL_TEST_KEYRING_FOR:-}" != "$1" ]; then
  exec env QUORVEL_TEST_KEYRING_FOR="$1" "$here/../scripts/with-test-keyring.sh" \
    "$0" "${flags[@]}" --keyring "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{home,data,config,cache,run,tmp}
chmod 700 "$root/run"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp" \
       LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

if [ "$pam" = 1 ]; then
  wrapper=$(ls /usr/lib/*/libpam_wrapper.so 2>/dev/null | head -n 1 || true)
  matrix=$(ls /usr/lib/*/pam_wrapper/pam_matrix.so 2>/dev/null | head -n 1 || true)
  if [ -z "$wrapper" ] || [ -z "$matrix" ]; then
    echo "isolate.sh: pam_wrapper is missing (run scripts/install-deps.sh)" >&2
    exit 77
  fi
  mkdir -p "$root/pam"
  printf 'auth required %s\naccount required %s\n' "$matrix" "$matrix" > "$root/pam/quorvel"
  # PAM always loads "other" too; without it pam_wrapper complains on standard error.
  cp "$root/pam/quorvel" "$root/pam/other"
  printf '%s:correct-horse:quorvel\n' "$(id -un)" > "$root/pam/passwd"
  # A sanitized test needs the sanitizer's runtime first among the preloaded libraries, and
  # pam_wrapper must then not load PAM modules with RTLD_DEEPBIND.
  asan=$(ldd "$1" 2>/dev/null | awk '/libasan/ { print $3 }')
  if [ -n "$asan" ]; then
    wrapper="$asan:$wrapper"
    export PAM_WRAPPER_DISABLE_DEEPBIND=1
  fi
  # All three variables together: without the service folder pam_wrapper spins forever.
  export LD_PRELOAD="$wrapper${LD_PRELOAD:+:$LD_PRELOAD}" PAM_WRAPPER=1 \
         PAM_WRAPPER_SERVICE_DIR="$root/pam" PAM_MATRIX_PASSWD="$root/pam/passwd"
fi

"$@"
