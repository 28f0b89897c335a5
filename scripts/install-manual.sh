#!/usr/bin/env bash
# Builds the user manual and installs it, with its pictures, into the product's install folder, then
# records that folder in the machine store ("Install Folder"), where the plug-in looks for its manual:
#   scripts/install-manual.sh ZEPHRA_STORE
# An install folder recorded earlier is kept: it also holds the installed presets ("Presets/<5.1|7.1>/Installed"),
# which moving it would hide. The first time a folder is recorded, installed presets the plug-in listed until
# then (below the user's preset folder) are copied to the new place, so none disappear.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 ZEPHRA_STORE" >&2; exit 2; }
store=$1
key='Tessaly Audio\ZephraDownmix_1'
manual_name='Zephra Downmix Manual.html'

folder=$("$store" get "$key" "Install Folder" || true)
if [ -z "$folder" ]; then
    folder="${XDG_DATA_HOME:-$HOME/.local/share}/Tessaly Audio/Zephra Downmix"
    mkdir -p "$folder"
    presets="${XDG_CONFIG_HOME:-$HOME/.config}/Tessaly Audio/Presets/ZephraDownmix_1"
    for width in 5.1 7.1; do
        mkdir -p "$folder/Presets/$width/Installed"
        if [ -d "$presets/$width/Installed" ]; then
            cp -R -n "$presets/$width/Installed/." "$folder/Presets/$width/Installed/"
        fi
    done
    "$store" set "$key" "Install Folder" "$folder"
    echo "recorded install folder $folder"
fi
if ! mkdir -p "$folder" 2> /dev/null || [ ! -w "$folder" ]; then
    echo "cannot write the install folder '$folder': manual not installed" >&2
    exit 1
fi

"$root/scripts/build-manual.sh" "$folder/$manual_name"
if [ -d "$root/docs/images" ]; then
    mkdir -p "$folder/images"
    cp -R "$root/docs/images/." "$folder/images/"
fi
echo "installed $folder/$manual_name"
