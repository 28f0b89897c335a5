#!/usr/bin/env bash
# Wall time and peak memory of zephra-render on a long 7.1 file (not part of CI).
#   bench-render.sh [SECONDS] [WORK_DIR]     default 600 s (10 minutes), /tmp/zephra-render-bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600} work=${2:-/tmp/zephra-render-bench}
mkdir -p "$work"
"$root/build/tools/zephra-demo-scene" --seconds "$seconds" "$work/long-71.wav"
for args in "" "--float"; do
    /usr/bin/time -f "zephra-render $args: wall %e s, user %U s, peak RSS %M kB" \
        "$root/build/tools/zephra-render" $args "$work/long-71.wav" "$work/long-stereo.wav" > /dev/null
done
rm -f "$work/long-71.wav" "$work/long-stereo.wav"
