"""Packs the web game: the page (index.html), plumadrift.js, .wasm and .data, its icons, web
app manifest and service worker, and the licence notices of everything the .wasm holds, into
one zip with index.html at its root, whose bytes depend only on its contents
(packaging/windows/make_zip.py writes it: the members in one order, each with the same fixed
time and mode).

The game's three files are named by the build's content hash (plumadrift.<hash>.js, .wasm,
.data), and index.html names the script so, so that no cache of a host or a browser mixes two
versions; the service worker keeps the zip's files under the same hash.

    make_zip.py STAGE LICENSES INPUTS EPOCH OUT.zip

STAGE holds the page's files; LICENSES every notice the page may need; INPUTS the list of
every object and archive member the link took (wasm-ld's --trace, which cmake/web-link.sh
keeps). Each of those must belong to a component below, and each linked component's notices must be in
LICENSES; they are copied to STAGE/licenses/. Anything unclaimed, or a notice missing, stops
the zip.
"""
import hashlib
import importlib.util
import json
import os
import re
import shutil
import sys

# The Windows zip's writer, loaded under a name of its own: this module is make_zip too.
_spec = importlib.util.spec_from_file_location(
    "windows_make_zip",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "windows", "make_zip.py"))
windows_zip = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(windows_zip)

EMSCRIPTEN = [r"emscripten-copyright\.txt"]
LLVM = EMSCRIPTEN + [r"LLVM-Apache-2\.0\.txt"]

# (component, regular expression matched in full against the name of an object or archive
# the link took, notices: regular expressions each matching one file or more in LICENSES).
COMPONENTS = [
    ("Plumadrift", r"libplumadrift_\w+\.a|.*\.cpp\.o", [r"plumadrift-COPYING\.txt"]),
    # SDL with its YUV converter and its maths functions (from Sun's libm), whose notices
    # travel with it.
    ("SDL 2", r"libSDL2(main)?\.a", [r"SDL2-LICENSE\.txt", r"SDL2-yuv2rgb-LICENSE\.txt",
                                     r"SDL2-libm-LICENSE\.txt", r"SDL2-debian-copyright\.txt"]),
    ("SDL2_image with stb_image, miniz and tiny_jpeg", r"libSDL2_image\.a",
     [r"SDL2_image-.*\.txt"]),
    ("SDL2_mixer with dr_mp3", r"libSDL2_mixer\.a", [r"SDL2_mixer-.*\.txt"]),
    ("SDL2_ttf", r"libSDL2_ttf\.a", [r"SDL2_ttf-.*\.txt"]),
    # FreeType with its BDF and PCF drivers, under MIT-like licences of their own.
    ("FreeType", r"libfreetype\.a", [r"freetype-LICENSE\.txt", r"freetype-bdf-README\.txt",
                                     r"freetype-pcf-README\.txt", r"freetype-.*\.txt"]),
    ("pixman", r"libpixman-1\.a", [r"pixman-COPYING\.txt", r"pixman-.*\.txt"]),
    ("Emscripten's libc (musl)", r"libc(-[\w-]+)?\.a", EMSCRIPTEN + [r"musl-COPYRIGHT\.txt"]),
    ("LLVM's libc++", r"libc\+\+(-[\w-]+)?\.a", LLVM + [r"libcxx-CREDITS\.txt"]),
    ("LLVM's libc++abi", r"libc\+\+abi(-[\w-]+)?\.a", LLVM + [r"libcxxabi-CREDITS\.txt"]),
    ("LLVM's compiler-rt", r"libcompiler_rt(-[\w-]+)?\.a", LLVM + [r"compiler-rt-CREDITS\.txt"]),
    ("dlmalloc", r"libdlmalloc(-[\w-]+)?\.a", [r"dlmalloc-notice\.txt"]),
    ("Emscripten's own system libraries", r"(libGL|libal|libhtml5|libstubs|libnoexit|libsockets"
     r"|libemmalloc|libstandalonewasm)(-[\w-]+)?\.a|crt1\.o", EMSCRIPTEN),
]
# What every page ships whatever the link took: Emscripten's JavaScript runtime (the .js)
# and the face in the .data.
ALWAYS = [("Emscripten's JavaScript runtime", EMSCRIPTEN),
          ("FreeSans Bold (GNU FreeFont)", [r"freefont-copyright\.txt"])]


