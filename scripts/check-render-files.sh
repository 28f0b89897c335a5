#!/usr/bin/env bash
# zephra-render on files it did not make: channel masks, Broadcast WAV chunks, streamed headers,
# pipes and outputs that would clip. Each case states the exit status it wants and what the written
# file must hold; the fixtures come from render-fixtures.py, which shares no code with the tool.
#   check-render-files.sh ZEPHRA_RENDER ZEPHRA_DEMO_SCENE WORK_DIR
set -uo pipefail
render=$(realpath "$1") demo=$(realpath "$2") work=$3
fixtures="$(cd "$(dirname "$0")" && pwd)/render-fixtures.py"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fixture() { python3 "$fixtures" "$@"; }

failed=0
check() { # label, condition (shell text), message
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1: $3"; failed=1; fi
}
run() { # runs the tool, keeps its status, stdout and stderr
    "$render" "$@" > out.txt 2> err.txt
    status=$?
}

# Routing from the channel mask: every speaker's tone must come out of the channel that names it
# (the surround monitor writes the routed input in the standard order of its width: rears before sides).
for case in "8 63F L R C LFE Lsr Rsr Ls Rs" "6 60F L R C LFE Ls Rs" "6 3F L R C LFE Ls Rs" \
            "8 0 L R C LFE Lsr Rsr Ls Rs"; do
    read -r channels mask expected <<< "$case"
    fixture make "in-$mask.wav" --channels "$channels" --mask "$mask" --seconds 0.3
    run --monitor input-surround "in-$mask.wav" "out-$mask.wav"
    got=$(fixture speakers "out-$mask.wav" 2> /dev/null)
    check "mask 0x$mask routed" '[ $status -eq 0 ] && [ "$got" = "$expected" ]' "status $status, speakers '$got', want '$expected'"
done
check "surround output names its speakers" '[ "$(fixture mask out-63F.wav)" = 0x63f ] && [ "$(fixture mask out-60F.wav)" = 0x60f ]' \
    "masks $(fixture mask out-63F.wav) $(fixture mask out-60F.wav)"
run in-63F.wav stereo.wav
check "stereo output has mask 0x3, summary names the mask" '[ "$(fixture mask stereo.wav)" = 0x3 ] && grep -q "channel mask 0x63F" out.txt' \
    "mask $(fixture mask stereo.wav); $(head -n 1 out.txt)"

fixture make in-137.wav --mask 137 --seconds 0.2
run in-137.wav refused.wav
check "6.0 (0x137) refused in one line" '[ $status -eq 1 ] && [ "$(wc -l < err.txt)" -eq 1 ] && grep -q "6.0" err.txt && [ ! -e refused.wav ]' \
    "status $status: $(cat err.txt)"
run --routing DTS2 --monitor input-surround in-63F.wav forced.wav
check "--routing wins over the mask, with a warning" \
    '[ $status -eq 0 ] && grep -q "overrides the file.s channel mask 0x63F" err.txt && [ "$(fixture speakers forced.wav)" = "L R C LFE Ls Rs Lsr Rsr" ]' \
    "status $status, speakers '$(fixture speakers forced.wav)': $(cat err.txt)"

# The demo scene is written with mask 0x63F; its seek must find the sides 10 ms and the rears 20 ms late.
"$demo" --seconds 3 scene.wav > /dev/null
run --seek-delay scene.wav scene-stereo.wav
check "seek on a 0x63F file finds sides 10 ms, rears 20 ms" \
    'grep -q "Ls 10.00 ms" out.txt && grep -q "Lsr 20.00 ms" out.txt' "$(grep seek out.txt)"

# At 96 kHz the seek looks 15.98 ms far: the demo's 20 ms rears are not found, said, and exit status 3.
"$demo" --seconds 3 --rate 96000 scene96.wav > /dev/null
run --seek-delay scene96.wav scene96-stereo.wav
check "a 96 kHz seek says what it did not find" \
    '[ $status -eq 3 ] && grep -q "Lsr not found within 15.98 ms" out.txt && grep -q "did not find Lsr, Rsr" err.txt' \
    "status $status: $(grep seek out.txt) $(cat err.txt)"

