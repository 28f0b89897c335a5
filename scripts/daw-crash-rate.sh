#!/usr/bin/env bash
# Counts how often the DAW crashes exporting a session through each of several plug-ins, in one
# series: Debian's Ardour 7 headless (dummy backend), one 8-channel track holding a 3-second 7.1
# float WAV, the plug-in on it, outputs trimmed to 2 and wired to the master, saved; then each run
# reopens the session and exports its range to a 32-bit float WAV. Runs go round the subjects in
# turn, so every subject sees the same machine load; a crash is never tried again. The first
# subject is the control: each other one's count is tested against it (Fisher's exact test).
#   scripts/daw-crash-rate.sh [options] SUBJECT...
#     SUBJECT       LABEL=vst3:BUNDLE | LABEL=lv2:BUNDLE | LABEL=lua:NAME (a Lua DSP plug-in of the DAW),
#                   then any ";VAR=value" for the DAW's environment with this subject only
#     -n RUNS       exports per subject (default 20)
#     -j WORKERS    the DAW's processing threads, ARDOUR_CONCURRENCY (default 1; 0 leaves the DAW's own)
#     -w DIR        work folder (default build/daw-crash-rate)
#     --fail-above P  exit 1 when a subject's crash rate is above the control's with one-sided p < P
#   DAW_GDB=0 runs the DAW without gdb (faster; no stacks); DAW_WRAP adds a tool around it then.
#   Extra environment for the DAW goes through DAW_ENV="VAR=value ...".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/daw/ardour.sh"

runs=20 workers=1 work="$root/build/daw-crash-rate" fail_above=""
while [ $# -gt 0 ]; do
    case "$1" in
        -n) runs=$2; shift 2 ;;
        -j) workers=$2; shift 2 ;;
        -w) work=$2; shift 2 ;;
        --fail-above) fail_above=$2; shift 2 ;;
        -*) echo "unknown option $1"; exit 2 ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || { echo "usage: $0 [-n RUNS] [-j WORKERS] [-w DIR] [--fail-above P] CONTROL SUBJECT..."; exit 2; }

daw_require_ardour
tools="$root/build/tools"
rate=48000 block=1024
rm -rf "$work"
mkdir -p "$work"
if [ "$workers" != 0 ]; then export ARDOUR_CONCURRENCY=$workers; else unset ARDOUR_CONCURRENCY; fi
read -r -a daw_env <<< "${DAW_ENV:-}"

"$tools/zephra-demo-scene" --seconds 3 --rate "$rate" "$work/scene.wav"
sox "$work/scene.wav" -e floating-point -b 32 "$work/input.wav"

labels=()
declare -A crashes=() made=() subject_env=()
# Each subject has a home and a session of its own: variants of one VST3 share its class UID.
for subject in "$@"; do
    label=${subject%%=*} plugin=${subject#*=}
    subject_env[$label]=""
    if [[ $plugin == *";"* ]]; then subject_env[$label]=${plugin#*;} plugin=${plugin%%;*}; fi
    kind=${plugin%%:*} target=${plugin#*:}
    [ -n "$label" ] && [ "$label" != "$subject" ] && [ -z "${made[$label]:-}" ] \
        || { echo "subject '$subject': LABEL=KIND:TARGET with a label of its own"; exit 2; }
    home="$work/$label/home"
    daw_make_home "$home"
    case "$kind" in
        vst3) type=VST3 id=$(daw_add_vst3 "$home" "$target") ;;
        lv2)  type=LV2  id=$(daw_add_lv2 "$home" "$target") ;;
        lua)  type=Lua  id=$target ;;
        *) echo "subject '$subject': kind '$kind' is not vst3, lv2 or lua"; exit 2 ;;
    esac
    [ -n "$id" ] || { echo "subject '$subject': no plug-in identity found"; exit 1; }
    session="$work/$label/crash"
    IFS=';' read -r -a extra <<< "${subject_env[$label]}"
    HOME="$home" LV2_PATH="$home/.lv2" daw_run_lua "$work/$label/create.log" create-session.lua "${daw_env[@]}" "${extra[@]}" \
        ZD_SESSION_DIR="$session" ZD_SESSION_NAME=crash ZD_RATE=$rate ZD_BLOCK=$block ZD_PLUGIN_TYPE=$type ZD_PLUGIN_ID="$id" \
        && grep -q "ZD track Surround: 8 in" "$work/$label/create.log" \
        || { echo "subject '$label': session not made ($(daw_crash_in "$work/$label/create.log")); see $work/$label/create.log"; exit 1; }
    daw_place_input "$session" crash "$rate" "$work/input.wav"
    labels+=("$label")
    crashes[$label]=0
    made[$label]=1
done

# A run counts as a crash when the DAW took a signal; any other failure stops the series, since
# the flow itself is then broken and the counts would mean nothing.
for run in $(seq 1 "$runs"); do
    line="run $run:"
    for label in "${labels[@]}"; do
        home="$work/$label/home" log="$work/$label/run-$run.log"
        status=0
        IFS=';' read -r -a extra <<< "${subject_env[$label]}"
        HOME="$home" LV2_PATH="$home/.lv2" daw_run_lua "$log" export-session.lua "${daw_env[@]}" "${extra[@]}" \
            ZD_SESSION_DIR="$work/$label/crash" ZD_SESSION_NAME=crash ZD_RATE=$rate ZD_BLOCK=$block \
            ZD_STEP=export ZD_EXPORT_DIR="$work/$label/export" ZD_EXPORT_NAME=mix || status=$?
        crash=$(daw_crash_in "$log")
        if [ -n "$crash" ]; then
            crashes[$label]=$((crashes[$label] + 1))
            line+=" $label crashed ($crash, $(grep -m 1 -o 'double free[^"]*\|free(): [^"]*\|munmap_chunk(): [^"]*\|malloc[^"]*(): [^"]*\|corrupted [^"]*\|received signal [A-Z]*' "$log" | head -n 1))"
        elif [ "$status" -ne 0 ] || ! grep -q 'ZD exported' "$log"; then
            echo "$line $label: the DAW failed without crashing (status $status); see $log"
            exit 1
        else
            rm -f "$log"
        fi
        rm -rf "$work/$label/export"
    done
    echo "$line ${#labels[@]} exports"
done

echo "series: $runs runs per subject, ARDOUR_CONCURRENCY=${ARDOUR_CONCURRENCY:-default}, $(uptime | sed 's/.*load/load/')"
counts=()
for label in "${labels[@]}"; do counts+=("$label:$runs:${crashes[$label]}"); done
python3 "$root/scripts/daw/crash-table.py" ${fail_above:+--fail-above "$fail_above"} "${counts[@]}"
