#!/usr/bin/env bash
# Drives a real DAW (Debian's Ardour 7, headless through its Lua session tool, dummy audio backend)
# through a user's flow with the built VST3 and LV2: a session with one 8-channel track holding a
# 3-second 7.1 float WAV, our plug-in on it (8 in, 2 out) feeding the master bus, then an export of
# the session range. Every run must exit cleanly, report the chain's latency (3072, 8192 with the
# Spectral 8192 bass-fold) and export the same stereo file as our own offline render of the input
# with the same settings (latency compensated: no lag). A parameter set in a saved VST3 session must
# come back when the session is reopened.
#   scripts/check-daw.sh [RUNS]      RUNS exports per format at 48 kHz / 1024 (default 10), then
#                                    one export each at 64 and 4096 samples and at 44.1 and 96 kHz,
#                                    and one through the VST3 with the bass-fold in Spectral 8192
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ! command -v ardour7-lua > /dev/null || ! command -v sox > /dev/null || ! command -v python3 > /dev/null \
    || ! command -v gdb > /dev/null; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ardour sox python3 gdb > /dev/null
fi
lua_session_program=$(grep '^exec ' "$(command -v ardour7-lua)" | awk '{ print $2 }')

artefacts="$root/build/ZephraDownmix_artefacts/Release"
tools="$root/build/tools"
work="$root/build/daw-check"
rm -rf "$work"
mkdir -p "$work/home/.vst3" "$work/home/.lv2" "$work/home/.config/ardour7/export"

# A home of its own: Ardour sees our two bundles and nothing a user installed.
export HOME="$work/home"
# Debian's Ardour 7.3 corrupts its own heap in some headless exports, with no plug-in loaded at all:
# its export start races with the engine thread, and its export graph's thread pool widens the
# window. One worker keeps the rate low; a run whose DAW crashes anyway in its own code is tried
# again (see make_session and export_and_check).
export ARDOUR_CONCURRENCY=1
host_attempts=5
cp -R "$artefacts/VST3/ZephraDownmix.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/ZephraDownmix.lv2" "$HOME/.lv2/"
cp "$root/scripts/daw/zephra-float.preset" "$HOME/.config/ardour7/export/"
export LV2_PATH="$HOME/.lv2"

# Ardour only lists a VST3 that its scanner has indexed, and only if the index is strictly newer than
# the module (whole seconds); the index names the class by its UID.
find "$HOME/.vst3" -exec touch -d '1 minute ago' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$HOME/.vst3/ZephraDownmix.vst3"
vst3_uid=$(grep -ho 'VST3Info uid="[0-9A-F]*"' "$HOME"/.cache/ardour7/vst/*.v3i | head -n 1 | cut -d'"' -f2)
lv2_uri=$(grep -B1 -m1 'a lv2:Plugin' "$HOME/.lv2/ZephraDownmix.lv2/manifest.ttl" | head -n 1 | tr -d '<> ')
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
    local files=() audiofiles="$dir/interchange/$name/audiofiles"
    mkdir -p "$audiofiles"
    for channel in 1 2 3 4 5 6 7 8; do
        sox "$work/$name-input.wav" -e floating-point -b 32 "$audiofiles/input-$channel.wav" remix "$channel"
        files+=("input-$channel.wav")
    done
    python3 "$root/scripts/daw/place-audio.py" "$dir/$name.ardour" "$rate" "$((3 * rate))" "${files[@]}"
    # shellcheck disable=SC2086 # the settings are words
    [ -z "$state" ] || python3 "$root/scripts/daw/set-plugin-state.py" "$dir/$name.ardour" $state
}

# Runs one of our Lua scripts in the DAW's Lua session tool, under gdb so that a crash leaves the
# stack of the thread it happened on in step.log. The tool's wrapper script only sets the
# environment and execs the program: do the same here, for gdb's sake.
lua_in_gdb() { # script [VAR=value ...]
    local script=$1
    shift
    (
        eval "$(grep '^export ' "$(command -v ardour7-lua)")"
        env "$@" gdb -q -batch -iex 'set debuginfod enabled off' -ex 'set pagination off' \
            -ex run -ex 'bt 80' --args "$lua_session_program" "$root/scripts/daw/$script"
    ) > "$work/step.log" 2>&1
    # gdb's own status says nothing of the program's: read it from gdb's report.
    grep -q '^\[Inferior 1 (process [0-9]*) exited normally\]' "$work/step.log"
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
    grep -q 'received signal' "$work/step.log" || return 0
    if sed -n '/received signal/,$p' "$work/step.log" | grep -q 'ZephraDownmix'; then echo ours; else echo host; fi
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

echo "DAW crashes in its own code, tried again: $host_faults"
[ "$failures" -eq 0 ] || { echo "$failures DAW check(s) failed"; exit 1; }
echo "DAW checks passed"
