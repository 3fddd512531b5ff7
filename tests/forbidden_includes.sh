#!/usr/bin/env bash
# The engine talks to the world only through its Host: no window system, font, codec or clock
# headers, and no reading of the environment or the system clock of its own.
set -u
src=${1:?source folder}
dirs=("$src/app" "$src/script" "$src/text" "$src/graphics" "$src/media" "$src/save")
pattern='#include *[<"](SDL|ft2build|freetype|fontconfig|libav|png\.h|jpeglib|gif_lib|archive\.h|chrono|ctime|time\.h|sys/|unistd|dirent|fstream)|getenv\(|std::chrono|fopen\(|time\(nullptr|[^_]time\(NULL'
if grep -rnE "$pattern" "${dirs[@]}" --include='*.h' --include='*.cpp'; then
  echo "engine code reaches past its Host (see above)" >&2
  exit 1
fi
exit 0
