#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the Release suite (with the hosting checks
# of the built plug-ins, under a virtual display), the built VST3 and LV2 in a real DAW, then the
# unit suites under AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency tests under
# ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The instance-link library scripts/run.sh installed must not join the tests: an empty common files
# folder (the link tests bring their own library).
export TESSALY_COMMON_FILES_DIR=$(mktemp -d)
trap 'rm -rf "$TESSALY_COMMON_FILES_DIR"' EXIT

scripts/install-deps.sh --test
scripts/build.sh release
(cd build && xvfb-run -a ctest --output-on-failure)
scripts/check-daw.sh

scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-asan && ctest --output-on-failure -R 'core|processor|fuzz')
# Where clang is present, a minute of coverage-guided fuzzing per target on top of the replays, two
# targets at a time. Its clang build of JUCE comes from ccache after the first run.
if [ -x /usr/bin/clang++ ] && [ "${ZEPHRA_FUZZ_SECONDS:-60}" -gt 0 ]; then
    scripts/fuzz.sh all "${ZEPHRA_FUZZ_SECONDS:-60}"
fi
# The editor suites also look for leaks (the hundred openings among them). Mesa's llvmpipe frees
# with free() what its LLVM allocated with new; that mismatch, and what Mesa and JUCE's OpenGL
# context keep until exit, are not ours.
(cd build-asan && ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:alloc_dealloc_mismatch=0 \
    LSAN_OPTIONS=suppressions=$root/tests/lsan-suppressions.txt xvfb-run -a ctest --output-on-failure -R '^(gl|editor-without-gl)$')

scripts/build.sh tsan
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/zephra_processor_tests --gtest_filter='*Concurrent*:*WhileAudioRuns*:DelaySeek.*:ProcessLog.*:LiveLoudness.*'
build-tsan/tests/zephra_core_tests --gtest_filter='*Concurrent*:*WhileProcessing*:Haze.*:TsSharedLock.*:LevelMeter.*'
# The editor's render thread against the message, audio and automation threads. Mesa's llvmpipe and
# its shader JIT are not instrumented: their own threads and locks are theirs (and lock-order checks
# would only see the JIT's locks taken inside JUCE's render-thread lock).
TSAN_OPTIONS=halt_on_error=1:detect_deadlocks=0:ignore_noninstrumented_modules=1 \
    xvfb-run -a build-tsan/tests/zephra_gl_tests --gtest_filter='EditorBase.*:OglGrid.*:Surface*:Gallery.*:HazeDisplay.*'
