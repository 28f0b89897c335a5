#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh product   the plug-ins, the receiver, the instance-link library and the user's
#                              tools (zephra-render, zephra-demo-scene, zephra-store) (Release) -> build/
#   scripts/build.sh release   everything: the product, the test tools, tests and benchmarks     -> build/
#   scripts/build.sh asan      tests and fuzz replays under ASan + UBSan       -> build-asan/
# (the coverage-guided fuzz targets build with clang: scripts/fuzz.sh -> build-fuzz/)
#   scripts/build.sh tsan      tests under ThreadSanitizer                      -> build-tsan/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}

# ccache: clones in other folders and JUCE's __DATE__/__TIME__ still hit the cache (the sanitizer
# flavours build with debug info, which would otherwise tie each object to its build folder).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

case "$flavour" in
    product) dir=build;      extra=(-DCMAKE_BUILD_TYPE=Release)
             targets=(ZephraDownmix_All ZephraReceive_All ZephraHiveCom zephra-render zephra-demo-scene zephra-store) ;;
    release) dir=build;      extra=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan)    dir=build-asan; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRA_SANITIZE=address,undefined -DZEPHRA_BUILD_PLUGIN_FORMATS=OFF)
             targets=(zephra_core_tests zephra_processor_tests zephra_gl_tests zephra_state_fuzzer zephra_preset_fuzzer
                     zephra_hive_fuzzer zephra_audio_fuzzer) ;;
    tsan)    dir=build-tsan; extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRA_SANITIZE=thread -DZEPHRA_BUILD_PLUGIN_FORMATS=OFF)
             targets=(zephra_core_tests zephra_processor_tests zephra_gl_tests) ;;
    *) echo "unknown flavour '$flavour' (product, release, asan, tsan)"; exit 2 ;;
esac

cmake -S "$root" -B "$root/$dir" -G Ninja "${extra[@]}" > /dev/null
if [ "$flavour" = release ]; then
    cmake --build "$root/$dir"
else
    cmake --build "$root/$dir" --target "${targets[@]}"
fi
