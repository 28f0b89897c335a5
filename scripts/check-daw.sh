#!/usr/bin/env bash
# Drives a real DAW (Debian's Ardour 7, headless through its Lua session tool, dummy audio backend)
# through a user's flow with the built VST3 and LV2: a session with one 8-channel track holding a
# 3-second 7.1 float WAV, our plug-in on it (8 in, 2 out) feeding the master bus, then an export of
# the session range. Every run must exit cleanly, report the chain's latency (3072, 8192 with the
# Spectral 8192 bass-fold) and export the same stereo file as our own offline render of the input
# with the same settings (latency compensated: no lag). A parameter set in a saved VST3 session must
# come back when the session is reopened.
# Last, the DAW's crash rate with our VST3 is measured against a control plug-in of its own.
#   scripts/check-daw.sh [RUNS [CRASH_RUNS]]
#     RUNS        exports per format at 48 kHz / 1024 (default 10), then one export each at 64 and
#                 4096 samples and at 44.1 and 96 kHz, and one through the VST3 with the bass-fold in
#                 Spectral 8192
#     CRASH_RUNS  exports each of our VST3 and of the control for the crash rate (default 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
crash_runs=${2:-30}
source "$root/scripts/daw/ardour.sh"
daw_require_ardour

artefacts="$root/build/ZephraDownmix_artefacts/Release"
tools="$root/build/tools"
work="$root/build/daw-check"
rm -rf "$work"

# A home of its own: Ardour sees our two bundles and nothing a user installed.
export HOME="$work/home"
daw_make_home "$HOME"
# Debian's Ardour 7.3 corrupts its own heap in some headless exports, with no plug-in loaded at all:
# its export start races with the engine thread, and its export graph's thread pool widens the
# window. One worker keeps the rate low; a run whose DAW crashes anyway in its own code is tried
# again (see make_session and export_and_check).
export ARDOUR_CONCURRENCY=1
host_attempts=5
export LV2_PATH="$HOME/.lv2"
vst3_uid=$(daw_add_vst3 "$HOME" "$artefacts/VST3/ZephraDownmix.vst3")
lv2_uri=$(daw_add_lv2 "$HOME" "$artefacts/LV2/ZephraDownmix.lv2")
[ -n "$vst3_uid" ] && [ -n "$lv2_uri" ] || { echo "FAIL: plug-in identities not found"; exit 1; }

