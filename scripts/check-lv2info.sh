#!/usr/bin/env bash
# Checks that Debian's LV2 tools read the built bundle: one plug-in, 8 audio inputs, 2 audio outputs.
set -euo pipefail
export LV2_PATH=$(cd "$1" && pwd)

uri=$(lv2ls | grep -F 'tessaly-audio' | head -n 1)
[ -n "$uri" ] || { echo "lv2ls does not list the plug-in in $LV2_PATH"; exit 1; }

# lv2info prints one paragraph per port.
read -r inputs outputs < <(lv2info "$uri" | awk 'BEGIN { RS = "" }
    /lv2core#AudioPort/ && /lv2core#InputPort/  { i++ }
    /lv2core#AudioPort/ && /lv2core#OutputPort/ { o++ }
    END { print i + 0, o + 0 }')
echo "$uri: $inputs audio inputs, $outputs audio outputs"
[ "$inputs" -eq 8 ] && [ "$outputs" -eq 2 ]
