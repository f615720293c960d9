#!/usr/bin/env bash
# Start of the tray application to its docked tray icon, and its resident memory once idle, on
# a real X server (Xvfb) with a real tray host (trayer), inside a private keyring session:
#   bench/app/startup.sh [build folder]
# The icon is the first window the process maps while its panel stays closed.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)"; exit 1; }
done

exec "$top/scripts/with-test-keyring.sh" bash -c '
  quorvel=$1
  display=:$(( 200 + RANDOM % 300 ))
  Xvfb "$display" -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
  server=$!
  export DISPLAY=$display
  until xdotool getmouselocation >/dev/null 2>&1; do sleep 0.05; done
  trayer --edge bottom --align right >/dev/null 2>&1 &
  tray=$!
  sleep 1
  for run in 1 2 3 4 5 6 7; do
    start=$(date +%s%N)
    "$quorvel" >/dev/null 2>&1 &
    app=$!
    until xdotool search --onlyvisible --pid "$app" >/dev/null 2>&1; do sleep 0.005; done
    end=$(date +%s%N)
    sleep 1
    echo "run $run: start to tray icon $(( (end - start) / 1000000 )) ms," \
         "idle $(awk "/VmRSS/ { print int(\$2 / 1024) }" /proc/$app/status) MB resident"
    kill "$app"; wait "$app" 2>/dev/null || true
  done
  kill "$tray" "$server"' bash "$build/quorvel"
