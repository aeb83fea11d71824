"""Which licence notices a zip must carry, found from what its programs link.

    notices.py check SYSTEM LICENSES BINARY...   fails naming every component linked into a
                                                 BINARY whose notices LICENSES lacks
    notices.py list SYSTEM BINARY...             prints each component linked, with where it
                                                 was seen and the notices it needs

SYSTEM is a system's table of components below (windows; the browser build adds its own as
web). LICENSES is the folder of notices that ships in the zip; a notice is a file name in it.
Each BINARY is read as its system's reader reads it: for windows an unstripped PE program or
DLL, through OBJDUMP (x86_64-w64-mingw32-objdump unless the environment names another); for
web a WebAssembly module with its "name" section (emcc --profiling-funcs keeps it).

A binary is read for three kinds of trace, which the components' signals match:

- `import`: a DLL it loads (the PE import table), or a WebAssembly module's import as
  "module.field" (env.emscripten_..., wasi_snapshot_preview1.fd_write);
- `symbol`: a name in its symbol table: the functions and data of every object the link took,
  static ones included, from the game's own code and every static library;
- `path`: a source file's path that it carries, in the debug records of a static library built
  with them (MinGW-w64's runtime and winpthreads) or in an assert's message.

A component is linked when any of its signals matches a trace of any binary. Every import
must belong to some component: a DLL that nothing claims stops the check as well, since its
notice cannot be known. A binary without a symbol table (a stripped one) stops the check:
what it links cannot be seen, so the check reads the binaries before they are stripped.

A second system is a second table (a list of Component records) and a reader that gives the
same three kinds of trace from its binaries, chosen by name in `read_traces` and `table`: the
browser build's reader is `wasm_traces`, and its table is for that build to fill.
"""

import os
import re
import subprocess
import sys
from dataclasses import dataclass, field


@dataclass
class Component:
    """One piece of third-party (or our own) code that may be linked into what ships, the
    notices that must travel with it (file names in the zip's licence folder), and the
    signals that show it linked: (kind, regular expression matched in full against a trace
    of that kind)."""
    name: str
    notices: list
    signals: list


@dataclass
class Traces:
    """What one binary shows of what it links: imports, symbols and source paths, each a
    set of strings. `readable` is False where the binary carries no symbol table."""
    imports: set = field(default_factory=set)
    symbols: set = field(default_factory=set)
    paths: set = field(default_factory=set)
    readable: bool = True


# The DLLs of Windows itself, which every Windows has and the zip does not ship.
WINDOWS_SYSTEM_DLLS = (
    r"(?i)(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi"
    r"|msvcrt|ws2_32|shlwapi|comdlg32|comctl32|dwmapi|uxtheme|hid|cfgmgr32|dinput8|xinput1_[34]"
    r"|dxgi|d3d9|d3d11|d3d12|dsound|opengl32|bcrypt|ntdll|uuid|powrprof"
    r"|api-ms-win-[a-z0-9-]+)\.dll"
)

