#!/usr/bin/env bash
# zephra-host opens the editor of the built VST3 and LV2 on the X display, screenshots it (it must
# not be blank) and clicks a switch with the real pointer: the host must see the parameter change,
# inside a gesture where the format carries gestures (VST3). Through the LV2 the click goes to
# "Delay Enable": the LV2 wrapper hands the bypass over as its enable port, which the host does not
# read back from the editor. The host's window must have the editor's own size (the advanced layout,
# 1061 x 441): an LV2 host learns it only from the UI's ui:resize requests, and hosts that fix the
# window when it opens (jalv.qt5) would cut the editor off otherwise. Screenshots land in OUT_DIR.
#   check-hosted-editor.sh ZEPHRA_HOST ARTEFACTS_DIR OUT_DIR
set -euo pipefail
host=$1 artefacts=$2 out=$3
mkdir -p "$out"

# Window points in the editor the plug-in opens with (a test keeps them there).
open_editor() { # zephra-host editor arguments
    local output status=0
    output=$("$host" editor "$@") || status=$?
    printf '%s\n' "$output"
    [ "$status" -eq 0 ] || return "$status"
    grep -q "editor 1061x441," <<< "$output" || { echo "FAIL the host's editor window is not 1061x441"; return 1; }
}
open_editor "$artefacts/VST3" "$out/vst3-editor.png" --click 145,15 Bypass
open_editor "$artefacts/LV2" "$out/lv2-editor.png" --click 510,57 "Delay Enable"
