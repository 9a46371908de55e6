#!/usr/bin/env bash
# A GNOME-like test desktop: a headless mutter (one 1920x1080 virtual monitor) with its own
# session bus and XDG_RUNTIME_DIR, run as an unprivileged user. mutter offers neither
# data-control nor screen copy: this is where the clipboard of desktops like GNOME is tested.
#
#   tests/mutter-desktop.sh start STATEDIR [--no-x11] [--gnome-shell]
#        prints the session's variables, one NAME=VALUE a line (DISPLAY and XAUTHORITY too
#        when Xwayland runs); --no-x11: a session without Xwayland; --gnome-shell: a headless
#        GNOME Shell instead of mutter alone, with a bus of its own as its system bus, and the
#        desktop portal with its GNOME backend for screenshots
#   tests/mutter-desktop.sh stop STATEDIR
#   tests/mutter-desktop.sh run STATEDIR COMMAND...     runs COMMAND in the session, as its user
#
# When run as root, everything runs as the user pelko-test (scripts/install-deps.sh creates it)
# and STATEDIR is handed to that user. Exit status 77 means that the compositor cannot run here.
# Everything it starts runs in its own process group; stop ends exactly those groups.
set -euo pipefail

cmd=${1:?usage: mutter-desktop.sh start|stop|run STATEDIR ...}
state=${2:?state directory}
shift 2
user=pelko-test
here=$(cd "$(dirname "$0")" && pwd)

as_user=()
service_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(runuser -u "$user" --)
    # The services get no runuser in front: on SIGTERM it waits two seconds before it ends,
    # which stop would wait for, once per service.
    service_user=(setpriv "--reuid=$user" "--regid=$user" --init-groups)
fi

# shellcheck source=tests/process_groups.sh
. "$here/process_groups.sh"

session_env() {
    cat "$state/env"
}

# Runs a command in the session as its user, in a process group of its own, recording the pid.
start_service() {  # start_service NAME COMMAND...
    local name=$1
    shift
    # shellcheck disable=SC2046
    setsid "${service_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin $(session_env) "$@" \
        >"$state/$name.log" 2>&1 </dev/null &
    echo $! >"$state/$name.pid"
}

# The name of the compositor's Wayland socket in the session's runtime folder, once it listens.
wayland_socket() {
    local s
    for s in "$state"/runtime/wayland-*; do
        [ -S "$s" ] && { basename "$s"; return 0; }
    done
    return 1
}

# Whether the shell has come up: it takes its screenshot name on the bus once its interface
# runs, some seconds after its Wayland socket.
shell_ready() {
    # shellcheck disable=SC2046
    "${as_user[@]}" env -i PATH=/usr/bin:/bin $(session_env) gdbus call --session \
        --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.gnome.Shell.Screenshot | grep -q true
}

# The Xwayland that the compositor started (in the compositor's process group), once it runs.
xwayland_pid() {
    pgrep -g "$(cat "$state/compositor.pid")" -x Xwayland | head -n1
}

# Xwayland's display and authority file, from its command line, once its display socket
# exists (the compositor makes it; clients that connect early wait for Xwayland).
xwayland_env() {
    local pid args display="" auth="" prev=""
    pid=$(xwayland_pid) || return 1
    [ -n "$pid" ] || return 1
    mapfile -d '' -t args <"/proc/$pid/cmdline"
    for a in "${args[@]}"; do
        [[ $a == :* && -z $display ]] && display=$a
        [ "$prev" = "-auth" ] && auth=$a
        prev=$a
    done
    [ -n "$display" ] && [ -S "/tmp/.X11-unix/X${display#:}" ] || return 1
    echo "DISPLAY=$display"
    [ -z "$auth" ] || echo "XAUTHORITY=$auth"
}

