#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs to build, run and test. Installs only what is
# missing, so a second run costs nothing. Needs root or sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  # a compiler cache and a faster linker: a second build of the same code, in any folder, takes
  # minutes instead of a quarter of an hour
  ccache mold
  # the style check: formatting, and clang-tidy with its parallel runner over the compile database
  clang-format clang-tidy
  qt6-base-dev qcoro-qt6-dev libsecret-1-dev libpam0g-dev
  libsecret-tools gnome-keyring dbus libglib2.0-bin
  # the symbols of the interface: GNOME's icon theme, drawn through Qt's SVG icon engine
  adwaita-icon-theme libqt6svg6
  # the session bus gnome-keyring asks for; named so that apt never picks dbus-x11, which starts
  # a stray bus and keyring for any program that sees a DISPLAY
  dbus-user-session
  libpam-wrapper pamtester
  hyperfine python3-dotenv python3-click time
  # the direnv library's test loads a profile through direnv itself
  direnv
  # the editors `quorvel edit` starts without their history, swap, backup and undo files, each
  # tried for what it leaves behind
  vim neovim nano emacs-nox
  # a real X desktop for the tray tests: a display, a tray host, clicks, window queries and a
  # screenshot; the watcher gives the other tray protocol a host
  xvfb xauth trayer xdotool x11-utils imagemagick haskell-status-notifier-item-utils
  # what a screen reader meets: the accessibility bus, and a client library that reads the
  # application's tree from outside as a screen reader does
  at-spi2-core python3-pyatspi
  # a Wayland desktop for the tray popup: a compositor nested in the X server, and Qt's Wayland
  # platform
  weston qt6-wayland
  # the Debian package and its checks: CPack reads the binary's library dependencies with
  # dpkg-shlibdeps and file; the package test validates the desktop entry, the AppStream file
  # and the man page, and tries the completion scripts in the shells they are for
  dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion zsh fish qt6-svg-dev
)

# node --env-file and node's dotenv package are checked against node itself. A machine whose node
# comes from elsewhere keeps it; Debian's node is too old for --env-file, whose checks then skip.
if [ ! -x /usr/bin/node ]; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
