#!/usr/bin/env bash
# Builds every target with the address and undefined-behaviour sanitizers in
# a build folder of its own (build-asan) and runs the whole test suite there.
# Any sanitizer finding ends the program that made it, so its test fails.
# Arguments are passed to ctest (e.g. -R textform).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
dir=${ZVX_SANITIZE_DIR:-build-asan}
cmake -S . -B "$dir" -G Ninja -DZVX_BUILD_TESTS=ON -DZVX_SANITIZE=ON >/dev/null
cmake --build "$dir" -j "$ZVX_JOBS"
# The program's own crash handler is under test (crash logs), so fatal
# signals stay with it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside system libraries (font configuration, X and D-Bus clients)
# that the program does not own.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
ctest --test-dir "$dir" --output-on-failure -j "$ZVX_JOBS" "$@"
