#!/bin/sh
# Usage: sh.sh DIR COUNT
#
# What a POSIX shell keeps after `set -a; . ./FILE`, for DIR/0.env … DIR/<COUNT-1>.env: one JSON
# line per file, {"failed": false, "values": {"KEY": "value", …}}, where values are the variables
# the file assigned (PATH only when it changed), and failed says that the shell exited while reading the file
# (a syntax error, an expansion error, a failing special builtin, exit), so that nothing of it
# would reach a command started after it.
#
# The files are arbitrary text run as shell code. Each runs in a subshell of its own with no
# usable PATH, a CPU-time limit, standard input from /dev/null and its output thrown away, inside
# an empty temporary folder that is emptied again whenever a file left something in it. Only
# builtins run per file, so that 20,000 files take seconds; one awk turns the shell's own
# `export -p` listings into JSON at the end.

if [ "$#" -ne 2 ]; then
    echo "usage: sh.sh DIR COUNT" >&2
    exit 2
fi
dir=$(cd "$1" && pwd) || exit 2
count=$2
case $count in
'' | *[!0-9]*)
    echo "sh.sh: COUNT must be a number" >&2
    exit 2
    ;;
esac
work=$(/usr/bin/mktemp -d) || exit 2

# Reads the files FROM to TO - 1. It runs in a shell of its own so that "$0" reads "sh" in every
# file, a fixed value rather than the runner's path.
# shellcheck disable=SC2016
loop='
dir=$1 i=$2 count=$3 cwd=$4
PATH=/nonexistent
cd "$cwd" && cd "$cwd" || exit 2
# The inherited variables keep their values but lose their export mark, so that after a file
# `export -p` lists exactly the variables it assigned, also one it gave the value it had. The
# shell keeps PATH exported whatever happens; it is compared with its value before instead.
inherited=$(export -p)
IFS="
"
for line in $inherited; do
    case $line in
    "export "*=*) name=${line#export } name=${name%%=*} ;;
    *) continue ;;
    esac
    case $name in
    "" | [0-9]* | *[!A-Za-z0-9_]*) continue ;;
    esac
    eval "value=\$$name"
    unset "$name"
    eval "$name=\$value"
done
unset IFS inherited line name value
echo "@@baseline"
export -p
while [ "$i" -lt "$count" ]; do
    # Absolute names: whatever a file did, only the folder of this worker is ever emptied.
    for left in "$cwd"/* "$cwd"/.[!.]* "$cwd"/..?*; do
        if [ -e "$left" ] || [ -L "$left" ]; then
            /usr/bin/rm -rf -- "$cwd"/* "$cwd"/.[!.]* "$cwd"/..?* || exit 2
            break
        fi
    done
    echo "@@file"
    (
        exec 4<"$dir/$i.env" || exit 1
        unset dir count cwd i left
        set --
        ulimit -t 10
        set -a
        . /dev/fd/4 </dev/null >/dev/null 2>&1
        echo "@@read"
        export -p
    )
    i=$((i + 1))
done
'

# shellcheck disable=SC2016
toJson='
function flushFile() {
    if (!inFile)
        return
    line = "{\"failed\": " (complete ? "false" : "true") ", \"values\": {"
    separator = ""
    if (complete) {
        for (name in fileValues) {
            if (!(name in baseline) || baseline[name] != fileValues[name]) {
                line = line separator "\"" name "\": \"" jsonEscaped(fileValues[name]) "\""
                separator = ", "
            }
        }
    }
    print line "}}"
    inFile = 0
    complete = 0
    split("", fileValues)
}

function jsonEscaped(text,    out, i, c) {
    gsub(/\\/, "\\\\\\\\", text)
    gsub(/"/, "\\\"", text)
    if (text !~ /[\001-\037\177]/)
        return text
    out = ""
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        out = out ((c in controlEscape) ? controlEscape[c] : c)
    }
    return out
}

function store(name, value) {
    if (inBaseline)
        baseline[name] = value
    else
        fileValues[name] = value
}

# Reads the quoted value of one `export -p` line from "rest" on, which may go on over lines:
# runs of other characters in single quotes, runs of single quotes in double quotes.
function readValue(    closing) {
    while (rest != "") {
        if (inSingle) {
            closing = index(rest, "\047")
            if (closing == 0) {
                value = value rest "\n"
                return 0
            }
            value = value substr(rest, 1, closing - 1)
            rest = substr(rest, closing + 1)
            inSingle = 0
        } else if (substr(rest, 1, 1) == "\047") {
            inSingle = 1
            rest = substr(rest, 2)
        } else if (substr(rest, 1, 1) == "\"") {
            closing = index(substr(rest, 2), "\"")
            value = value substr(rest, 2, closing - 1)
            rest = substr(rest, closing + 2)
        } else {
            return 1
        }
    }
    if (inSingle) {
        value = value "\n"
        return 0
    }
    return 1
}

BEGIN {
    for (code = 1; code < 32; code++)
        controlEscape[sprintf("%c", code)] = sprintf("\\u%04x", code)
    controlEscape[sprintf("%c", 127)] = "\\u007f"
    controlEscape["\n"] = "\\n"
    controlEscape["\t"] = "\\t"
    controlEscape["\r"] = "\\r"
}

pending {
    rest = $0
    if (readValue()) {
        store(name, value)
        pending = 0
    }
    next
}

$0 == "@@baseline" { inBaseline = 1; next }
$0 == "@@file" { flushFile(); inBaseline = 0; inFile = 1; next }
$0 == "@@read" { complete = 1; next }

/^export / {
    rest = substr($0, 8)
    equals = index(rest, "=")
    if (equals == 0)
        next
    name = substr(rest, 1, equals - 1)
    rest = substr(rest, equals + 1)
    value = ""
    inSingle = 0
    if (readValue())
        store(name, value)
    else
        pending = 1
}

END { flushFile() }
'

# A subshell per file costs a fork, the bulk of the time; four workers share the files.
workers=4
worker=0
while [ "$worker" -lt "$workers" ]; do
    /usr/bin/mkdir "$work/cwd$worker" || exit 2
    /usr/bin/dash -c "$loop" sh "$dir" $((count * worker / workers)) \
        $((count * (worker + 1) / workers)) "$work/cwd$worker" >"$work/out$worker" &
    worker=$((worker + 1))
done
wait
worker=0
while [ "$worker" -lt "$workers" ]; do
    /usr/bin/cat "$work/out$worker"
    worker=$((worker + 1))
done | LC_ALL=C /usr/bin/awk "$toJson"
status=$?
/usr/bin/rm -rf "$work"
exit "$status"
