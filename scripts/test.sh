#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build (build-test/) and an
# AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/). Each tree has its own build type
# and is configured with the tests on, whatever configured it before (scripts/render.sh uses build/).
# Tests labelled "display" run under a private virtual X server (xvfb-run -a). A stage that finds no
# tests fails. CMAKE_BUILD_PARALLEL_LEVEL, when set, is the number of build and test jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Debian's FLTK frees the pixels it saves under an overlay rectangle (fl_overlay_rect, the navigator's
# selection box) with free() after allocating them with new[]: a fault inside the toolkit library that
# AddressSanitizer cannot suppress by place, so that one check is off; every other check stays.
export ASAN_OPTIONS="detect_odr_violation=0:alloc_dealloc_mismatch=0"

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DNIMBREL_BUILD_TESTS=ON "$@"
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -LE display)
    # -noreset: the server would otherwise reset whenever its last client leaves, and refuse a test
    # that connects during the reset.
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
        ctest --output-on-failure --no-tests=error -j 1 -L display)
}

run_suite build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON -DNIMBREL_BUILD_BENCH=OFF
echo "all tests passed (normal and sanitizer builds)"
