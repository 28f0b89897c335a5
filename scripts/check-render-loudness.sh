#!/usr/bin/env bash
# zephra-render's loudness-matched renders, its true-peak cap and its batch mode.
#   check-render-loudness.sh ZEPHRA_RENDER ZEPHRA_DEMO_SCENE WORK_DIR
set -uo pipefail
render=$1 demo=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

"$demo" --seconds 8 scene71.wav > /dev/null || { echo "cannot make the 7.1 scene"; exit 1; }
# Every fold-down trim 4 dB up from its default: the stereo version comes out 2 LU louder than the input.
louder=(TrimMSC=1dB TrimMSL=4dB TrimMSR=4dB TrimMSLs=1dB TrimMSRs=1dB TrimMSLsr=-2dB TrimMSRsr=-2dB)

failed=0
check() { # label, python expression over the report `r` (and `out`, the tool's stdout)
    if python3 -c "import json,sys; r=json.load(open('$3')); out=open('$4').read(); sys.exit(0 if ($2) else 1)"; then
        echo "ok   $1"
    else
        echo "FAIL $1: $(python3 -c "import json; print(json.dumps(json.load(open('$3'))['loudness']))")"; failed=1
    fi
}

"$render" --report plain.json scene71.wav plain.wav "${louder[@]}" > plain.txt || { echo "FAIL plain render"; exit 1; }
check "the fold-down is 2 LU louder" "abs(r['loudness']['delta'] - 2.0) < 0.3" plain.json plain.txt

"$render" --match-loudness --report matched.json scene71.wav matched.wav "${louder[@]}" > matched.txt || { echo "FAIL matched render"; exit 1; }
check "--match-loudness lands within 0.1 LU" \
      "abs(r['loudness']['delta']) <= 0.1 and not r['loudness']['gain']['cappedByTruePeak'] and out.count('gain -2.') == 1" matched.json matched.txt
# The written file carries the gain: its sample peaks sit that much below the plain render's.
check "the written file carries the gain" \
      "abs(r['peaks']['output']['L'] - json.load(open('plain.json'))['peaks']['output']['L'] - r['loudness']['gain']['applied']) < 0.05" \
      matched.json matched.txt

# A capped gain misses the target: written, with exit status 3.
"$render" --target-loudness -6 --true-peak-limit -1.5 --report capped.json scene71.wav capped.wav > capped.txt 2> /dev/null
[ $? -eq 3 ] || { echo "FAIL capped render: exit status is not 3"; exit 1; }
check "a true-peak limit caps the gain, said in one line" \
      "r['loudness']['gain']['cappedByTruePeak'] and r['loudness']['gain']['applied'] < r['loudness']['gain']['wanted'] \
       and max(r['loudness']['output']['truePeak'].values()) <= -1.5 + 0.05 and out.count('true-peak limit -1.5 dBTP') == 1" capped.json capped.txt

# A batch with a corrupt file in the middle: the others are written, one error line, exit status 1.
mkdir -p batch && cp scene71.wav batch/first.wav && cp scene71.wav batch/third.wav && echo "not audio" > batch/second.wav
"$render" -j 2 --output-dir out --report reports batch/first.wav batch/second.wav batch/third.wav "${louder[@]}" > batch.txt 2> batch-err.txt
rc=$?
if [ $rc -eq 1 ] && [ -s out/first.wav ] && [ -s out/third.wav ] && [ ! -e out/second.wav ] \
   && [ "$(grep -c '^FAIL .*second.wav: not a readable' batch.txt)" -eq 1 ] && [ "$(grep -c '^ok ' batch.txt)" -eq 2 ] \
   && [ -s reports/first.wav.json ] && [ -s reports/third.wav.json ] && [ ! -e reports/second.wav.json ] && [ ! -s batch-err.txt ]; then
    echo "ok   batch with a corrupt file: $(tr '\n' '|' < batch.txt)"
else
    echo "FAIL batch with a corrupt file: exit $rc, $(ls out reports 2>&1 | tr '\n' ' '), stdout: $(cat batch.txt), stderr: $(cat batch-err.txt)"; failed=1
fi
if cmp -s out/first.wav plain.wav; then echo "ok   a batch output equals the single render"; else echo "FAIL batch output differs from the single render"; failed=1; fi

exit $failed
