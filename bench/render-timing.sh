#!/usr/bin/env bash
# Timed zephra-render runs, medians of RUNS (default 3):
#   - the render of a 10-minute 7.1 file with and without --loudness (CPU time, user + system);
#   - a batch of 8 one-minute files with -j 2 against the same files one after another (wall time),
#     plain and with --loudness.
#   bench/render-timing.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd) runs=${2:-3}
render=$build/tools/zephra-render demo=$build/tools/zephra-demo-scene
work=$build/bench-render
mkdir -p "$work/batch" && cd "$work"

[ -s long71.wav ] || "$demo" --seconds 600 long71.wav > /dev/null
for i in 1 2 3 4 5 6 7 8; do [ -s "batch/episode$i.wav" ] || "$demo" --seconds 60 "batch/episode$i.wav" > /dev/null; done

TIMEFORMAT='%U %S %R'
timed() { # prints "cpu wall" of the command
    local t
    t=$( { time "$@" > /dev/null 2>&1; } 2>&1 )
    awk '{ printf "%.2f %.2f\n", $1 + $2, $3 }' <<< "$t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

batchAgainstSequence() { # options...: prints "batch-wall sequential-wall"
    local batch sequence
    batch=$(timed "$render" "$@" -j 2 --output-dir out-parallel batch/episode*.wav | cut -d' ' -f2)
    sequence=$( { for f in batch/episode*.wav; do timed "$render" "$@" "$f" "out-sequential-$(basename "$f")"; done; } \
                | awk '{ s += $2 } END { printf "%.2f\n", s }')
    echo "$batch $sequence"
}
ratioLine() { # label, "batch sequence" lines
    local par seq
    par=$(cut -d' ' -f1 <<< "$2" | median) seq=$(cut -d' ' -f2 <<< "$2" | median)
    echo "8 one-minute files$1, wall seconds: -j 2 batch $par, one after another $seq (ratio $(awk -v a="$par" -v b="$seq" 'BEGIN { printf "%.2f", a / b }'))"
}

plain=() loud=() batchPlain="" batchLoud=""
for run in $(seq "$runs"); do
    plain+=("$(timed "$render" long71.wav long-stereo.wav | cut -d' ' -f1)")
    loud+=("$(timed "$render" --loudness long71.wav long-stereo.wav | cut -d' ' -f1)")
    batchPlain+="$(batchAgainstSequence)"$'\n'
    batchLoud+="$(batchAgainstSequence --loudness)"$'\n'
done

p=$(printf '%s\n' "${plain[@]}" | median) l=$(printf '%s\n' "${loud[@]}" | median)
echo "10-minute 7.1 render, CPU seconds: plain $p, --loudness $l (+$(awk -v a="$p" -v b="$l" 'BEGIN { printf "%.1f", (b / a - 1) * 100 }') %)"
ratioLine "" "${batchPlain%$'\n'}"
ratioLine " with --loudness" "${batchLoud%$'\n'}"
rm -f long-stereo.wav out-sequential-*.wav && rm -rf out-parallel
