#!/usr/bin/env bash
# Installs what is needed, builds, installs the plug-ins for this user and renders the demo scene:
#   ~/.vst3/ZephraDownmix.vst3, ~/.vst/libZephraDownmix.so, ~/.lv2/ZephraDownmix.lv2,
#   ~/.local/bin/ZephraDownmix (standalone); the receiver ZephraReceive in the same places;
#   the instance-link library in the common files folder, /usr/local/lib/Tessaly Audio/;
#   the user manual (HTML, with its pictures) in the product's install folder, recorded in the machine store
#   as "Install Folder" (default ~/.local/share/Tessaly Audio/Zephra Downmix), where "Open manual" finds it;
#   build/demo/zephra-demo-71.wav (7.1 scene) -> build/demo/zephra-demo-stereo.wav (stereo downmix).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
scripts/build.sh product

artefacts=build/ZephraDownmix_artefacts/Release
install_copy() { # source, destination folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "installed $2/$(basename "$1")"
}
install_copy "$artefacts/VST3/ZephraDownmix.vst3" "$HOME/.vst3"
install_copy "$artefacts/VST/libZephraDownmix.so" "$HOME/.vst"
install_copy "$artefacts/LV2/ZephraDownmix.lv2" "$HOME/.lv2"
install_copy "$artefacts/Standalone/ZephraDownmix" "$HOME/.local/bin"
receive=build/link/ZephraReceive_artefacts/Release
install_copy "$receive/VST3/ZephraReceive.vst3" "$HOME/.vst3"
install_copy "$receive/LV2/ZephraReceive.lv2" "$HOME/.lv2"
install_copy "$receive/Standalone/ZephraReceive" "$HOME/.local/bin"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO install -D -m 644 "build/link/Tessaly HiveComLib 64bit.so" "/usr/local/lib/Tessaly Audio/Tessaly HiveComLib 64bit.so"
echo "installed /usr/local/lib/Tessaly Audio/Tessaly HiveComLib 64bit.so"
scripts/install-manual.sh build/tools/zephra-store || echo "the manual was not installed (see above)" >&2

mkdir -p build/demo
build/tools/zephra-demo-scene build/demo/zephra-demo-71.wav
build/tools/zephra-render --seek-delay build/demo/zephra-demo-71.wav build/demo/zephra-demo-stereo.wav
