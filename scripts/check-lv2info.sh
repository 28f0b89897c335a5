#!/usr/bin/env bash
# Checks that Debian's LV2 tools read the built bundle: one plug-in, 8 audio inputs, 2 audio outputs.
set -euo pipefail
bundle_dir=$(cd "$1" && pwd)
bundle=$(find "$bundle_dir" -maxdepth 1 -name '*.lv2' | head -n 1)
[ -n "$bundle" ] || { echo "no .lv2 bundle in $bundle_dir"; exit 1; }

export LV2_PATH="$bundle_dir"
uri=$(lv2ls | grep -F 'tessaly-audio' | head -n 1)
[ -n "$uri" ] || { echo "lv2ls does not list the plug-in"; exit 1; }

info=$(lv2info "$uri")
inputs=$(grep -c 'lv2:AudioPort, lv2:InputPort\|lv2:InputPort, lv2:AudioPort' <<<"$info" || true)
outputs=$(grep -c 'lv2:AudioPort, lv2:OutputPort\|lv2:OutputPort, lv2:AudioPort' <<<"$info" || true)
echo "$uri: $inputs audio inputs, $outputs audio outputs"
[ "$inputs" -eq 8 ] && [ "$outputs" -eq 2 ]
