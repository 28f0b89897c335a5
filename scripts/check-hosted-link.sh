#!/usr/bin/env bash
# The downmixer and the receiver, both built, in one host process with the built instance-link library
# in a common files folder of the test's own: the receiver must play the downmixer's surround feed,
# through the VST3 and through the LV2 wrappers.
#   check-hosted-link.sh ZEPHRA_HOST DOWNMIX_ARTEFACTS RECEIVE_ARTEFACTS LIBRARY WORK_DIR
set -euo pipefail
host=$1 downmix=$2 receive=$3 library=$4 work=$5

rm -rf "$work" && mkdir -p "$work/Tessaly Audio"
ln -s "$library" "$work/Tessaly Audio/$(basename "$library")"
export TESSALY_COMMON_FILES_DIR=$work

"$host" link "$downmix/VST3" "$receive/VST3"
"$host" link "$downmix/LV2" "$receive/LV2"
