"""Packs the Windows game: plumadrift.exe with the DLLs it loads (and no others), its
assets, its face, the player's README.txt and every licence, into one zip whose bytes depend
only on its contents: the members in one order, each with the same fixed time and mode.

    make_zip.py STAGE PREFIX_BIN OBJDUMP EPOCH OUT.zip

STAGE is the installed game (plumadrift.exe, freesansbold.ttf, assets/, README.txt and
licenses/); PREFIX_BIN the folder of the libraries' DLLs; OBJDUMP the cross objdump; EPOCH
the time every member carries, in seconds.
"""
import os
import re
import subprocess
import sys
import time
import zipfile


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


def main():
    stage, prefix_bin, objdump, epoch, out = sys.argv[1:6]
    exe = os.path.join(stage, "plumadrift.exe")
    dlls = needed_dlls(objdump, exe, prefix_bin)
    if not any(dll.lower() == "sdl2.dll" for dll in dlls):
        sys.exit(f"make_zip.py: {exe} does not load SDL2.dll from {prefix_bin}")
    files = members(stage) + [(os.path.join(prefix_bin, dll), dll) for dll in dlls]
    top = os.path.splitext(os.path.basename(out))[0]
    write_zip(out, top, sorted(files, key=lambda member: member[1]), int(epoch))
    print(f"{out}: {len(files)} files, DLLs: {' '.join(dlls)}")


if __name__ == "__main__":
    main()