def linked_inputs(trace):
    """The file names of the objects and archives the link took, from wasm-ld's trace: a line
    names an object file, or an archive with its member in parentheses."""
    inputs = set()
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = re.fullmatch(r"(\S+?\.(?:a|o))(\(.*\))?", line.strip())
            if match:
                inputs.add(os.path.basename(match.group(1)))
    return inputs


def notices_of_link(inputs, available):
    """The notices to ship and the problems found: inputs that no component claims, and
    notices that a linked component needs but LICENSES lacks."""
    needed, problems = set(), []
    linked = list(ALWAYS)
    for name in sorted(inputs):
        claims = [(component, notices) for component, pattern, notices in COMPONENTS
                  if re.fullmatch(pattern, name)]
        if not claims:
            problems.append(f"{name}: linked, but no component claims it, so its notice is "
                            "not known")
        linked += claims
    for component, notices in linked:
        for notice in notices:
            found = [file for file in available if re.fullmatch(notice, file)]
            if not found:
                problems.append(f"{component}: no notice matching {notice}")
            needed.update(found)
    return sorted(needed), problems


GAME_FILES = ("plumadrift.js", "plumadrift.wasm", "plumadrift.data")
# The page's template of the game's script (Emscripten's {{{ SCRIPT }}}).
SCRIPT_TAG = '<script async type="text/javascript" src="plumadrift.js"></script>'
SERVICE_WORKER = "service-worker.js"


def build_hash(stage):
    """The build's content hash: of the game's script, program and data, in that order; 16 hex
    digits."""
    digest = hashlib.sha256()
    for name in GAME_FILES:
        with open(os.path.join(stage, name), "rb") as file:
            digest.update(hashlib.sha256(file.read()).digest())
    return digest.hexdigest()[:16]


def replace_once(text, old, new, where):
    if text.count(old) != 1:
        sys.exit(f"make_zip.py: {where} holds {text.count(old)} times, not once: {old}")
    return text.replace(old, new)


def stamp_build(stage):
    """Names the game's files in STAGE by the build's hash, and the script so in index.html;
    fills in the service worker's version and the list of the files it keeps (every file of
    the zip but itself). Returns the hash."""
    build = build_hash(stage)
    for name in GAME_FILES:
        stem, ending = name.split(".")
        os.rename(os.path.join(stage, name), os.path.join(stage, f"{stem}.{build}.{ending}"))
    page = os.path.join(stage, "index.html")
    with open(page, encoding="utf-8") as file:
        text = file.read()
    text = replace_once(text, SCRIPT_TAG, SCRIPT_TAG.replace("plumadrift.js",
                                                             f"plumadrift.{build}.js"), page)
    with open(page, "w", encoding="utf-8") as file:
        file.write(text)
    worker = os.path.join(stage, SERVICE_WORKER)
    kept = [name for _, name in windows_zip.members(stage) if name != SERVICE_WORKER]
    with open(worker, encoding="utf-8") as file:
        text = file.read()
    text = replace_once(text, "'@BUILD@'", json.dumps(build), worker)
    text = replace_once(text, "@FILES@", json.dumps(kept, indent=2), worker)
    with open(worker, "w", encoding="utf-8") as file:
        file.write(text)
    return build


def main():
    stage, licenses, trace, epoch, out = sys.argv[1:6]
    inputs = linked_inputs(trace)
    if "libSDL2.a" not in inputs:
        sys.exit(f"make_zip.py: {trace} shows no SDL2 linked: not the trace of the game's link")
    needed, problems = notices_of_link(inputs, os.listdir(licenses))
    if problems:
        sys.exit("make_zip.py: the zip would lack notices:\n  " + "\n  ".join(problems))
    os.makedirs(os.path.join(stage, "licenses"), exist_ok=True)
    for notice in needed:
        shutil.copyfile(os.path.join(licenses, notice), os.path.join(stage, "licenses", notice))
    build = stamp_build(stage)
    files = windows_zip.members(stage)
    windows_zip.write_zip(out, None, files, int(epoch))
    packed = os.path.getsize(out)
    print(f"{out}: build {build}, {len(files)} files, {packed} bytes; notices of: "
          + ", ".join(sorted({name for name in inputs if name.endswith(".a")})))


if __name__ == "__main__":
    main()
