#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the Release suite (with the hosting checks
# of the built plug-ins, under a virtual display), the built VST3 and LV2 in a real DAW, then the
# unit suites under AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency tests under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
scripts/build.sh release
(cd build && xvfb-run -a ctest --output-on-failure)
scripts/check-daw.sh

scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-asan && ctest --output-on-failure -R 'core|processor|fuzz')
# Mesa's llvmpipe frees with free() what its LLVM allocated with new; that mismatch is not ours.
(cd build-asan && ASAN_OPTIONS=$ASAN_OPTIONS:alloc_dealloc_mismatch=0 xvfb-run -a ctest --output-on-failure -R '^(gl|editor-without-gl)$')

scripts/build.sh tsan
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/zephra_processor_tests --gtest_filter='*Concurrent*:*WhileAudioRuns*:DelaySeek.*:ProcessLog.*:LiveLoudness.*'
build-tsan/tests/zephra_core_tests --gtest_filter='*Concurrent*:*WhileProcessing*:Haze.*:TsSharedLock.*:LevelMeter.*'
