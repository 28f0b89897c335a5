#!/usr/bin/env bash
# zephra-host opens the editor of the built VST3 and LV2 on the X display, screenshots it (it must
# not be blank) and clicks a switch with the real pointer: the host must see the parameter change,
# inside a gesture where the format carries gestures (VST3). Through the LV2 the click goes to
# "Delay Enable": the LV2 wrapper hands the bypass over as its enable port, which the host does not
# read back from the editor. Screenshots land in OUT_DIR.
#   check-hosted-editor.sh ZEPHRA_HOST ARTEFACTS_DIR OUT_DIR
set -euo pipefail
host=$1 artefacts=$2 out=$3
mkdir -p "$out"

# Window points in the editor the plug-in opens with (a test keeps them there).
"$host" editor "$artefacts/VST3" "$out/vst3-editor.png" --click 145,15 Bypass
"$host" editor "$artefacts/LV2" "$out/lv2-editor.png" --click 510,57 "Delay Enable"
