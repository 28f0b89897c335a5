# Sourced by the hosting checks: runs a zephra-host command and fails when anything but its own
# report lines ("ok", "FAIL", "----", the count) reached its standard output or error, as the
# plug-ins must log to the process log only.
run_quietly() {
    local output status=0
    output=$("$@" 2>&1) || status=$?
    printf '%s\n' "$output"
    local stray
    stray=$(printf '%s\n' "$output" | grep -v -E '^(ok   |FAIL |---- |[0-9]+ passed, [0-9]+ failed$)' || true)
    if [ -n "$stray" ]; then
        echo "FAIL the plug-ins wrote $(printf '%s\n' "$stray" | wc -l) lines to the host's output, first: $(printf '%s\n' "$stray" | head -n 1)"
        return 1
    fi
    return "$status"
}
