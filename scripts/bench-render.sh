#!/usr/bin/env bash
# zephra-render beside sox folding the same long 7.1 float file to stereo: wall and user time and peak
# memory of each (not part of CI; needs sox).
#   bench-render.sh [SECONDS] [WORK_DIR]     default 600 s (10 minutes), /tmp/zephra-render-bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600} work=${2:-/tmp/zephra-render-bench}
mkdir -p "$work"
"$root/build/tools/zephra-demo-scene" --seconds "$seconds" "$work/long-71-int.wav" > /dev/null
sox "$work/long-71-int.wav" -e floating-point -b 32 "$work/long-71.wav"
rm -f "$work/long-71-int.wav"

timed() { # label, command...
    local label=$1; shift
    /usr/bin/time -f "$label: wall %e s, user %U s, peak RSS %M kB" "$@" > /dev/null
}
timed "zephra-render --float" "$root/build/tools/zephra-render" --float "$work/long-71.wav" "$work/zephra-stereo.wav"
# The same fold with the default trims (C -3 dB, Ls/Rs -3 dB, Lsr/Rsr -6 dB), no delays or filters.
timed "sox remix           " sox "$work/long-71.wav" -e floating-point -b 32 "$work/sox-stereo.wav" \
    remix 1,3v0.7071,5v0.7071,7v0.5 2,3v0.7071,6v0.7071,8v0.5
rm -f "$work/long-71.wav" "$work/zephra-stereo.wav" "$work/sox-stereo.wav"
