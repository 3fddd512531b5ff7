#!/usr/bin/env python3
"""The engine, the port and the formats compile where size_t has 32 bits (-m32, syntax only).

size32_test.py SOURCE_DIR CXX FORBIDDEN_DIR: each file as its floor builds it, warnings as errors.
Skipped (77) when the compiler has no 32-bit standard library (Debian: g++-multilib). A formats
file whose library has no 32-bit headers here (jconfig.h) is named and left out.
"""
import concurrent.futures
import pathlib
import re
import subprocess
import sys

source = pathlib.Path(sys.argv[1]).resolve()
cxx, stubs = sys.argv[2], sys.argv[3]
base = [cxx, "-m32", "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror"]

probe = subprocess.run(base + ["-x", "c++", "-"], input="#include <string>\n", text=True,
                       capture_output=True)
if probe.returncode != 0:
    print("no 32-bit standard library for " + cxx)
    sys.exit(77)

libraries = subprocess.run(["pkg-config", "--cflags", "freetype2", "fontconfig", "libpng",
                            "libarchive", "libcdio"], capture_output=True, text=True).stdout.split()
ENGINE = ("script", "text", "graphics", "media", "save", "engine", "app", "check")
jobs = []
for path in sorted((source / "src").rglob("*.cpp")):
    rel = path.relative_to(source / "src").parts
    if rel[0] in ENGINE:
        jobs.append((path, ["-I", stubs, "-I", source / "src", "-include",
                            source / "cmake/forbidden.h"]))
    elif rel[0] == "formats" or (rel[0] == "platform" and len(rel) == 2):
        jobs.append((path, ["-I", source / "src", *libraries]))


def run(job):
    path, flags = job
    return path, subprocess.run(base + flags + [path], capture_output=True, text=True).stderr


failed = skipped = 0
with concurrent.futures.ThreadPoolExecutor(4) as pool:
    for path, err in pool.map(run, jobs):
        # GCC's words, then clang's.
        missing = re.search(r"fatal error: '?([^':\s]+)'?(?:: No such file| file not found)", err)
        if missing and not missing.group(1).startswith(("formats/", "platform/")):
            print(f"skipped {path.relative_to(source)}: no 32-bit {missing.group(1)}")
            skipped += 1
        elif err:
            print(err)
            failed += 1
print(f"{len(jobs) - failed - skipped} files compile with a 32-bit size_t, {failed} do not, "
      f"{skipped} skipped")
sys.exit(1 if failed else 0)
