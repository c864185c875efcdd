#!/usr/bin/env bash
# Runs a command inside a private desktop session for the tests:
#   scripts/testumgebung.sh <command> [args...]
# Private HOME and XDG folders, an X server (Xvfb), a D-Bus session bus, the AT-SPI bus, an
# unlocked gnome-keyring (Secret Service) and a PulseAudio daemon with the null sink "spk" and
# the source "virtmic" remapped from its monitor. Everything started here is ended by PID on exit.
set -uo pipefail

if [ "${1:-}" != "--innen" ]; then
    basis=$(mktemp -d "${TMPDIR:-/tmp}/wortfang-umgebung.XXXXXX")
    export WORTFANG_UMGEBUNG="$basis"
    export HOME="$basis/heim"
    export XDG_RUNTIME_DIR="$basis/laufzeit"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
    export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset DBUS_SESSION_BUS_ADDRESS PULSE_SERVER GNOME_KEYRING_CONTROL WAYLAND_DISPLAY SESSION_MANAGER

    xpid=""
    aufraeumen() {
        [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
        rm -rf "$basis"
    }
    trap aufraeumen EXIT
    trap 'exit 130' INT TERM

    # Xvfb picks a free display number itself and writes it to fd 3.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$basis/anzeige" 2>"$basis/xvfb.log" &
    xpid=$!
    for _ in $(seq 1 100); do
        [ -s "$basis/anzeige" ] && break
        sleep 0.1
    done
    if [ ! -s "$basis/anzeige" ]; then
        echo "testumgebung: Xvfb did not start" >&2
        cat "$basis/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(tr -d '\n' <"$basis/anzeige")"

    dbus-run-session -- "$0" --innen "$@"
    exit $?
fi

# Inside the session bus.
shift
basis="$WORTFANG_UMGEBUNG"
pids=()
aufraeumen() {
    # Last started, first ended: the keep-alive stream goes before the sound server.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null
        wait "${pids[$i]}" 2>/dev/null
    done
}
trap aufraeumen EXIT
trap 'exit 130' INT TERM

warte_auf() { # <tries of 0.1 s> <command...>
    local versuche=$1
    shift
    for _ in $(seq 1 "$versuche"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
name_hat_besitzer() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" |
        grep -q 'boolean true'
}

# Secret Service: a fresh login keyring, created and unlocked with a throwaway password.
printf 'wortfang-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$basis/keyring.log" 2>&1 &
pids+=($!)
warte_auf 100 name_hat_besitzer org.freedesktop.secrets || echo "testumgebung: gnome-keyring did not start" >&2

# AT-SPI bus.
for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    if [ -x "$launcher" ]; then
        "$launcher" --launch-immediately >"$basis/atspi.log" 2>&1 &
        pids+=($!)
        break
    fi
done
warte_auf 100 name_hat_besitzer org.a11y.Bus || echo "testumgebung: AT-SPI bus did not start" >&2

# PulseAudio as the test user, reachable only through its own socket.
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
export PULSE_STATE_PATH="$basis/pulse-zustand"
export PULSE_COOKIE="$basis/pulse-cookie"
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
cat >"$basis/test.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=$PULSE_RUNTIME_PATH/native
load-module module-null-sink sink_name=spk sink_properties=device.description=Lautsprecher
load-module module-remap-source master=spk.monitor source_name=virtmic source_properties=device.description=Testmikrofon
set-default-sink spk
set-default-source virtmic
PA
# Audio goes over the socket, not through shared memory. A theme sound played into the speaker
# reaches the listener on its monitor as a block of the player's memory pool, which PulseAudio 16
# hands on by a path it reports as broken itself ("Cannot send block reference with non-registered
# memfd ID", its issue 824); a run in which the server aborted lost it while the theme-sound test
# played. Clients notice no difference but a copy.
pulseaudio -n -F "$basis/test.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --log-target=file:"$basis/pulse.log" 2>/dev/null &
klangserver=$!
pids+=($klangserver)
if warte_auf 100 pactl info; then
    # Without a stream that asks for a latency the null sink renders 2 s at a time, and a recording
    # that starts then waits that long for its first block. A listener on the speaker's monitor
    # holds it to 100 ms. It plays nothing into the sink: a playing keep-alive's small writes
    # (a 20 ms stream sends about 2 ms at a time) would reach every recording as blocks of that
    # size, 500 a second whatever the recording asked for. So the virtual microphone behaves like
    # a real one: a recording gets the blocks it asks for (100 ms: ten a second, 20 ms: fifty).
    pacat -r -d spk.monitor --latency-msec=100 >/dev/null 2>"$basis/pacat.log" &
    pids+=($!)
else
    echo "testumgebung: PulseAudio did not start" >&2
    cat "$basis/pulse.log" >&2 2>/dev/null
fi

"$@"
rc=$?
# A sound server that ended during the run takes every recording test after it along: say why.
if ! kill -0 "$klangserver" 2>/dev/null; then
    echo "testumgebung: PulseAudio ended during the run; the end of its log:" >&2
    tail -n 40 "$basis/pulse.log" >&2
fi
exit $rc
