"""Prints the answers that a CMake configure found to its checks (headers, functions, symbols,
libraries, compiler flags and test programs) as a CMake initial cache, which a later
configure of the same project with the same compiler takes with -C and then does not ask
again. The scripts that build the web and the Windows libraries record SDL's this way
(scripts/web/sdl2-checks.cmake, scripts/windows/sdl2-checks.cmake).

    record_checks.py FIRST_LINE CMakeCache.txt > answers.cmake

FIRST_LINE (a comment naming the compiler's version) heads the output.
"""
import re
import sys

# The documentation that CMake's check modules give the cached results of their checks.
CHECK_DOCS = re.compile(r"(Have (include|function|symbol|library|includes) |Test |Result of )")


def answers(cache_lines):
    """(name, value, doc) of every cached check result, in the cache's order."""
    found, doc = [], ""
    for line in cache_lines:
        line = line.rstrip("\n")
        if line.startswith("//"):
            doc = line[2:]
            continue
        match = re.fullmatch(r"([A-Za-z_][\w-]*):INTERNAL=(.*)", line)
        if match and CHECK_DOCS.match(doc):
            found.append((match.group(1), match.group(2), doc))
        doc = ""
    return found


def main():
    first_line, cache = sys.argv[1:3]
    with open(cache, encoding="utf-8") as lines:
        found = answers(lines)
    if not found:
        sys.exit(f"record_checks.py: no check results in {cache}")
    print(first_line)
    print("# The answers of SDL's CMake configure to its checks, recorded by")
    print("# scripts/record_checks.py from a configure that asked them all.")
    for name, value, doc in found:
        quoted = value.replace("\\", "\\\\").replace('"', '\\"')
        print(f'set({name} "{quoted}" CACHE INTERNAL "{doc}")')


if __name__ == "__main__":
    main()
