#!/usr/bin/env bash
# Runs the GUI tests (CTest label "gui") on a virtual X display and keeps
# the pictures they take of their windows and dialogs, to be looked at:
#   bash tools/screenshots.sh [output folder]     (default /tmp/zvx-screenshots)
# Builds first; the pictures are PNG files named after what they show.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
out=${1:-/tmp/zvx-screenshots}
mkdir -p "$out"
cmake -S . -B "$ZVX_BUILD_DIR" -G Ninja -DZVX_BUILD_TESTS=ON >/dev/null
cmake --build "$ZVX_BUILD_DIR" -j"$ZVX_JOBS"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/run"
chmod 700 "$home/run"
status=0
for name in $(ctest --test-dir "$ZVX_BUILD_DIR" -L gui -N | sed -n 's/^ *Test *#[0-9]*: *//p'); do
  echo "== $name"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb ZVX_SCREENSHOT_DIR=$out \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$ZVX_BUILD_DIR/bin/$name" -silent || status=1
done
ls -1 "$out"
exit $status
