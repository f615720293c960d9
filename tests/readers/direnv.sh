#!/bin/sh
# Prints, for each of DIR/0.env .. DIR/COUNT-1.env, one JSON line with what an .envrc's
# `dotenv FILE` sets, and `failed` when direnv refuses the file. The .envrc evaluates
# `direnv dotenv bash FILE` in bash; `direnv dotenv json FILE` is the same reading without the
# cost of a bash per file, and bash's part is applied to it afterwards. direnv reads one file per
# process, so the files are shared out between the processors.
set -eu
dir=$1
count=$2
if [ "$count" -gt 0 ]; then
    /usr/bin/seq 0 $((count - 1)) | /usr/bin/xargs -P "$(/usr/bin/nproc)" -n 250 /bin/sh -c '
        dir=$1
        shift
        for i do
            /usr/bin/direnv dotenv json "$dir/$i.env" >"$dir/$i.json" 2>/dev/null ||
                : >"$dir/$i.failed"
        done' sh "$dir"
fi
exec /usr/bin/python3 - "$dir" "$count" <<'EOF'
import json
import os
import re
import sys

# bash refuses to export these with an error and goes on with the next export.
shell_name = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
read_only = {"BASHOPTS", "BASH_VERSINFO", "EUID", "PPID", "SHELLOPTS", "UID"}


def exported(values):
    # A bash string ends at its first NUL.
    return {name: value.split("\0")[0] for name, value in values.items()
            if shell_name.match(name) and name not in read_only}


folder, count = sys.argv[1], int(sys.argv[2])
for index in range(count):
    base = os.path.join(folder, str(index))
    if os.path.exists(base + ".failed"):
        reading = {"failed": True, "values": {}}
    else:
        with open(base + ".json", encoding="utf-8") as output:
            reading = {"failed": False, "values": exported(json.load(output))}
    sys.stdout.write(json.dumps(reading) + "\n")
EOF
