#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
cmake -S . -B "$ZVX_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Check -DZVX_BUILD_TESTS=ON >/dev/null
cmake --build "$ZVX_BUILD_DIR" -j "$ZVX_JOBS"
ctest --test-dir "$ZVX_BUILD_DIR" --output-on-failure -j "$ZVX_JOBS"
