# Sourced by the checks that open a window. start_x_display SIZE [LOG-FOLDER] starts an X
# server (SIZE such as 1280x1024) on the first free display, which it names once it takes
# connections (on a loaded machine that can take seconds), and a window manager for the
# frames and the focus; exports DISPLAY and adds both to the caller's `pids`. Their output
# goes to xvfb.log and openbox.log in LOG-FOLDER, if one is given. Fails, having said so, when
# the server does not start.
start_x_display() {
    local xvfb_log=/dev/null openbox_log=/dev/null fd display
    if [ -n "${2:-}" ]; then
        xvfb_log="$2/xvfb.log"
        openbox_log="$2/openbox.log"
    fi
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp >"$xvfb_log" 2>&1 &
    pids+=($!)
    if ! read -r -t 20 -u "$fd" display; then
        echo "$(basename "$0"): Xvfb did not start${2:+; see $xvfb_log}" >&2
        return 1
    fi
    export DISPLAY=":$display"
    openbox >"$openbox_log" 2>&1 &
    pids+=($!)
}
