#!/usr/bin/env bash
# zephra-host opens the editor of the built VST3 and LV2 on the X display, screenshots it (it must
# not be blank) and, through the VST3, clicks the bypass switch with the real pointer: the host must
# see the parameter change inside a gesture. Screenshots land in OUT_DIR.
#   check-hosted-editor.sh ZEPHRA_HOST ARTEFACTS_DIR OUT_DIR
set -euo pipefail
host=$1 artefacts=$2 out=$3
mkdir -p "$out"

# Window point of the bypass switch in the editor the plug-in opens with (a test keeps it there).
bypass_click=(--click 145,15 Bypass)

"$host" editor "$artefacts/VST3" "$out/vst3-editor.png" "${bypass_click[@]}"
"$host" editor "$artefacts/LV2" "$out/lv2-editor.png"
