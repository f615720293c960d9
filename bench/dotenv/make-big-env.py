#!/usr/bin/env python3
"""Writes a large .env of varied lines to stdout: plain, quoted, commented, exported, blank,
multi-line quoted values, non-ASCII text and CR LF endings, in a fixed order (the same bytes on
every run). Usage: make-big-env.py [LINES] [BYTES] [SEED]  (default: 200000 lines, about 13 MB)."""
import sys

lines_wanted = int(sys.argv[1]) if len(sys.argv) > 1 else 200000
bytes_wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 13 * 1000 * 1000
# A different seed changes every fortieth value, so two texts differ in a known number of keys.
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 0

# Filler that brings the average line to the size wanted.
pad_length = max(0, bytes_wanted * 3 // (2 * lines_wanted) - 53)
pad = ("abcdefghij0123456789" * (pad_length // 20 + 1))[:pad_length]


def entry(n):
    i = str(n)
    value = pad if n % 40 else pad + "-" + str(seed)
    kind = n % 16
    if kind == 0:
        return [f"# Section {i} of the service settings {pad}"]
    if kind == 1:
        return [f"APP_NAME_{i}=quorvel-service-{i}-{value}"]
    if kind == 2:
        return [f'export DATABASE_URL_{i}="postgres://user:secret@db.internal:5432/{value}"']
    if kind == 3:
        return [f"GREETING_{i}='Hello, world number {i} {value}'"]
    if kind == 4:
        return [f"UNQUOTED_{i}=two words and more {value} # trailing note"]
    if kind == 5:
        return [f"  CACHE_DIR_{i} = /var/cache/app/{i}/{value}"]
    if kind == 6:
        return [f"DISPLAY_NAME_{i}=Zo\u00eb \u00dcnic\u00f8de Caf\u00e9 {value}"]
    if kind == 7:
        # Three lines of one double-quoted value.
        return [f'CERTIFICATE_{i}="-----BEGIN {i}-----', value, '-----END-----"']
    if kind == 8:
        return [f"ADDRESS_{i}=\u6771\u4eac\u90fd \u6e0b\u8c37\u533a {value}"]
    if kind == 9:
        return [""]
    if kind == 10:
        return [f"API_TOKEN_{i}=sk_live_0123456789abcdefABCDEF/+=={value}"]
    if kind == 11:
        return [f'\texport PATH_{i}="$HOME/bin:$PATH:{value}" # with comment']
    if kind == 12:
        # Two lines of one single-quoted value.
        return [f"MESSAGE_{i}='first line {value}", "second line'"]
    if kind == 13:
        return [f"ESCAPED_{i}=\"tab\\tnewline\\n \\\"quoted\\\" {value}\""]
    if kind == 14:
        return [f"EMPTY_{i}="]
    return [f"export LEVEL_{i}=debug"]


out = sys.stdout.buffer
count = 0
n = 0
while count < lines_wanted:
    for line in entry(n):
        if count >= lines_wanted:
            break
        out.write(line.encode())
        out.write(b"\r\n" if count % 7 == 0 else b"\n")
        count += 1
    n += 1
