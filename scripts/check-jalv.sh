#!/usr/bin/env bash
# The built LV2 in jalv 1.6, a host that shows the plug-in's properties and sizes its window from the
# editor, on a JACK dummy server of its own and the X display (xvfb-run in CI):
#  - jalv.gtk3 with its generic controls must hear every property's value from the plug-in with the
#    first blocks, "Monitor In/Out" and "Monitor Srd/Dwn" as 1 (otherwise it shows 0 for them);
#  - jalv.gtk3 and jalv.qt5 must open the editor whole, at 1061 x 441 (on a screen narrower than one
#    and a half editors, as xvfb-run's 1280 px, jalv.qt5 cuts it off when the editor does not declare
#    its size);
#  - nothing from the plug-in on their output but jalv's own lines.
#   check-jalv.sh LV2_ARTEFACTS_DIR WORK_DIR
set -euo pipefail
bundles=$1 work=$2
for tool in jackd jack_wait jalv.gtk3 jalv.qt5 xwininfo; do
    command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/install-deps.sh --test installs it)"; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "no X display (run under xvfb-run)"; exit 1; }
rm -rf "$work" && mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
# Qt warns on standard error without a runtime folder.
export XDG_RUNTIME_DIR=$work/runtime

uri=$(sed -n 's/^<\(.*zephra-downmix\)>$/\1/p' "$bundles/ZephraDownmix.lv2/manifest.ttl")
export LV2_PATH=$bundles JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER=zephra-check-$$
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2> /dev/null || true' EXIT
jack_wait -w -t 10 > /dev/null 2>&1 || { cat "$work/jackd.log"; echo "the JACK dummy server did not start"; exit 1; }

failed=0
fail() { echo "FAIL $*"; failed=1; }

# The size (WIDTHxHEIGHT) of the window jalv embeds the editor in, empty while there is none: the
# child of jalv's top level with the editor's height.
editor_window_size() {
    xwininfo -root -tree | grep -E '"jalv\.(gtk3|qt5)"' | grep -o ' [0-9]\+x441+' | tr -d ' +' | head -n 1 || true
}

# Runs one jalv front end until READY (a command) succeeds or 30 seconds pass; its output lands in
# WORK_DIR/NAME.log.
run_jalv() { # name, ready, command...
    local name=$1 ready=$2
    shift 2
    "$@" "$uri" < /dev/null > "$work/$name.log" 2>&1 &
    local pid=$!
    for _ in $(seq 60); do
        sleep 0.5
        eval "$ready" > /dev/null && break
    done
    eval "$ready" > "$work/$name.ready" || true
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
}

run_jalv gtk3-dump 'grep -q "zephra-downmix:p103>" "$work/gtk3-dump.log"' jalv.gtk3 -g -d
reported=$(grep -o "zephra-downmix:p[0-9]\{3\}> ;" "$work/gtk3-dump.log" | sort -u | wc -l)
[ "$reported" -eq 104 ] || fail "jalv heard $reported of the 104 properties from the plug-in"
for property in p032 p033; do
    grep -A1 "zephra-downmix:$property> ;" "$work/gtk3-dump.log" | grep -q 'patch:value "1.0"' \
        || fail "jalv did not hear $property (monitor switch) as 1"
done

for front in gtk3 qt5; do
    run_jalv "$front" '[ -n "$(editor_window_size)" ] && editor_window_size' "jalv.$front"
    size=$(cat "$work/$front.ready")
    [ "$size" = 1061x441 ] || fail "jalv.$front shows the editor at '${size:-no size}', not 1061x441"
    # jalv prints its settings; the plug-in adds nothing.
    stray=$(grep -v -E '^(Plugin|UI|JACK Name|Sample rate|Block length|MIDI buffers|Comm buffers|Update rate): |^Exiting\.\.\.$|^$' "$work/$front.log" || true)
    [ -z "$stray" ] || fail "jalv.$front printed lines of the plug-in's, first: $(head -n 1 <<< "$stray")"
done

[ "$failed" -eq 0 ] && echo "ok   jalv.gtk3 hears all 104 property values; jalv.gtk3 and jalv.qt5 show the editor at 1061x441"
exit "$failed"
