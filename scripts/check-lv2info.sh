#!/usr/bin/env bash
# Checks that Debian's LV2 tools read the built bundle: one plug-in, 8 audio inputs, 2 audio outputs,
# and no required feature that lightweight hosts (ffmpeg, lv2bench) lack but the two every JUCE LV2
# needs (URID map, bounded block length).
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
[ "$inputs" -eq 8 ] && [ "$outputs" -eq 2 ] || { echo "8 audio inputs and 2 outputs expected"; exit 1; }

required=$(lv2info "$uri" | awk '/Required Features:/ { on = 1 } /Optional Features:/ { on = 0 } on { print $NF }' | sort | tr '\n' ' ')
echo "required features: $required"
[ "$required" = "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength http://lv2plug.in/ns/ext/urid#map " ] \
    || { echo "other features are required than the URID map and bounded block lengths"; exit 1; }
