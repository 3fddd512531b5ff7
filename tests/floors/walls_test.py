#!/usr/bin/env python3
"""The walls around the engine floors, each shown failing when broken.

walls_test.py SOURCE_DIR CXX: made-up trees for scripts/check-floors and cmake/Floors.cmake, and
engine files compiled as the engine floors are (cmake/forbidden.h forced in, the stubs first).
"""
import pathlib
import subprocess
import sys
import tempfile

source = pathlib.Path(sys.argv[1]).resolve()
cxx = sys.argv[2]
failures = []


def expect(name, ok):
    if not ok:
        failures.append(name)
    print(("ok   " if ok else "FAIL ") + name)


def write(root, files):
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def check_floors(files):
    """check-floors on a tree of the given files: its exit status and what it printed."""
    with tempfile.TemporaryDirectory() as tmp:
        write(pathlib.Path(tmp), files)
        run = subprocess.run([source / "scripts/check-floors", tmp], capture_output=True, text=True)
        return run.returncode, run.stdout


# A host is any folder under platform/, named in no list.
WEB = {"src/platform/web/web_host.h": "#pragma once\n", "src/platform/host.h": "#pragma once\n",
       "src/platform/common/timer_table.h": "#pragma once\n",
       "src/platform/sdl/sdl_host.h": "#pragma once\n"}
floor_cases = [
    ("engine includes a new host", {"src/engine/x.cpp": '#include "platform/web/web_host.h"\n'},
     1, "a host's own header"),
    ("the port includes a new host", {"src/platform/x.cpp": '#include "platform/web/web_host.h"\n'},
     1, "a host's own header"),
    ("the port includes what the hosts share",
     {"src/platform/x.cpp": '#include "platform/common/timer_table.h"\n'}, 1, "the port stands below"),
    ("a new host includes another", {"src/platform/tv/x.cpp": '#include "platform/sdl/sdl_host.h"\n'},
     1, "a host's own header"),
    ("the page's stand-ins include the window's headers",
     {"src/platform/web/x.cpp": '#include "platform/sdl/sdl_host.h"\n'}, 0, ""),
    ("the window includes the page's",
     {"src/platform/sdl/x.cpp": '#include "platform/web/web_host.h"\n'}, 1, "a host's own header"),
    ("a new host includes what the hosts share and the port",
     {"src/platform/web/x.cpp": '#include "platform/common/timer_table.h"\n'
                                '#include "platform/host.h"\n'
                                '#include "platform/web/web_host.h"\n'}, 0, ""),
    ("engine includes the port", {"src/engine/x.cpp": '#include "platform/host.h"\n'}, 0, ""),
]
for name, files, status, said in floor_cases:
    got, out = check_floors({**WEB, **files})
    expect(f"check-floors: {name}", got == status and said in out)


def compile_engine(code, stubs, include=None, extra=()):
    """Whether `code` compiles as an engine file, and the compiler's complaint."""
    with tempfile.TemporaryDirectory() as tmp:
        file = pathlib.Path(tmp) / "engine_file.cpp"
        file.write_text(code)
        forced = include or source / "cmake/forbidden.h"
        run = subprocess.run([cxx, "-std=c++20", "-fsyntax-only", "-I", stubs, "-I", source / "src",
                              *extra, "-include", forced, file], capture_output=True, text=True)
        return run.returncode == 0, run.stderr


with tempfile.TemporaryDirectory() as tmp:
    tree = pathlib.Path(tmp)
    write(tree, {**WEB, "CMakeLists.txt": "cmake_minimum_required(VERSION 3.25)\nproject(walls NONE)\n"
                 f"include({source}/cmake/Floors.cmake)\n"})
    subprocess.run(["cmake", "-S", tree, "-B", tree / "build"], check=True, capture_output=True)
    stubs = tree / "build/forbidden"

    # Everything the engine may include compiles; each forbidden thing does not.
    # check-floors' allow-list, all of it read after the poisoned names.
    listed = (source / "scripts/check-floors").read_text().split('STANDARD_HEADERS = set("""')[1]
    # (WebAssembly's intrinsics compile only for WebAssembly.)
    allowed = "".join(f"#if __has_include(<{h}>)\n#include <{h}>\n#endif\n"
                      for h in listed.split('"""')[0].split() if h != "wasm_simd128.h")
    ok, err = compile_engine(allowed + '#include "platform/host.h"\nint f() { return 0; }\n', stubs)
    expect("the allowed headers compile", ok)
    for call in ("usleep(1)", "chdir(\".\")", "write(1, \"\", 0)", "getpid()", "sleep(1)",
                 "close(0)", "pause()", "access(\"x\", 0)", "open(\"x\", 0)",
                 "getenv(\"HOME\")", "fopen(\"x\", \"r\")"):
        ok, err = compile_engine(allowed + f"namespace twd3 {{ void f() {{ {call}; }} }}\n", stubs)
        expect(f"an engine file calling {call} does not compile", not ok)
    for header in ("unistd.h", "fcntl.h", "dirent.h", "png.h", "platform/web/web_host.h",
                   "platform/common/timer_table.h"):
        ok, err = compile_engine(f"#include <{header}>\n", stubs)
        expect(f"an engine file including {header} does not compile",
               not ok and "engine code" in err)

    # A C library whose standard headers read <fcntl.h> (musl's and emscripten's <semaphore.h>).
    write(tree, {"libc/semaphore.h": "#pragma once\n#include <fcntl.h>\n",
                 "forced/forbidden.h": (source / "cmake/forbidden.h").read_text(),
                 "forced/standard_headers.h":
                     f'#include <semaphore.h>\n#include "{source}/cmake/standard_headers.h"\n'})
    libc = ["-isystem", tree / "libc"]
    ok, err = compile_engine(allowed + "int f() { return 0; }\n", stubs,
                             tree / "forced/forbidden.h", libc)
    expect("a standard header reading <fcntl.h> compiles", ok)
    ok, err = compile_engine("#include <fcntl.h>\n", stubs, tree / "forced/forbidden.h", libc)
    expect("engine code including <fcntl.h> there still does not", not ok and "engine code" in err)

if failures:
    print(f"{len(failures)} wall(s) down: " + "; ".join(failures), file=sys.stderr)
    sys.exit(1)
