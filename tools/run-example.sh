#!/usr/bin/env bash
# Builds the console program and runs it on the bundled example project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
cmake -S . -B "$ZVX_BUILD_DIR" -G Ninja >/dev/null
if ! cmake --build "$ZVX_BUILD_DIR" -j "$ZVX_JOBS" --target help | grep -q '^zvx_cli:'; then
  echo "run-example: the console program zvx_cli is not part of this build yet" >&2
  exit 1
fi
cmake --build "$ZVX_BUILD_DIR" -j "$ZVX_JOBS" --target zvx_cli
out=$(mktemp -d)
cp examples/example.qvxt "$out/"
"$ZVX_BUILD_DIR/bin/zvx_cli" -project "$out/example.qvxt"
echo "Generated files are in $out"
