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
"$render" scene71.wav default.wav --save-preset default.nap > /dev/null || { echo "saving a preset failed"; exit 1; }
echo "not xml" > junk.nap
echo '<MYPLUGINSETTINGS CURRENTPRESET="0"/>' > state.nap
sed 's/ZephraDownmix_1/OtherProduct_1/' default.nap > other.nap
# Copies cut short: the headers promise more frames than the files hold.
for type in wav aiff flac; do
    "$demo" --seconds 0.5 "scene71.$type" > /dev/null || { echo "cannot make the 7.1 scene as $type"; exit 1; }
    head -c $(( $(stat -c %s "scene71.$type") / 2 )) "scene71.$type" > "cut.$type"
done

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
refuse "truncated WAV"       "declares 24000 frames, it holds" cut.wav existing.wav
refuse "truncated AIFF"      "declares 24000 frames, it holds" cut.aiff existing.wav
refuse "truncated FLAC"      "declares 24000 frames, it holds" cut.flac existing.wav
refuse "unknown key"         "unknown parameter" scene71.wav existing.wav Loudness=3
refuse "unknown value"       "bad value"        scene71.wav existing.wav TrimMSC=loud
refuse "out-of-range value"  "bad value"        scene71.wav existing.wav LsDelay=200ms
refuse "delay beyond 25 ms"  "longest surround delay at 48.0 kHz, 25.00 ms" scene71.wav existing.wav LsDelay=30ms
refuse "unknown routing"     "routing"          --routing Quad scene71.wav existing.wav
refuse "6-channel routing"   "routing"          --routing Film scene71.wav existing.wav
refuse "unknown option"      "unknown option"   --loud scene71.wav existing.wav
refuse "output is input"     "output is the input" scene71.wav ./sub/../scene71.wav
refuse "missing preset"      "no such preset"   --preset missing.nap scene71.wav existing.wav
refuse "broken preset"       "not a readable"   --preset junk.nap scene71.wav existing.wav
refuse "foreign preset"      "not a readable"   --preset state.nap scene71.wav existing.wav
refuse "other product"       "another product"  --preset other.nap scene71.wav existing.wav
refuse "preset over audio"   "ends in .nap"     --save-preset existing.wav scene71.wav out.wav
refuse "two loudness goals"  "exclude each other" --match-loudness --target-loudness -23 scene71.wav existing.wav
refuse "limit without goal"  "goes with --match" --true-peak-limit -2 scene71.wav existing.wav
refuse "loudness not a number" "takes a number" --target-loudness loud scene71.wav existing.wav
refuse "jobs without batch"  "-j goes with"     -j 2 scene71.wav existing.wav
refuse "no batch inputs"     "at least one INPUT" --output-dir . TrimMSC=-3dB
refuse "batch report file"   "names a folder"   --output-dir out --report r.json scene71.wav

# A saved preset renders what the settings it was saved with render; Key=value overrides a preset.
same() { # label, file a, file b
    if cmp -s "$2" "$3"; then echo "ok   $1"; else echo "FAIL $1: $2 and $3 differ"; failed=1; fi
}
"$render" scene71.wav trimmed.wav TrimMSC=-3dB LsDelay=10ms --save-preset trimmed.nap > /dev/null
"$render" --preset trimmed.nap scene71.wav from-preset.wav > /dev/null
same "preset round trip" trimmed.wav from-preset.wav
"$render" --preset default.nap scene71.wav overridden.wav TrimMSC=-3dB LsDelay=10ms > /dev/null
same "settings override the preset" trimmed.wav overridden.wav
exit $failed