# What the Windows zip may carry, and the notices each needs. The libraries' own notices are
# copied from their sources by scripts/build-windows-libs.sh; the compiler's runtime pieces'
# from the Debian packages that hold them, by scripts/package-windows.sh.
WINDOWS = [
    Component("Windows' own DLLs", [], [("import", WINDOWS_SYSTEM_DLLS)]),
    Component("Plumadrift", ["plumadrift-COPYING.txt"],
              [("symbol", r"_Z\d+(start_up|enter_game_folder)v")]),
    Component("SDL 2", ["SDL2-LICENSE.txt"],
              [("import", r"(?i)SDL2\.dll"), ("symbol", r"SDL_Init")]),
    # SDL's YUV to RGB conversion, under its own BSD-3 licence.
    Component("SDL 2's yuv2rgb", ["SDL2-yuv2rgb-LICENSE.txt"],
              [("symbol", r"yuv(420|422|nv12)_(rgb|rgba|bgra|argb|abgr)\w*_(std|sse|sseu|lsx)\w*")]),
    # SDL's hidapi, for gamepads over raw HID, under BSD-3 (or GPL-3, or its original one).
    Component("SDL 2's hidapi", ["SDL2-hidapi-LICENSE-bsd.txt"],
              [("symbol", r"PLATFORM_hid_\w+")]),
    # SDL's maths functions, from Sun's libm, whose notice must be kept.
    Component("SDL 2's libm", ["SDL2-libm-LICENSE.txt"],
              [("symbol", r"SDL_uclibc_\w+|__ieee754_\w+")]),
    Component("SDL2_image", ["SDL2_image-LICENSE.txt"],
              [("import", r"(?i)SDL2_image\.dll"), ("symbol", r"IMG_Init")]),
    Component("stb_image", ["SDL2_image-stb_image-LICENSE.txt"], [("symbol", r"stbi__\w+")]),
    Component("miniz", ["SDL2_image-miniz-LICENSE.txt"], [("symbol", r"(mz|tdefl)_\w+")]),
    Component("tiny_jpeg", ["SDL2_image-tiny_jpeg-LICENSE.txt"], [("symbol", r"tje_\w+")]),
    Component("SDL2_mixer", ["SDL2_mixer-LICENSE.txt"],
              [("import", r"(?i)SDL2_mixer\.dll"), ("symbol", r"Mix_Init")]),
    Component("dr_mp3", ["SDL2_mixer-dr_mp3-LICENSE.txt"], [("symbol", r"drmp3_\w+")]),
    Component("SDL2_ttf", ["SDL2_ttf-LICENSE.txt"],
              [("import", r"(?i)SDL2_ttf\.dll"), ("symbol", r"TTF_Init")]),
    Component("FreeType", ["freetype-LICENSE.txt", "freetype-FTL.txt"],
              [("import", r"(?i)libfreetype(-\d+)?\.dll"), ("symbol", r"FT_Init_FreeType")]),
    # FreeType's drivers for BDF and PCF bitmap fonts, under MIT-like licences of their own.
    Component("FreeType's BDF driver", ["freetype-bdf-README.txt"],
              [("symbol", r"bdf_driver_class|bdf_load_font")]),
    Component("FreeType's PCF driver", ["freetype-pcf-README.txt"],
              [("symbol", r"pcf_driver_class|pcf_load_font")]),
    Component("pixman", ["pixman-COPYING.txt"],
              [("import", r"(?i)libpixman-1(-\d+)?\.dll"), ("symbol", r"pixman_image_create_bits")]),
    # MinGW-w64's runtime: the start-up code, its helpers and its printf, in every program
    # and DLL it links.
    Component("MinGW-w64 runtime", ["mingw-w64-runtime-copyright.txt"],
              [("symbol", r"_pei386_runtime_relocator|__mingw_\w+|(w?main|DllMain)CRTStartup"),
               ("path", r".*mingw-w64-crt/.*")]),
    Component("winpthreads", ["winpthreads-LICENSE.txt"],
              [("symbol", r"_?pthread_(create|mutex_lock|once|key_create)"),
               ("path", r".*winpthreads/src/.*")]),
    # GCC's runtime libraries, under the GPL with the GCC Runtime Library Exception.
    Component("libgcc", ["gcc-runtime-exception.txt"],
              [("symbol", r"__(u?(div|mod)ti3|chkstk_ms|gcc_(personality|register_frame)\w*)"
                          r"|_Unwind_\w+")]),
    Component("libstdc++", ["gcc-runtime-exception.txt"],
              [("symbol", r"_ZNSt\w+|_ZSt\w+|__gxx_personality_\w+|_ZN10__cxxabiv\w+")]),
    Component("libssp", ["gcc-runtime-exception.txt"],
              [("symbol", r"__stack_chk_(fail|guard)|__chk_fail")]),
]


def table(system):
    if system == "windows":
        return WINDOWS
    sys.exit(f"notices.py: no table of components for the system {system!r}")


def pe_traces(path):
    """The traces of a Windows program or DLL: its imports and symbols through objdump, and
    the source paths among its strings."""
    objdump = os.environ.get("OBJDUMP", "x86_64-w64-mingw32-objdump")
    headers = subprocess.run([objdump, "-p", path], check=True, capture_output=True,
                             text=True).stdout
    traces = Traces()
    traces.imports = set(re.findall(r"DLL Name:\s*(\S+)", headers))
    table = subprocess.run([objdump, "-t", path], check=True, capture_output=True,
                           text=True, errors="replace").stdout
    # "[ 12](sec  1)(fl 0x00)(ty   20)(scl   2) (nx 0) 0x0000000000001230 name"
    for line in table.splitlines():
        found = re.match(r"\[\s*\d+\]\(sec\s+-?\d+\).*\)\s+0x[0-9a-f]+\s+(\S+)$", line)
        if found:
            traces.symbols.add(found.group(1))
    traces.readable = bool(traces.symbols)
    with open(path, "rb") as binary:
        data = binary.read()
    traces.paths = {text.decode() for text in
                    re.findall(rb"[A-Za-z0-9_./+-]{3,}/[A-Za-z0-9_.+-]+\.(?:c|cc|cpp|S)\b", data)}
    return traces


def leb128(data, at):
    """An unsigned LEB128 number of a WebAssembly binary at `at`: (value, where it ends)."""
    value, shift = 0, 0
    while True:
        byte = data[at]
        value |= (byte & 0x7F) << shift
        at += 1
        shift += 7
        if byte < 0x80:
            return value, at


def wasm_name(data, at):
    size, at = leb128(data, at)
    return data[at:at + size].decode(errors="replace"), at + size


