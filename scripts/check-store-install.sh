#!/usr/bin/env bash
# zephra-store round trip, and the manual's installation into a temporary home and machine store:
#   scripts/check-store-install.sh ZEPHRA_STORE WORKDIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
store=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home"
export TESSALY_STORE_DIR="$work/store" HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
key='Tessaly Audio\ZephraDownmix_1'
fail() { echo "FAIL: $*" >&2; exit 1; }

# Text with spaces, a backslash and non-ASCII characters comes back unchanged; names ignore case.
text='/srv/Tessaly Audio/Zéphra \ Downmix'
"$store" set "$key" "Install Folder" "$text"
[ "$("$store" get "$key" "Install Folder")" = "$text" ] || fail "round trip"
[ "$("$store" get 'tessaly audio\zephradownmix_1' 'install folder')" = "$text" ] || fail "names are not case-insensitive"
if "$store" get "$key" "No Such Value" > /dev/null; then fail "a missing value reads as found"; fi
if "$store" set "$key" > /dev/null 2>&1; then fail "a short command line succeeds"; fi

# A corrupt user hive is refused, never replaced.
printf 'garbage' > "$work/store/user.hive"
if "$store" set "$key" "Install Folder" "/x" 2> /dev/null; then fail "a corrupt hive was overwritten"; fi
[ "$(cat "$work/store/user.hive")" = garbage ] || fail "the corrupt hive changed"
rm -rf "$work/store"

# First installation: the default folder is recorded and holds the manual; an installed preset the plug-in
# listed below the user's preset folder is copied along.
old_installed="$HOME/.config/Tessaly Audio/Presets/ZephraDownmix_1/7.1/Installed"
mkdir -p "$old_installed" && echo preset > "$old_installed/Factory.nap"
"$root/scripts/install-manual.sh" "$store" > /dev/null
folder="$HOME/.local/share/Tessaly Audio/Zephra Downmix"
[ "$("$store" get "$key" "Install Folder")" = "$folder" ] || fail "install folder not recorded"
[ -s "$folder/Zephra Downmix Manual.html" ] || fail "manual not installed"
[ -f "$folder/Presets/7.1/Installed/Factory.nap" ] || fail "installed preset hidden"
[ -d "$folder/Presets/5.1/Installed" ] || fail "5.1 installed folder missing"

# A folder recorded earlier is kept, and the manual goes there.
elsewhere="$work/opt/Zephra"
mkdir -p "$elsewhere"
"$store" set "$key" "Install Folder" "$elsewhere"
"$root/scripts/install-manual.sh" "$store" > /dev/null
[ "$("$store" get "$key" "Install Folder")" = "$elsewhere" ] || fail "recorded folder replaced"
[ -s "$elsewhere/Zephra Downmix Manual.html" ] || fail "manual not in the recorded folder"
echo ok
