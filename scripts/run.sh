#!/usr/bin/env bash
# Sets everything up and starts the game: installs the packages, builds build/marshwind and our
# sample-data command, writes the sample mission's data into data/ (the same bytes every time)
# and runs the game from the project folder (where shaders/, bootmenu/ and data/ lie). Arguments
# go to the game ("ridge" for the full game, "demo" for the demo, none for the boot menu).
# MW_BUILD_DIR may name another build folder that is configured already (as the test trees are):
# it is built as it stands, not configured again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
build="${MW_BUILD_DIR:-build}"
if [ -z "${MW_BUILD_DIR:-}" ]; then
  # The test command's configuration (its -Werror tree's): sources compiled eight at a time and
  # without precompiled headers, so that what the tests build is what this command builds.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMW_UNITY=ON \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
fi
cmake --build "$build" --target marshwind mw_sample_data
"$build"/tools/SampleData/mw_sample_data . >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. To run the game without one, start it under Xvfb with a window manager:" >&2
  echo "  xvfb-run -a -s \"-screen 0 1920x1080x24\" sh -c 'openbox & scripts/run.sh $*'" >&2
  exit 1
fi
exec "$build"/marshwind "$@"