failures=0
host_faults=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Makes the session for one format, rate and block size, with the input and our reference render.
# Settings, if any, go into the plug-in's saved state (normalised, "Key=value ...": Ardour offers no
# controls for a VST3's parameters that are not automatable) and to the render (Key=value in units).
make_session() { # name format rate block [plug-in state settings [render settings ...]]
    local name=$1 format=$2 rate=$3 block=$4 state=${5:-} dir="$work/$1"
    shift $(($# < 5 ? $# : 5))
    local id=$vst3_uid
    [ "$format" = LV2 ] && id=$lv2_uri
    "$tools/zephra-demo-scene" --seconds 3 --rate "$rate" "$work/$name-scene.wav"
    sox "$work/$name-scene.wav" -e floating-point -b 32 "$work/$name-input.wav"
    "$tools/zephra-render" --float "$work/$name-input.wav" "$work/$name-reference.wav" "$@" > /dev/null
    local attempt status crash
    for attempt in $(seq 1 "$host_attempts"); do
        rm -rf "$dir"
        status=0
        lua_in_gdb create-session.lua ZD_SESSION_DIR="$dir" ZD_SESSION_NAME="$name" ZD_RATE="$rate" ZD_BLOCK="$block" \
            ZD_PLUGIN_TYPE="$format" ZD_PLUGIN_ID="$id" || status=$?
        crash=$(crash_in_step)
        [ "$crash" = host ] || break
        host_faults=$((host_faults + 1))
        echo "note: creating $name: the DAW crashed in its own code; trying again"
    done
    cp "$work/step.log" "$work/$name-create.log"
    if [ -n "$crash" ] || [ "$status" -ne 0 ] || ! grep -q 'ZD track Surround: 8 in, 2 out' "$work/$name-create.log"; then
        sed -n '/received signal/,$p' "$work/$name-create.log" | head -n 30
        grep -v '^\[New Thread\|^\[Thread' "$work/$name-create.log" | tail -n 10
        return 1
    fi
    daw_place_input "$dir" "$name" "$rate" "$work/$name-input.wav"
    # shellcheck disable=SC2086 # the settings are words
    [ -z "$state" ] || python3 "$root/scripts/daw/set-plugin-state.py" "$dir/$name.ardour" $state
}

# Runs one of our Lua scripts in the DAW, its output (with a crash's stack) in step.log.
lua_in_gdb() { # script [VAR=value ...]
    daw_run_lua "$work/step.log" "$@"
}

# One step of export-session.lua on a made session.
session_step() { # name rate block step [VAR=value ...]
    local name=$1 rate=$2 block=$3 step=$4
    shift 4
    lua_in_gdb export-session.lua ZD_SESSION_DIR="$work/$name" ZD_SESSION_NAME="$name" ZD_RATE="$rate" ZD_BLOCK="$block" \
        ZD_STEP="$step" "$@"
}

# The crash in step.log, if there was one: nothing, "ours" (a frame of our plug-in is on the
# crashing thread's stack) or "host".
crash_in_step() {
    daw_crash_in "$work/step.log"
}

# Peak of the difference between two stereo files, in dBFS (sox prints -inf as a large negative).
difference_peak() {
    sox -m -v 1 "$1" -v -1 "$2" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }'
}

export_and_check() { # name rate block run [latency]
    local name=$1 rate=$2 block=$3 run=$4 latency=${5:-3072} out="$work/$1-export-$4"
    mkdir -p "$out"
    local status attempt crash
    for attempt in $(seq 1 "$host_attempts"); do
        rm -rf "$out"/*
        status=0
        session_step "$name" "$rate" "$block" export ZD_EXPORT_DIR="$out" ZD_EXPORT_NAME=mix || status=$?
        crash=$(crash_in_step)
        # Only a crash with none of our code on the crashing thread is the host's own, and tried again.
        [ "$crash" = host ] || break
        host_faults=$((host_faults + 1))
        echo "note: $name run $run: the DAW crashed in its own code ($(sed -n '/received signal/,$p' "$work/step.log" | grep -m 2 -o 'ARDOUR::[A-Za-z_:~]*\|AudioGrapher::[A-Za-z_:~]*' | tr '\n' ' ')); trying again"
    done
    if [ -n "$crash" ] || [ "$status" -ne 0 ] || ! grep -q 'ZD exported' "$work/step.log"; then
        fail "$name run $run: the DAW ended with status $status, crash: ${crash:-none}"
        sed -n '/received signal/,$p' "$work/step.log" | head -n 30
        grep -v 'Invalid Source\|Ignored format\|^\[New Thread\|^\[Thread' "$work/step.log" | tail -n 5
        return
    fi
    grep -q "latency $latency\b" "$work/step.log" || { fail "$name run $run: $(grep -o 'latency [0-9]*' "$work/step.log"), expected $latency"; return; }
    local exported
    exported=$(ls "$out"/*.wav 2> /dev/null | head -n 1)
    [ -n "$exported" ] || { fail "$name run $run: nothing exported"; return; }
    local frames peak
    frames=$(soxi -s "$exported" 2> /dev/null)
    [ "$frames" -eq "$((3 * rate))" ] || { fail "$name run $run: $frames frames exported"; return; }
    peak=$(difference_peak "$exported" "$work/$name-reference.wav")
    awk -v p="$peak" 'BEGIN { exit !(p == "-inf" || p + 0 < -100) }' \
        || { fail "$name run $run: export differs from the reference render by $peak dBFS"; return; }
    rm -rf "$out"
}

for format in VST3 LV2; do
    name="main-$format"
    make_session "$name" "$format" 48000 1024
    for run in $(seq 1 "$runs"); do
        export_and_check "$name" 48000 1024 "$run"
    done
    echo "$format: $runs exports at 48 kHz / 1024"
done

for setting in "64 48000" "4096 48000" "1024 44100" "1024 96000"; do
    read -r block rate <<< "$setting"
    for format in VST3 LV2; do
        name="stress-$format-$rate-$block"
        make_session "$name" "$format" "$rate" "$block"
        export_and_check "$name" "$rate" "$block" 1
    done
    echo "VST3, LV2: one export each at $rate Hz / $block"
done

# The bass-fold in Spectral 8192 ("Algorithm" choice 2, normalised 0.002) adds 5120 samples, which the
# DAW compensates like the rest. VST3 only: Ardour keeps an LV2's state in a file of its own, in JUCE's
# text encoding (check-hosted-render.sh checks the LV2's latency port).
make_session spectral-VST3 VST3 48000 1024 "OPBassFoldOnOff=1 Algorithm=0.002" OPBassFoldOnOff=On Algorithm=2
export_and_check spectral-VST3 48000 1024 1 8192
echo "VST3: one export at 48 kHz / 1024 with the Spectral 8192 bass-fold"

# A parameter changed in a saved session comes back when it is reopened: Ardour's control 22, which is
# our 25 (LRsr Shelf Cutoff), as Ardour lists only the automatable parameters (ours 0..2 are not).
session_step main-VST3 48000 1024 set ZD_PARAM=22 ZD_VALUE=0.625 || fail "setting a parameter"
session_step main-VST3 48000 1024 get ZD_PARAM=22 || fail "reopening the session"
grep -q 'ZD get 22 0.625000' "$work/step.log" || fail "reopened session: $(grep 'ZD get' "$work/step.log")"
echo "VST3: a changed parameter survives saving and reopening the session"

# The DAW's crash rate with our VST3 against one of its own plug-ins, in one series and with no
# export tried again: ours must not make its exports crash clearly more often. The DAW runs with
# its own number of processing threads, as for a user: there, not with one, ours has trended above
# the control. Without gdb, the series takes about two seconds an export.
DAW_GDB=0 "$root/scripts/daw-crash-rate.sh" -n "$crash_runs" -j 0 -w "$work/crash-rate" --fail-above 0.01 \
    control="lua:ACE Mute" ours="vst3:$artefacts/VST3/ZephraDownmix.vst3" \
    | grep -v '^run [0-9]*: 2 exports$' || fail "the DAW's crash rate with our VST3"

echo "DAW crashes in its own code, tried again: $host_faults"
[ "$failures" -eq 0 ] || { echo "$failures DAW check(s) failed"; exit 1; }
echo "DAW checks passed"
