#!/usr/bin/env bash
# zephra-render removes the whole latency of the chain in every bass-fold mode and monitor feed: a
# click on the fronts leaves at the frame it came in, and a click near the end is not cut off.
#   check-render-alignment.sh ZEPHRA_RENDER WORK_DIR
set -uo pipefail
render=$1 work=$2
clicks="$(cd "$(dirname "$0")" && pwd)/click-wav.py"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

failed=0
for rate in 48000 96000; do
    frames=$rate
    python3 "$clicks" write "click-$rate.wav" "$rate" 8 "$frames" 1000 $((frames - 10)) || exit 1
    for case in "output-downmix 0" "output-downmix 1" "output-downmix 2" "input-downmix 2" "output-surround 1"; do
        read -r monitor mode <<< "$case"
        label="$rate Hz, Algorithm=$mode, $monitor"
        "$render" --float --monitor "$monitor" "click-$rate.wav" out.wav OPBassFoldOnOff=On Algorithm="$mode" > /dev/null \
            || { echo "FAIL $label: the render failed"; failed=1; continue; }
        found=$(python3 "$clicks" find out.wav)
        if [ "$found" = "$frames 1000 $((frames - 10))" ]; then
            echo "ok   $label: clicks at 1000 and $((frames - 10)) of $frames frames"
        else
            echo "FAIL $label: frame count and clicks $found, expected $frames 1000 $((frames - 10))"
            failed=1
        fi
    done
done
exit $failed
