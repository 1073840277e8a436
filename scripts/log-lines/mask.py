"""Masks the fields of recorded log lines that change from one run to the next or with the source
line, so that two runs of the same suite give the same set; prints the distinct lines, sorted.

usage: mask.py RAW BUILD_DIR SOURCE_DIR
"""
import re
import sys

PREFIX = re.compile(r"^\[([^].]*)\.[0-9]+ *\]")
REPEAT = re.compile(r"\(\), line(:| = )[0-9]+,")
STAMP = re.compile(r"[0-9]{8}_[0-9]{6}")
FACE_TIMES = re.compile(r"\b(saveTime|low|high|diff)=-?[0-9]+")
SCRATCH = re.compile(r"((?:test-scratch|/tmp)/[A-Za-z_-]*?)_[0-9]+")
TEMPORARY = re.compile(r"\.[0-9]+\.[A-Za-z0-9]{6}\b")


def mask(message, folders):
    message = PREFIX.sub(r"[\1.#]", message)
    message = REPEAT.sub(r"(), line\1#,", message)
    for folder, name in folders:
        message = message.replace(folder, name)
    message = STAMP.sub("<stamp>", message)
    if "faceInfo" in message:
        message = FACE_TIMES.sub(r"\1=<time>", message)
    message = SCRATCH.sub(r"\1_<pid>", message)
    return TEMPORARY.sub(".<pid>.<tmp>", message)


def main():
    raw, build_dir, source_dir = sys.argv[1:4]
    # The longer path first: one folder may hold the other.
    folders = sorted([(build_dir, "<build>"), (source_dir, "<source>")], key=lambda f: -len(f[0]))
    lines = set()
    with open(raw, encoding="utf-8", errors="surrogateescape", newline="\n") as records:
        for record in records:
            head, fmt, message = record.rstrip("\n").split("\t", 2)
            lines.add("\t".join((head, fmt, mask(message, folders))))
    out = sys.stdout
    for line in sorted(lines):
        out.write(line + "\n")


if __name__ == "__main__":
    main()
