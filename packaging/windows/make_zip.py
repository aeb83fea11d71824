"""Packs the Windows game: plumadrift.exe with the DLLs it loads (and no others), stripped,
its assets, its face, the player's README.txt and every licence, into one zip whose bytes
depend only on its contents: the members in one order, each with the same fixed time and
mode. It stops first if what the program and its DLLs link lacks a notice in licenses/
(packaging/notices.py), or if README.txt does not name the commit the zip is built from and
its source archive, plumadrift-<version>-source.tar.gz, which a release publishes beside the
zip as the GPL's corresponding source.

    make_zip.py STAGE PROGRAM PREFIX_BIN TOOLS EPOCH OUT.zip

STAGE is the installed game (plumadrift.exe stripped, freesansbold.ttf, assets/, README.txt
and licenses/); PROGRAM the same plumadrift.exe before it was stripped, which the notices
check reads; PREFIX_BIN the folder of the libraries' DLLs, with their symbols; TOOLS the
cross binutils' prefix (x86_64-w64-mingw32-); EPOCH the time every member carries, in
seconds, and the time strip writes into the DLLs' headers.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import notices  # noqa: E402


def imported_dlls(objdump, path):
    """The names of the DLLs a Windows program or DLL imports, lower-cased."""
    out = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                         text=True).stdout
    return [name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", out)]


def needed_dlls(objdump, exe, prefix_bin):
    """The prefix's DLLs that the program loads, directly or through one another; the
    system's own DLLs are Windows' and not shipped."""
    available = {name.lower(): name for name in os.listdir(prefix_bin)
                 if name.lower().endswith(".dll")}
    needed, todo = set(), [exe]
    while todo:
        for dll in imported_dlls(objdump, todo.pop()):
            if dll in available and dll not in needed:
                needed.add(dll)
                todo.append(os.path.join(prefix_bin, available[dll]))
    return sorted(available[name] for name in needed)


def members(stage):
    """Every file under the stage, as (path on disk, name in the zip), in one order."""
    found = []
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            found.append((path, os.path.relpath(path, stage).replace(os.sep, "/")))
    return sorted(found, key=lambda member: member[1])


def write_zip(out, top, files, epoch):
    """Writes the files, (path on disk, name in the zip), into the folder top of the zip, or
    at its root where top is None."""
    stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(out + ".new", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path, name in files:
            info = zipfile.ZipInfo(f"{top}/{name}" if top else name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith((".exe", ".dll")) else 0o100644) << 16
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(out + ".new", out)


def stripped(strip, dll, folder, epoch):
    """A copy of the DLL without its symbols and debug records, in folder. strip writes the
    time into the PE header unless SOURCE_DATE_EPOCH gives it one."""
    out = os.path.join(folder, os.path.basename(dll))
    subprocess.run([strip, "--strip-all", "-o", out, dll], check=True,
                   env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))
    return out


def readme_problems(readme, name):
    """What the player's README lacks of where its source is: the full commit it names, and
    the source archive of the zip named name (plumadrift-<version>-windows-x64)."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    source = re.sub(r"-windows-x64$", "", name) + "-source.tar.gz"
    problems = [] if re.search(r"\b[0-9a-f]{40}\b", text) else ["no full commit"]
    if source not in text:
        problems.append(f"no {source}")
    problems += [f"the placeholder {p}" for p in sorted(set(re.findall(r"@[A-Z]+@", text)))]
    return problems


def main():
    stage, program, prefix_bin, tools, epoch, out = sys.argv[1:7]
    objdump, strip = tools + "objdump", tools + "strip"
    dlls = needed_dlls(objdump, program, prefix_bin)
    if not any(dll.lower() == "sdl2.dll" for dll in dlls):
        sys.exit(f"make_zip.py: {program} does not load SDL2.dll from {prefix_bin}")
    os.environ["OBJDUMP"] = objdump
    missing = notices.problems("windows", os.path.join(stage, "licenses"),
                               [program] + [os.path.join(prefix_bin, dll) for dll in dlls])
    if missing:
        sys.exit("make_zip.py: the zip would lack notices:\n  " + "\n  ".join(missing))
    top = os.path.splitext(os.path.basename(out))[0]
    readme = readme_problems(os.path.join(stage, "README.txt"), top)
    if readme:
        sys.exit("make_zip.py: README.txt lacks where the source is: " + ", ".join(readme))
    work = tempfile.mkdtemp(prefix="plumadrift-dlls-")
    try:
        files = members(stage) + [(stripped(strip, os.path.join(prefix_bin, dll), work, epoch),
                                   dll) for dll in dlls]
        write_zip(out, top, sorted(files, key=lambda member: member[1]), int(epoch))
        unpacked = sum(os.path.getsize(path) for path, _ in files)
    finally:
        shutil.rmtree(work)
    print(f"{out}: {len(files)} files, {unpacked} bytes unpacked, DLLs: {' '.join(dlls)}")


if __name__ == "__main__":
    main()
