#!/usr/bin/env bash
# zephra-render refuses bad requests with a non-zero exit and one line on stderr, and leaves the
# output path alone; a good request writes it.
#   check-render-refusals.sh ZEPHRA_RENDER ZEPHRA_DEMO_SCENE WORK_DIR
set -uo pipefail
render=$1 demo=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

"$demo" --seconds 0.5 scene71.wav > /dev/null || { echo "cannot make the 7.1 scene"; exit 1; }
"$render" scene71.wav stereo.wav > /dev/null || { echo "a plain render failed"; exit 1; }
[ -s stereo.wav ] || { echo "a plain render wrote nothing"; exit 1; }
echo "not audio" > junk.wav
echo "keep" > existing.wav

failed=0
refuse() { # label, expected text in the message, arguments...
    local label=$1 expected=$2; shift 2
    "$render" "$@" > /dev/null 2> err.txt
    local rc=$? lines
    lines=$(wc -l < err.txt)
    if [ $rc -eq 0 ] || [ "$lines" -ne 1 ] || ! grep -qi -- "$expected" err.txt; then
        echo "FAIL $label: exit $rc, stderr ($lines lines): $(cat err.txt)"; failed=1
    elif [ "$(cat existing.wav)" != keep ]; then
        echo "FAIL $label: the output file was touched"; failed=1
    else
        echo "ok   $label: $(cat err.txt)"
    fi
}

refuse "wrong channel count" "2 channels"       stereo.wav existing.wav
refuse "missing file"        "no such file"     missing.wav existing.wav
refuse "unreadable file"     "not a readable"   junk.wav existing.wav
refuse "unknown key"         "unknown parameter" scene71.wav existing.wav Loudness=3
refuse "unknown value"       "bad value"        scene71.wav existing.wav TrimMSC=loud
refuse "out-of-range value"  "bad value"        scene71.wav existing.wav LsDelay=200ms
refuse "unknown routing"     "routing"          --routing Quad scene71.wav existing.wav
refuse "6-channel routing"   "routing"          --routing Film scene71.wav existing.wav
refuse "unknown option"      "unknown option"   --loud scene71.wav existing.wav
refuse "output is input"     "output is the input" scene71.wav ./sub/../scene71.wav
exit $failed