case "$cmd" in
start)
    x11=1
    compositor=mutter
    for option in "$@"; do
        case "$option" in
        --no-x11) x11=0 ;;
        --gnome-shell) compositor=gnome-shell ;;
        *) echo "unknown option: $option" >&2; exit 2 ;;
        esac
    done
    command -v $compositor >/dev/null || { echo "$compositor is not installed" >&2; exit 77; }
    if [ $compositor = gnome-shell ]; then
        service=/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.gnome.service
        if [ ! -e "$service" ]; then
            echo "xdg-desktop-portal-gnome is not installed" >&2
            exit 77
        fi
    fi
    if [ $x11 -eq 1 ] && ! command -v Xwayland >/dev/null; then
        echo "Xwayland is not installed (--no-x11 runs without it)" >&2
        exit 77
    fi
    if [ "$(id -u)" -eq 0 ] && ! id "$user" >/dev/null 2>&1; then
        echo "there is no user $user to run mutter as (scripts/install-deps.sh test)" >&2
        exit 77
    fi
    mkdir -p "$state/runtime" "$state/home"
    chmod 700 "$state/runtime"
    chmod 755 "$state"
    [ "$(id -u)" -eq 0 ] && chown -R "$user:" "$state"
    {
        echo "HOME=$state/home"
        echo "XDG_CONFIG_HOME=$state/home/.config"
        echo "XDG_DATA_HOME=$state/home/.local/share"
        echo "XDG_RUNTIME_DIR=$state/runtime"
        echo "XDG_CURRENT_DESKTOP=GNOME"
        echo "XDG_SESSION_TYPE=wayland"
        # Settings live in memory: no dconf service, nothing written to the home folder.
        echo "GSETTINGS_BACKEND=memory"
        echo "NO_AT_BRIDGE=1"
        echo "GTK_A11Y=none"
    } >"$state/env"

    if [ $compositor = gnome-shell ]; then
        # The shell asks logind for the session where systemd's folders exist, and ends when
        # it finds no system bus at all: it gets a bus of its own on which nobody answers.
        start_service system-bus sh -c \
            "exec dbus-daemon --session --nofork --print-address=1 >'$state/system-bus'"
        wait_for 10 test -s "$state/system-bus" || { echo "no bus for the shell" >&2; exit 1; }
        echo "DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$state/system-bus")" >>"$state/env"
        # The desktop portal with GNOME's screenshot backend and the shell's access dialogs
        # (xdg-desktop-portal exports no Screenshot interface without the latter), whatever
        # other backends are installed.
        portals=$state/portals
        mkdir -p "$portals"
        printf '[portal]\nDBusName=%s\nInterfaces=%s\nUseIn=gnome\n' \
            org.freedesktop.impl.portal.desktop.gnome org.freedesktop.impl.portal.Screenshot \
            >"$portals/gnome.portal"
        printf '[portal]\nDBusName=%s\nInterfaces=%s\nUseIn=gnome\n' \
            org.gnome.Shell.Portal org.freedesktop.impl.portal.Access \
            >"$portals/gnome-shell.portal"
        echo "XDG_DESKTOP_PORTAL_DIR=$portals" >>"$state/env"
        # The document portal needs FUSE, which containers often lack; screenshots do not
        # need it.
        services=$state/home/.local/share/dbus-1/services
        mkdir -p "$services"
        printf '[D-BUS Service]\nName=org.freedesktop.portal.Documents\nExec=/bin/false\n' \
            >"$services/org.freedesktop.portal.Documents.service"
        [ "$(id -u)" -eq 0 ] && chown -R "$user:" "$state/home"
    fi

    # The session bus, the compositor's own: its remote desktop interface lives there.
    : >"$state/bus"
    [ "$(id -u)" -eq 0 ] && chown "$user:" "$state/bus"
    start_service dbus sh -c "exec dbus-daemon --session --nofork --print-address=1 >'$state/bus'"
    wait_for 10 test -s "$state/bus" || { echo "the session bus did not start" >&2; exit 1; }
    echo "DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$state/bus")" >>"$state/env"

    mutter_args=(--headless --wayland --virtual-monitor 1920x1080)
    [ $x11 -eq 1 ] || mutter_args+=(--no-x11)
    start_service compositor $compositor "${mutter_args[@]}"
    if ! wait_for 20 wayland_socket; then
        echo "$compositor did not start:" >&2
        tail -n 5 "$state/compositor.log" >&2 || true
        exit 77
    fi
    echo "WAYLAND_DISPLAY=$(wayland_socket)" >>"$state/env"
    if [ $compositor = gnome-shell ] && ! wait_for 30 shell_ready; then
        echo "gnome-shell did not come up:" >&2
        tail -n 5 "$state/compositor.log" >&2 || true
        exit 1
    fi
    if [ $x11 -eq 1 ]; then
        if ! wait_for 20 xwayland_env; then
            echo "mutter did not start Xwayland:" >&2
            tail -n 5 "$state/compositor.log" >&2 || true
            exit 1
        fi
        xwayland_env >>"$state/env"
    fi

    # The seat has no keyboard until input arrives: without one no client gets keyboard focus.
    start_service keyboard python3 "$here/tools/mutter_keyboard.py" 20
    if ! wait_for 25 grep -qx ready "$state/keyboard.log"; then
        echo "mutter's seat got no keyboard:" >&2
        tail -n 5 "$state/keyboard.log" >&2 || true
        exit 1
    fi
    if [ $compositor = gnome-shell ]; then
        # shellcheck disable=SC2046
        "${as_user[@]}" env -i PATH=/usr/bin:/bin $(session_env) \
            dbus-update-activation-environment --all
    fi
    session_env
    ;;
run)
    # shellcheck disable=SC2046
    exec "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin $(session_env) "$@"
    ;;
stop)
    # All at once: the compositor may take a moment to end, the others need not wait for it.
    for name in keyboard compositor dbus system-bus; do
        if [ -s "$state/$name.pid" ]; then
            stop_group "$(cat "$state/$name.pid")" &
        fi
    done
    wait
    rm -f "$state"/*.pid
    ;;
*)
    echo "usage: mutter-desktop.sh start|stop|run STATEDIR ..." >&2
    exit 2
    ;;
esac
