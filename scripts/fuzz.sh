#!/usr/bin/env bash
# Builds libFuzzer targets with clang (ASan + UBSan, coverage on all code) in build-fuzz/ and runs
# them from their committed corpus. New inputs go to build-fuzz/corpus/TARGET, findings to
# build-fuzz/findings/TARGET.
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options]   TARGET: state, preset, hive, audio or all
#                                                        ("all" runs two targets at a time)
#   scripts/fuzz.sh TARGET merge                         minimises the grown corpus into tests/fuzz-corpus/TARGET
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: fuzz.sh state|preset|hive|audio|all SECONDS|merge [libFuzzer options]"
target=${1:?$usage}
seconds=${2:?$usage}
shift 2
all_targets=(state preset hive audio)
if [ "$target" = all ]; then targets=("${all_targets[@]}"); else targets=("$target"); fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

build=$root/build-fuzz
if [ ! -f "$build/build.ninja" ]; then
    CC=/usr/bin/clang CXX=/usr/bin/clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPHRA_BUILD_PLUGIN_FORMATS=OFF \
        -DZEPHRA_SANITIZE=address,undefined,fuzzer-no-link \
        -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=undefined -DCMAKE_C_FLAGS=-fno-sanitize-recover=undefined > /dev/null
fi
cmake --build "$build" -j 2 --target $(printf 'zephra_%s_fuzzer ' "${targets[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run() { # target
    local fuzzer=$build/tests/zephra_$1_fuzzer committed=$root/tests/fuzz-corpus/$1
    local grown=$build/corpus/$1 findings=$build/findings/$1 options=()
    # A session of 48 operations takes up to 600 bytes.
    if [ "$1" = audio ]; then options=(-max_len=600 -len_control=0); fi
    mkdir -p "$grown" "$findings"
    if [ "$seconds" = merge ]; then
        local staging=$build/merge/$1
        rm -rf "$staging" && mkdir -p "$staging"
        "$fuzzer" -merge=1 -rss_limit_mb=2048 "${@:2}" "$staging" "$committed" "$grown"
        # Named inputs are seeds and regression cases: they stay, under their names.
        local named
        for named in $(find "$committed" -type f ! -regex '.*/[0-9a-f]\{40\}'); do
            rm -f "$staging/$(sha1sum < "$named" | cut -d' ' -f1)"
            cp "$named" "$staging/"
        done
        rm -rf "$committed" && mv "$staging" "$committed"
        echo "$1: $(ls "$committed" | wc -l) inputs in $committed"
    else
        "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -detect_leaks=0 -print_final_stats=1 \
            -artifact_prefix="$findings/" "${options[@]}" "${@:2}" "$grown" "$committed"
    fi
}

if [ ${#targets[@]} -eq 1 ]; then
    run "$target" "$@"
    exit
fi

# Two targets at a time, one a core.
failed=()
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pair=("${targets[@]:i:2}")
    pids=()
    for t in "${pair[@]}"; do
        run "$t" "$@" > "$build/fuzz-$t.log" 2>&1 &
        pids+=($!)
    done
    for j in "${!pids[@]}"; do wait "${pids[j]}" || failed+=("${pair[j]}"); done
done
for t in "${targets[@]}"; do
    echo "== $t"
    grep -E "^(stat::|Done)" "$build/fuzz-$t.log" || true
done
for t in "${failed[@]}"; do
    echo "== $t FAILED"
    tail -40 "$build/fuzz-$t.log"
done
[ ${#failed[@]} -eq 0 ]