def wasm_traces(path):
    """The traces of a WebAssembly module: its imports as "module.field", the function names
    of its "name" section (kept by emcc's --profiling-funcs or -g, lost when it is stripped)
    and the source paths among its strings."""
    with open(path, "rb") as binary:
        data = binary.read()
    if data[:4] != b"\0asm":
        sys.exit(f"notices.py: {path} is not a WebAssembly module")
    traces = Traces()
    at = 8
    while at < len(data):
        section, at = data[at], at + 1
        size, at = leb128(data, at)
        end = at + size
        if section == 2:  # imports: module, field, and what is imported
            count, here = leb128(data, at)
            for _ in range(count):
                module, here = wasm_name(data, here)
                name, here = wasm_name(data, here)
                traces.imports.add(f"{module}.{name}")
                kind, here = data[here], here + 1
                if kind == 0:  # a function: its type
                    _, here = leb128(data, here)
                elif kind == 1:  # a table: its element type, then its limits
                    here += 1
                    flags, here = leb128(data, here)
                    _, here = leb128(data, here)
                    if flags & 1:
                        _, here = leb128(data, here)
                elif kind == 2:  # a memory: its limits
                    flags, here = leb128(data, here)
                    _, here = leb128(data, here)
                    if flags & 1:
                        _, here = leb128(data, here)
                elif kind == 3:  # a global: its type and mutability
                    here += 2
                else:  # a tag: its attribute and type
                    _, here = leb128(data, here + 1)
        elif section == 0:
            name, here = wasm_name(data, at)
            if name == "name":
                while here < end:
                    part, here = data[here], here + 1
                    part_size, here = leb128(data, here)
                    if part == 1:  # function names: index, name
                        count, names = leb128(data, here)
                        for _ in range(count):
                            _, names = leb128(data, names)
                            function, names = wasm_name(data, names)
                            traces.symbols.add(function)
                    here += part_size
        at = end
    traces.readable = bool(traces.symbols)
    traces.paths = {text.decode() for text in
                    re.findall(rb"[A-Za-z0-9_./+-]{3,}/[A-Za-z0-9_.+-]+\.(?:c|cc|cpp|S)\b", data)}
    return traces


def read_traces(system, path):
    if system == "windows":
        return pe_traces(path)
    if system == "web":
        return wasm_traces(path)
    sys.exit(f"notices.py: no reader for the binaries of {system!r}")


def trace_kinds(traces):
    return {"import": traces.imports, "symbol": traces.symbols, "path": traces.paths}


def linked(components, traces_by_binary):
    """Which components the binaries link, as {component name: ["binary: kind trace", ...]}
    with one sighting per binary and signal, and the imports no component claims as
    ["binary: DLL", ...]."""
    seen, unclaimed = {}, []
    for binary, traces in traces_by_binary.items():
        kinds = trace_kinds(traces)
        for component in components:
            for kind, pattern in component.signals:
                matcher = re.compile(pattern)
                match = next((t for t in sorted(kinds[kind]) if matcher.fullmatch(t)), None)
                if match is not None:
                    seen.setdefault(component.name, []).append(
                        f"{os.path.basename(binary)}: {kind} {match}")
        for dll in sorted(traces.imports):
            if not any(kind == "import" and re.fullmatch(pattern, dll)
                       for component in components for kind, pattern in component.signals):
                unclaimed.append(f"{os.path.basename(binary)}: {dll}")
    return seen, unclaimed


def problems(system, licenses, binaries):
    """Every reason the zip's notices fall short, one line each; none when they do not."""
    components = table(system)
    traces_by_binary = {path: read_traces(system, path) for path in binaries}
    found = []
    for path, traces in traces_by_binary.items():
        if not traces.readable:
            found.append(f"{path} has no symbol table: what it links cannot be seen "
                         "(check it before it is stripped)")
    seen, unclaimed = linked(components, traces_by_binary)
    for line in unclaimed:
        found.append(f"{line} is imported but no component claims it, so its notice is unknown")
    for component in components:
        if component.name not in seen:
            continue
        missing = [notice for notice in component.notices
                   if not os.path.isfile(os.path.join(licenses, notice))
                   or os.path.getsize(os.path.join(licenses, notice)) == 0]
        if missing:
            found.append(f"{component.name} is linked ({seen[component.name][0]}) but "
                         f"{licenses} lacks its notice: {', '.join(missing)}")
    return found


def main(argv):
    if len(argv) >= 4 and argv[1] == "check":
        system, licenses, binaries = argv[2], argv[3], argv[4:]
        found = problems(system, licenses, binaries)
        for line in found:
            print(f"notices.py: {line}", file=sys.stderr)
        return 1 if found else 0
    if len(argv) >= 3 and argv[1] == "list":
        system, binaries = argv[2], argv[3:]
        components = table(system)
        seen, unclaimed = linked(components, {p: read_traces(system, p) for p in binaries})
        for component in components:
            if component.name in seen:
                notices = ", ".join(component.notices) or "(none needed)"
                print(f"{component.name}: {notices}")
                for sighting in seen[component.name]:
                    print(f"    {sighting}")
        for line in unclaimed:
            print(f"unclaimed import {line}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
