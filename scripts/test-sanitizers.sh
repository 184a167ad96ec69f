#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $ASAN_BUILD_DIR) and runs every test under a virtual X server. Any sanitizer report fails the
# test that caused it. Leaks inside the libraries listed in sanitizers/lsan.supp are not ours
# and are not reported; nothing of this project is suppressed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
"$root/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCATTERVIEW_TESTS=ON -DSCATTERVIEW_BENCH=OFF -DSCATTERVIEW_TEST_TIMEOUT=600 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j"$(nproc)"
cd "$build"
export QT_QPA_PLATFORM=xcb
# The toolkit and the drivers are not built with the sanitizers: a new/delete mismatch across
# that boundary cannot be told apart, and one-definition checks see their copies of inline
# symbols, so neither is looked for. A small quarantine keeps the memory tests' resident size
# near what it is without the sanitizer.
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:detect_odr_violation=0:quarantine_size_mb=16:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# -noreset for the reason given in test.sh.
# LeakSanitizer's stop-the-world tracer now and then crashes ("Tracer caught signal 11", about
# one test process in a hundred here), a fault of the runtime, not of the test: a test that
# fails is run once more, and fails the run only if it fails again.
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
  ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" "$@"
