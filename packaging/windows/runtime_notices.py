"""Writes the notices of the compiler's runtime pieces that the game and its DLLs link
statically, from the copyright files of the Debian packages that hold them, with Windows'
line ends:

    runtime_notices.py LICENSES

- mingw-w64-runtime-copyright.txt: MinGW-w64's runtime (start-up code, its helpers and printf,
  under ZPL-2.1 and the notices of its parts), Debian's copyright file of
  mingw-w64-x86-64-dev whole;
- winpthreads-LICENSE.txt: winpthreads, the POSIX threads that std::thread and pixman's
  thread-local data run on: the same file's paragraphs for winpthreads (expat, the BSD-3 of
  its Lockless parts, and the rest) with the licence texts they name;
- gcc-runtime-exception.txt: libgcc, libstdc++ and libssp, under the GPL version 3 with the
  GCC Runtime Library Exception, from Debian's copyright file of gcc-mingw-w64-base (the GPL's
  text ships as plumadrift-COPYING.txt).
"""
import os
import re
import sys

MINGW_COPYRIGHT = "/usr/share/doc/mingw-w64-x86-64-dev/copyright"
GCC_COPYRIGHT = "/usr/share/doc/gcc-mingw-w64-base/copyright"


def paragraphs(text):
    return [p for p in re.split(r"\n[ \t]*\n", text) if p.strip()]


def field(paragraph, name):
    """A field of a machine-readable copyright paragraph, its lines joined, or None."""
    found = re.search(rf"^{name}:(.*(?:\n[ \t].*)*)", paragraph, re.M)
    return found.group(1) if found else None


def winpthreads_notice(text):
    """The paragraphs of winpthreads' files (its tests excepted: they ship nowhere) and the
    stand-alone licence paragraphs they name."""
    chosen, names = [], set()
    for paragraph in paragraphs(text):
        files = field(paragraph, "Files")
        if files and any(f.startswith("mingw-w64-libraries/winpthreads/")
                         and "/tests_pthread/" not in f for f in files.split()):
            chosen.append(paragraph)
            names.add(field(paragraph, "License").strip().splitlines()[0].strip())
    if not chosen:
        sys.exit(f"runtime_notices.py: {MINGW_COPYRIGHT} names no files of winpthreads")
    for paragraph in paragraphs(text):
        licence = field(paragraph, "License")
        if field(paragraph, "Files") is None and licence is not None and \
                licence.strip().splitlines()[0].strip() in names:
            chosen.append(paragraph)
    return ("winpthreads, from MinGW-w64 (Debian's mingw-w64-x86-64-dev), linked into the "
            "game's program\nand DLLs:\n\n" + "\n\n".join(chosen) + "\n")


def gcc_notice(text):
    """GCC's copyright, the list of its runtime libraries under the exception, and the
    exception's text."""
    start = text.index("GCC is Copyright")
    libraries_end = text.index("The libbacktrace library")
    exception = text.index("GCC RUNTIME LIBRARY EXCEPTION")
    exception_end = text.index("requirements of the license of GCC.") + len(
        "requirements of the license of GCC.")
    return ("libgcc, libstdc++ and libssp, from GCC (Debian's gcc-mingw-w64), linked into "
            "the game's program\nand DLLs. The GNU General Public License, version 3, is "
            "plumadrift-COPYING.txt.\n\n" + text[start:libraries_end].rstrip() + "\n\n\n" +
            text[exception:exception_end] + "\n")


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", newline="\r\n") as out:
        out.write(text)


def main():
    folder = sys.argv[1]
    with open(MINGW_COPYRIGHT) as f:
        mingw = f.read()
    with open(GCC_COPYRIGHT) as f:
        gcc = f.read()
    write(folder, "mingw-w64-runtime-copyright.txt", mingw)
    write(folder, "winpthreads-LICENSE.txt", winpthreads_notice(mingw))
    write(folder, "gcc-runtime-exception.txt", gcc_notice(gcc))


if __name__ == "__main__":
    main()
