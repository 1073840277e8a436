"""Lists every log call of a source tree as "function<TAB>level<TAB>format", sorted: the name the
line's prefix carries (the enclosing function, or the name a call gives), the level and the whole
format with its prefix and tag. Reads the present macro (KORVEL_LOG, KORVEL_LOG_AS with a category)
and the older four (KORVEL_LOG, KORVEL_LOG_AT, KORVEL_API_LOG, KORVEL_API_LOG_AT with the prefix in
the format), so that a change of macros can be compared call site by call site, lines that no test
reaches included.

usage: call_sites.py SRC_DIR
"""
import pathlib
import re
import sys

CALL = re.compile(r"\b(KORVEL_API_LOG_AT|KORVEL_API_LOG|KORVEL_LOG_AT|KORVEL_LOG_AS|KORVEL_LOG)\s*\(")
TAGS = {"bare": "[ltm+] ", "untagged": ""}
NOT_FUNCTIONS = {"if", "constexpr", "for", "while", "switch", "catch", "return", "sizeof"}
HEADER_NAME = re.compile(r"([A-Za-z_]\w*)\s*\([^{};]*\)\s*(?:const|noexcept|override|final|\s)*(?:->[^{};]*)?$")
CONSTANT = re.compile(r'constexpr\s+const\s+char\s*\*\s*(k\w+)\s*=\s*("[^"]*")\s*;')


def blank_comments_and_strings(text):
    """The text with comments blanked and string contents kept only where needed: a copy in which
    braces and parentheses inside literals and comments no longer count."""
    out = list(text)
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end == -1 else end
            out[i:end] = " " * (end - i)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i) + 2
            out[i:end] = [c if c == "\n" else " " for c in text[i:end]]
            i = end
        elif text[i] in "\"'":
            quote = text[i]
            j = i + 1
            while text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            out[i + 1 : j] = "x" * (j - i - 1)
            i = j + 1
        else:
            i += 1
    return "".join(out)


def enclosing_functions(code):
    """For each offset of code, the innermost function whose body holds it (None outside)."""
    spans = []
    stack = []
    last_break = 0
    for i, c in enumerate(code):
        if c == "{":
            header = code[last_break:i].strip()
            match = HEADER_NAME.search(header)
            name = None
            if match and match.group(1) not in NOT_FUNCTIONS:
                name = match.group(1)
            elif re.search(r"\]\s*(\([^{};]*\))?\s*(mutable\s*)?(->[^{};]*)?$", header):
                name = "operator()"
            stack.append((i, name))
            last_break = i + 1
        elif c == "}":
            start, name = stack.pop()
            if name is not None:
                spans.append((start, i, name))
            last_break = i + 1
        elif c == ";":
            last_break = i + 1

    def innermost(offset):
        best = None
        for start, end, name in spans:
            if start < offset < end and (best is None or start > best[0]):
                best = (start, end, name)
        return best[2] if best else None

    return innermost


def split_arguments(code, start):
    depth = 0
    args = []
    begin = start
    for i in range(start, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append((begin, i))
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append((begin, i))
            begin = i + 1
    raise ValueError("unclosed call")


def literal_text(source):
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', source))


def sites(path, constants):
    text = path.read_text()
    code = blank_comments_and_strings(text)
    innermost = enclosing_functions(code)
    found = []
    for match in CALL.finditer(code):
        line_start = code.rfind("\n", 0, match.start()) + 1
        if code[line_start : match.start()].lstrip().startswith("#"):
            continue
        macro = match.group(1)
        args = [text[a:b].strip() for a, b in split_arguments(code, match.end())]
        if macro.startswith("KORVEL_API") or macro == "KORVEL_LOG_AS":
            name = args.pop(0)
            name = literal_text(constants.get(name, name))
        else:
            name = innermost(match.start())
        level = args[0]
        if macro in ("KORVEL_LOG", "KORVEL_LOG_AS") and not args[1].startswith('"'):
            category = args[1]
            tag = TAGS.get(category, "[ltm+ %s] " % category)
            fmt = "[%s.%-4d] " + tag + literal_text(args[2])
        else:
            fmt = literal_text(args[1])
        found.append("%s\t%s\t%s" % (name, level, fmt))
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    files = sorted(p for p in root.rglob("*") if p.suffix in (".cpp", ".h") and p.name != "KorvelLog.h")
    constants = {}
    for path in files:
        for name, value in CONSTANT.findall(path.read_text()):
            constants[name] = value
    lines = []
    for path in files:
        lines.extend(sites(path, constants))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
