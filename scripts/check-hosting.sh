#!/usr/bin/env bash
# zephra-host checks the built VST3, VST2 and LV2 on a machine that holds other plug-ins: the LV2 bundles
# installed system-wide (CI installs some) and, in this HOME's ~/.lv2, a stale copy of ours whose
# library cannot load. Only the bundles in the build folder may be loaded.
#   check-hosting.sh ZEPHRA_HOST ARTEFACTS_DIR
set -euo pipefail
host=$1 artefacts=$2

stale="$HOME/.lv2/ZephraDownmix.lv2"
rm -rf "$stale" && mkdir -p "$HOME/.lv2"
cp -R "$artefacts/LV2/ZephraDownmix.lv2" "$stale"
: > "$stale/libZephraDownmix.so"
echo "other LV2 bundles installed: $(find /usr/lib/lv2 /usr/local/lib/lv2 -maxdepth 1 -name '*.lv2' 2>/dev/null | wc -l)"

source "$(dirname "$0")/quiet-host.sh"
run_quietly "$host" check "$artefacts/VST3" "$artefacts/VST" "$artefacts/LV2"