# Broadcast WAV: the bext and iXML chunks reach the output as they were.
fixture make bwf.wav --mask 60F --seconds 0.2 --bext-time-reference 172800000 --bext-description "Reel 3 mix" --ixml "<BWFXML><SCENE>12</SCENE></BWFXML>"
run bwf.wav bwf-stereo.wav
check "bext and iXML carried over" \
    '[ $status -eq 0 ] && [ "$(fixture chunk bwf.wav bext)" = "$(fixture chunk bwf-stereo.wav bext)" ] && [ "$(fixture chunk bwf.wav iXML)" = "$(fixture chunk bwf-stereo.wav iXML)" ]' \
    "status $status, bext '$(fixture chunk bwf-stereo.wav bext | cut -c1-40)…'"

# Pipes: a WAV stream with unknown sizes in, a WAV out; the same file as a render between files.
fixture make streamed.wav --mask 63F --seconds 0.5 --streamed
fixture make plain.wav --mask 63F --seconds 0.5
run plain.wav plain-stereo.wav
cat streamed.wav | "$render" - - > piped-stereo.wav 2> err.txt
status=$?
check "pipe in and out equals a file render" '[ $status -eq 0 ] && cmp -s piped-stereo.wav plain-stereo.wav' \
    "status $status, $(fixture frames piped-stereo.wav) frames: $(cat err.txt)"
fixture make plain.bw64 --mask 63F --seconds 0.5 --bw64
run plain.bw64 bw64-stereo.wav
check "BW64 input read, by content, like its WAV twin" '[ $status -eq 0 ] && cmp -s bw64-stereo.wav plain-stereo.wav' "status $status: $(cat err.txt)"
cp plain.wav plain.data
run plain.data named-by-content.wav
check "input type told by content" '[ $status -eq 0 ]' "status $status: $(cat err.txt)"

# An output that would clip in 24 bits is refused; allowed, it is written, counted and flagged.
fixture make hot.wav --mask 60F --seconds 0.3 --level -0.5
run hot.wav hot-stereo.wav
check "clipping 24-bit output refused" '[ $status -eq 1 ] && grep -q "samples beyond full scale" err.txt && [ ! -e hot-stereo.wav ]' \
    "status $status: $(cat err.txt)"
run --allow-clipping --report hot.json hot.wav hot-stereo.wav
clipped=$(python3 -c 'import json,sys; print(json.load(open("hot.json"))["written"]["clippedSamples"])' 2> /dev/null)
check "--allow-clipping writes, warns and exits 3" '[ $status -eq 3 ] && [ -s hot-stereo.wav ] && [ "${clipped:-0}" -gt 0 ]' \
    "status $status, clipped '$clipped': $(cat err.txt)"
run --float hot.wav hot-float.wav
check "a float output of the same mix is not clipped" '[ $status -eq 0 ]' "status $status: $(cat err.txt)"

# A preset value that cannot be read is named, and its default used.
run plain.wav saved.wav --save-preset saved.nap
sed -E 's/TrimMSC="[^"]*"/TrimMSC="abc"/' saved.nap > unreadable.nap
run --preset unreadable.nap plain.wav from-preset.wav
check "unreadable preset value named in a warning" '[ $status -eq 0 ] && [ "$(grep -c "TrimMSC=\"abc\"" err.txt)" -eq 1 ]' "status $status: $(cat err.txt)"

# Failures reported before any audio is rendered, and targets out of range.
run --report missing-folder/r.json plain.wav never.wav
check "--report into a missing folder fails first" '[ $status -eq 1 ] && [ ! -e never.wav ]' "status $status: $(cat err.txt)"
run --target-loudness -99 plain.wav never.wav
check "--target-loudness -99 is a usage error" '[ $status -eq 2 ]' "status $status: $(cat err.txt)"
run --target-loudness -5 plain.wav loud.wav
check "a target the true-peak limit keeps out of reach exits 3" '[ $status -eq 3 ] && grep -q "target missed" err.txt' \
    "status $status: $(cat err.txt)"
exit $failed
