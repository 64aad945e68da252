#!/usr/bin/env bash
# Builds the console program and runs it on the bundled example project: a
# small CANopen device (mandatory objects, one receive and one transmit PDO,
# a few manufacturer objects). The generated files land in a new folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
cmake -S . -B "$ZVX_BUILD_DIR" -G Ninja >/dev/null
cmake --build "$ZVX_BUILD_DIR" -j "$ZVX_JOBS" --target zvx_cli
out=$(mktemp -d /tmp/zvx-example.XXXXXX)
cp examples/pump.qvxt "$out/"
status=0
"$ZVX_BUILD_DIR/bin/zvx_cli" -project "$out/pump.qvxt" || status=$?
echo
echo "Files in $out:"
ls -l "$out"
exit $status
