#!/usr/bin/env bash
# The downmixers and the receivers, all built, in one host process with the built instance-link
# library in a common files folder of the test's own: every receiver output must carry the downmixer
# input of the same bus position, for every pair of formats (downmixer VST3, VST2 or LV2; receiver
# VST3 or LV2), with nothing from the plug-ins on the host's output. The VST2 is hosted by
# zephra-host's own loader.
#   check-hosted-link.sh ZEPHRA_HOST DOWNMIX_ARTEFACTS RECEIVE_ARTEFACTS LIBRARY WORK_DIR
set -euo pipefail
host=$1 downmix=$2 receive=$3 library=$4 work=$5

rm -rf "$work" && mkdir -p "$work/Tessaly Audio"
ln -s "$library" "$work/Tessaly Audio/$(basename "$library")"
export TESSALY_COMMON_FILES_DIR=$work

source "$(dirname "$0")/quiet-host.sh"
run_quietly "$host" link "$downmix/VST3" "$downmix/VST" "$downmix/LV2" -- "$receive/VST3" "$receive/LV2"
