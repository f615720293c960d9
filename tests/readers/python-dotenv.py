# Prints, for each of <dir>/0.env .. <dir>/<count-1>.env, one JSON line with what
# python-dotenv's dotenv_values() reads from it, in this process's environment.
# A key written without "=" reads as None, which load_dotenv never sets: it is left out.
import json
import logging
import sys

from dotenv import dotenv_values

# Each line it cannot parse is logged; the reading says as much, without the noise.
logging.getLogger("dotenv").setLevel(logging.ERROR)


def reading(path):
    try:
        values = dotenv_values(path)
    except (UnicodeDecodeError, OSError):
        return {"failed": True, "values": {}}
    kept = {key: value for key, value in values.items() if value is not None}
    return {"failed": False, "values": kept}


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    out = sys.stdout
    for index in range(count):
        out.write(json.dumps(reading("%s/%d.env" % (folder, index))) + "\n")
    out.flush()


if __name__ == "__main__":
    main()
