#!/usr/bin/env bash
# Builds every target with the address and undefined-behaviour sanitizers in
# a build folder of its own (build-asan) and runs the whole test suite there.
# Any sanitizer finding ends the program that made it, so its test fails.
# Arguments are passed to ctest (e.g. -R textform). With clang's sanitizers,
# which also watch vtables for a second definition, in a folder of their own:
#   CXX=clang++ ZVX_SANITIZE_DIR=build-asan-clang bash tools/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
source tools/buildenv.sh
dir=${ZVX_SANITIZE_DIR:-build-asan}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check -DZVX_BUILD_TESTS=ON -DZVX_SANITIZE=ON >/dev/null
cmake --build "$dir" -j "$ZVX_JOBS"
# The program's own crash handler is under test (crash logs), so fatal
# signals stay with it. No other check is switched off: the one for a
# global defined in two modules (odr-violation) keeps its default, as each
# library's code is in one shared object of this build.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks of the Qt platform plugin that the tests run on (see lsan.supp),
# which the program does not own.
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
ctest --test-dir "$dir" --output-on-failure -j "$ZVX_JOBS" "$@"
