#!/usr/bin/env bash
# Inside the private keyring session (HOME is a throwaway folder there): lays out 100 projects
# as a developer's disk holds them, and one project alone, each list in its own config folder.
# Prints the two config folders. Of the 100: 40 in one repository, 20 in another, 30 in
# repositories of their own, 10 in no repository; their .env files ignored, not ignored or
# tracked, one in a repository nested inside the first.
# Usage: status-setup.sh ROOT
set -euo pipefail
root=$1
many="$root/config-100" one="$root/config-1"
mkdir -p "$many/com.quorvel.app" "$one/com.quorvel.app"
commit() { git -C "$1" -c user.name=B -c user.email=b@example.com commit -qm init; }

entries=()
add_project() { # folder name
  local id
  id=$(python3 -c 'import uuid; print(str(uuid.uuid4()).upper())')
  mkdir -p "$1"
  printf 'A=1\nB=2\n' > "$1/.env"
  printf 'A=\nB=\nC=\n' > "$1/.env.example"
  printf 'A=1\nB=2\n' | secret-tool store --label=bench service com.quorvel.app account "$id/default"
  entries+=("$(printf '{"id":"%s","name":"%s","path":"%s","profiles":["default"],"active":"default"}' \
    "$id" "$2" "$1")")
}

for repo in mono:40 pair:20; do
  name=${repo%%:*} count=${repo##*:}
  git init -q "$root/$name"
  for i in $(seq 1 "$count"); do
    folder="$root/$name/services/svc-$i"
    add_project "$folder" "$name-$i"
    case $((i % 3)) in
      0) echo .env > "$folder/.gitignore" ;;
      1) git -C "$root/$name" add -f "services/svc-$i/.env" ;;
    esac
  done
  commit "$root/$name"
done
git init -q "$root/mono/services/svc-1/vendor" # a repository nested in the first
add_project "$root/mono/services/svc-1/vendor" mono-nested
for i in $(seq 1 10); do
  add_project "$root/loose/dir-$i" "loose-$i"
done
for i in $(seq 1 29); do
  folder="$root/own/app-$i"
  add_project "$folder" "own-$i"
  git init -q "$folder"
  case $((i % 3)) in
    0) echo .env > "$folder/.gitignore" ;;
    1) git -C "$folder" add .env && commit "$folder" ;;
  esac
done

(IFS=,; echo "[${entries[*]}]") > "$many/com.quorvel.app/projects.json"
echo "[${entries[-1]}]" > "$one/com.quorvel.app/projects.json"
# The one project alone: the last, in a repository of its own that does not ignore .env.
echo "$many" "$one"
