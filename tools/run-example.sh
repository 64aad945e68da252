#!/usr/bin/env bash
# Builds the console program and runs it on the bundled example projects:
# examples/pump.qvxt, a small CANopen device (mandatory objects, one receive
# and one transmit PDO, a few manufacturer objects), and examples/engine.qvxp,
# a small J1939 device (one line, transmit and receive PGNs with managed and
# application SPNs) and examples/gateway.qvxp, a gateway (CANopen line 0,
# J1939 line 1, raw CAN line 2). The generated files of each land in a new
# folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
cmake -S . -B "$ZVX_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Check >/dev/null
cmake --build "$ZVX_BUILD_DIR" -j "$ZVX_JOBS" --target zvx_cli
status=0
for project in pump.qvxt engine.qvxp gateway.qvxp; do
  out=$(mktemp -d /tmp/zvx-example.XXXXXX)
  cp "examples/$project" "$out/"
  echo "== $project"
  "$ZVX_BUILD_DIR/bin/zvx_cli" -project "$out/$project" || status=$?
  echo
  echo "Files in $out:"
  ls -l "$out"
  echo
done
exit $status
