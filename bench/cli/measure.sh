#!/usr/bin/env bash
# The body of run.sh, inside the private keyring session (HOME is a throwaway folder there).
# With a command after the quorvel path, that command runs in the project instead of the
# timings, with QUORVEL, QUORVEL_BENCH_LOOKUP (the matching secret-tool lookup) set: for another
# timer, or for strace and LD_DEBUG.
set -euo pipefail
quorvel=$1
shift
floor="$(dirname "$quorvel")/bench/cli/qt_core_start"
id=7D444840-9DC0-11D1-B245-5FFDCE74FAD2
project="$HOME/api"
mkdir -p "$project" "$XDG_CONFIG_HOME/com.quorvel.app"
printf '[{"id":"%s","name":"api","path":"%s","profiles":["default","staging"],"active":"staging"}]' \
  "$id" "$project" > "$XDG_CONFIG_HOME/com.quorvel.app/projects.json"

# A profile of a usual size: 40 variables, some quoted, some commented.
profile="$HOME/staging.env"
{
  echo "# staging"
  for i in $(seq 1 40); do
    case $((i % 4)) in
      0) echo "export VAR_$i=\"value with blanks $i\"" ;;
      1) echo "VAR_$i=postgres://user:pw@db.internal:5432/app_$i" ;;
      2) echo "# note on $i" && echo "VAR_$i='single quoted $i'" ;;
      3) echo "VAR_$i=$i" ;;
    esac
  done
} > "$profile"
secret-tool store --label=bench service com.quorvel.app account "$id/staging" < "$profile"

cd "$project"
# As a project is: a git work tree that ignores .env, which holds the active profile's text.
git init -q . && echo .env > .gitignore && cp "$profile" .env
"$quorvel" run staging -- /bin/true
if [ $# -gt 0 ]; then
  export QUORVEL="$quorvel" QUORVEL_BENCH_LOOKUP="secret-tool lookup service com.quorvel.app account $id/staging"
  exec "$@"
fi
results="$HOME/results.json"
hyperfine --warmup 10 --runs ${QUORVEL_BENCH_RUNS:-200} --shell=none --export-json "$results" \
  -n "quorvel run" "$quorvel run staging -- /bin/true" \
  -n "secret-tool lookup" "secret-tool lookup service com.quorvel.app account $id/staging" \
  -n "python-dotenv run" "python-dotenv -f $profile run -- /bin/true" \
  -n "quorvel list" "$quorvel list" \
  -n "quorvel status" "$quorvel status" \
  -n "quorvel export" "$quorvel export staging" \
  -n "Qt Core start" "$floor $project/.env" \
  -n "true" "/bin/true"

peak=$(/usr/bin/time -f %M "$quorvel" list 2>&1 >/dev/null | tail -n 1)
python3 - "$results" "$peak" <<'PY'
import json, sys
results = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
run, lookup, dotenv, listing, status, export, floor, true = (results[k] for k in
    ("quorvel run", "secret-tool lookup", "python-dotenv run", "quorvel list", "quorvel status",
     "quorvel export", "Qt Core start", "true"))
print(f"\nmedians: quorvel run {run:.1f} ms, secret-tool lookup {lookup:.1f} ms, "
      f"python-dotenv run {dotenv:.1f} ms, quorvel list {listing:.1f} ms, "
      f"quorvel status {status:.1f} ms, quorvel export {export:.1f} ms, "
      f"Qt Core start {floor:.1f} ms, true {true:.1f} ms")
print(f"quorvel run / secret-tool lookup = {run / lookup:.2f}   (goal: at most 1.0)")
print(f"python-dotenv run / quorvel run  = {dotenv / run:.1f}   (goal: at least 4)")
print(f"quorvel list                     = {listing:.1f} ms (goal: under 10 ms)")
print(f"quorvel status / quorvel run    = {status / run:.2f}   (goal: at most 1.1)")
print(f"quorvel export / quorvel run    = {export / run:.2f}   (goal: at most 1)")
print(f"quorvel list / secret-tool lookup = {listing / lookup:.2f}   (goal: at most 0.3)")
print(f"Qt Core start / secret-tool lookup = {floor / lookup:.2f}   (the floor of list)")
# run is a lookup, plus Qt Core's start beyond a bare process, plus the start of its command
# (a bare process again): lookup + (Qt Core start - true) + true.
print(f"floor of quorvel run / secret-tool lookup = {(lookup + floor) / lookup:.2f}")
print(f"quorvel list peak memory         = {int(sys.argv[2]) / 1024:.1f} MB (goal: under 25 MB)")
PY
