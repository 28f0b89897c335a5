# Sourced by the DAW scripts: Debian's Ardour 7 headless through its Lua session tool (dummy audio
# backend), in a HOME of its own that sees the plug-ins it is given and nothing a user installed.
daw_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Installs what the DAW scripts run when missing; sets daw_lua_program, the program the tool's
# wrapper script execs.
daw_require_ardour() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! command -v ardour7-lua > /dev/null || ! command -v sox > /dev/null || ! command -v python3 > /dev/null \
        || ! command -v gdb > /dev/null; then
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ardour sox python3 gdb > /dev/null
    fi
    daw_lua_program=$(grep '^exec ' "$(command -v ardour7-lua)" | awk '{ print $2 }')
}

# A DAW home holding our float WAV export preset and no plug-in yet.
daw_make_home() { # home
    mkdir -p "$1/.vst3" "$1/.lv2" "$1/.config/ardour7/export"
    cp "$daw_scripts/zephra-float.preset" "$1/.config/ardour7/export/"
}

# Puts a VST3 bundle in a DAW home and indexes it; prints the class UID the DAW knows it by.
# Ardour only lists a VST3 that its scanner has indexed, and only if the index is strictly newer
# than the module (whole seconds).
daw_add_vst3() { # home bundle
    local home=$1 bundle=$2 copy
    copy="$home/.vst3/$(basename "$bundle")"
    cp -R "$bundle" "$copy"
    find "$copy" -exec touch -d '1 minute ago' {} +
    HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$copy"
    grep -ho 'VST3Info uid="[0-9A-F]*"' "$home"/.cache/ardour7/vst/*.v3i | head -n 1 | cut -d'"' -f2
}

# Puts an LV2 bundle in a DAW home; prints its plug-in URI. The DAW must run with LV2_PATH set to
# the home's .lv2 folder.
daw_add_lv2() { # home bundle
    local home=$1 bundle=$2
    cp -R "$bundle" "$home/.lv2/"
    grep -B1 -m1 'a lv2:Plugin' "$bundle/manifest.ttl" | head -n 1 | tr -d '<> '
}

# Runs one of our Lua scripts in the DAW's Lua session tool, its output in LOG. Under gdb (the
# default) a crash leaves the stack of the thread it happened on in the log; DAW_GDB=0 runs the
# program directly, DAW_WRAP="valgrind ..." (for instance) under another tool. The tool's wrapper
# script only sets the environment and execs the program: do the same here.
daw_run_lua() { # log script [VAR=value ...]
    local log=$1 script=$2 status=0
    shift 2
    local runner=(gdb -q -batch -iex 'set debuginfod enabled off' -ex 'set pagination off' -ex run -ex 'bt 80' --args)
    if [ "${DAW_GDB:-1}" = 0 ]; then
        read -r -a runner <<< "${DAW_WRAP:-}"
    fi
    # (The shell's own word on a program killed by a signal would go to stderr: the log has it.)
    { (
        eval "$(grep '^export ' "$(command -v ardour7-lua)")"
        exec env "$@" "${runner[@]}" "$daw_lua_program" "$daw_scripts/$script"
    ) > "$log" 2>&1; } 2> /dev/null || status=$?
    if [ "${DAW_GDB:-1}" = 0 ]; then
        # A DAW that aborts prints glibc's verdict; name the signal the way gdb does.
        [ "$status" -le 128 ] || echo "Program received signal $(kill -l $((status - 128)))" >> "$log"
        return "$status"
    fi
    # gdb's own status says nothing of the program's: read it from gdb's report.
    grep -q '^\[Inferior 1 (process [0-9]*) exited normally\]' "$log"
}

# The crash in a log of daw_run_lua, if there was one: nothing, "ours" (a frame of our plug-in is
# on the crashing thread's stack), "host", or "unknown" when no stack was taken (DAW_GDB=0).
daw_crash_in() { # log
    grep -q 'received signal' "$1" || return 0
    if ! grep -q '^#0 ' "$1"; then echo unknown
    elif sed -n '/received signal/,$p' "$1" | grep -q 'ZephraDownmix'; then echo ours
    else echo host; fi
}

# Copies a multichannel WAV into a made session as mono files and puts them on its track as one
# region spanning the session range.
daw_place_input() { # session-dir name rate input.wav
    local dir=$1 name=$2 rate=$3 input=$4 files=() channel count
    local audiofiles="$dir/interchange/$name/audiofiles"
    mkdir -p "$audiofiles"
    count=$(soxi -c "$input")
    for channel in $(seq 1 "$count"); do
        sox "$input" -e floating-point -b 32 "$audiofiles/input-$channel.wav" remix "$channel"
        files+=("input-$channel.wav")
    done
    python3 "$daw_scripts/place-audio.py" "$dir/$name.ardour" "$rate" "$(soxi -s "$input")" "${files[@]}"
}
