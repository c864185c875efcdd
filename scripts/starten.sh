#!/usr/bin/env bash
# Sets up, builds, installs Wortfang into ~/.local (as a user installs it: executable, desktop
# file, icon) and starts the installed copy in the current desktop session, detached from this
# terminal: closing the terminal leaves it running. A second run rebuilds and reinstalls only what
# changed; when a copy runs already, that copy shows its settings (or its set-up window), and this
# says which.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/einrichten.sh

bau="${WORTFANG_BAU:-build-app}"
ziel="${WORTFANG_ZIEL:-$HOME/.local}"
if [ ! -f "$bau/build.ninja" ]; then
    echo "Wortfang wird eingerichtet und gebaut: beim ersten Mal holt npm den Quelltext von whisper.cpp" \
        "(geprüft) und baut ihn, dann folgt Wortfang selbst; auf 4 Kernen etwa 10 Minuten, später nur, was sich änderte."
fi
cmake -S . -B "$bau" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWORTFANG_TESTS=OFF -DWORTFANG_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX="$ziel" >/dev/null
cmake --build "$bau" -j "$(nproc)" --target wortfang
cmake --install "$bau" >/dev/null

programm="$ziel/bin/wortfang"
daten="${XDG_DATA_HOME:-$HOME/.local/share}/Wortfang"
ausgabe="$daten/ausgabe.log"
mkdir -p "$daten"
# The program's own messages go to diagnose.log; this file holds what Qt and the libraries print.
# Kept small: the previous one moves aside once it passes 1 MB.
if [ -f "$ausgabe" ] && [ "$(stat -c %s "$ausgabe")" -gt 1048576 ]; then
    mv -f "$ausgabe" "$daten/ausgabe-alt.log"
fi

# The process that owns Wortfang's name on the session bus; empty when none (or no bus).
bus_besitzer() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:de.lorvanke.tondeck.mac 2>/dev/null |
        awk '/uint32/ { print $2 }' || true
}

stopp_hinweis() {
    echo "  Beenden: „Beenden“ im Symbolmenü im Infobereich (ohne Infobereich: unten im Einstellungsfenster), oder: kill $1"
    echo "  Meldungen: $daten/diagnose.log (Ausgabe der Bibliotheken: $ausgabe)"
}

# What the running copy shows on the request of a second start: its set-up window while the set-up
# is not done (or it runs from outside ~/.local), else its settings.
laeuft_schon() {
    local zeigt
    zeigt="$(dbus-send --session --print-reply --dest=de.lorvanke.tondeck.mac /de/lorvanke/tondeck/mac \
        de.lorvanke.tondeck.mac.anzeige 2>/dev/null | awk -F'"' '/string/ { print $2 }' || true)"
    case "$zeigt" in
    einrichtung) zeigt="zeigt jetzt das Fenster „Wortfang einrichten“" ;;
    einstellungen) zeigt="zeigt jetzt seine Einstellungen" ;;
    *) zeigt="wurde gebeten, sich zu zeigen" ;;
    esac
    echo "Wortfang läuft schon (PID $1, $programm) und $zeigt."
    stopp_hinweis "$1"
}

# Whether a process runs this installed program (a copy kept across an update reads "(deleted)").
ist_wortfang() {
    local exe
    exe="$(readlink "/proc/$1/exe" 2>/dev/null || true)"
    [ "${exe% (deleted)}" = "$(readlink -f "$programm")" ]
}

# Another program holds the name: the new copy runs without it, so a later start cannot ask it to
# show itself, and nothing here may claim that Wortfang ran already.
fremder_besitzer() {
    local exe
    exe="$(readlink "/proc/$1/exe" 2>/dev/null || echo "unbekannt")"
    echo "Ein anderes Programm (PID $1, $exe) hält Wortfangs Namen de.lorvanke.tondeck.mac auf dem Sitzungsbus."
}

laufend="$(bus_besitzer)"
fremd=""
if [ -n "$laufend" ] && ! ist_wortfang "$laufend"; then
    fremd="$laufend"
    laufend=""
fi

# Its own session: no terminal, so no SIGHUP when the terminal closes; stdin from nowhere.
echo "--- Start $(date '+%Y-%m-%d %H:%M:%S') ---" >>"$ausgabe"
setsid "$programm" "$@" </dev/null >>"$ausgabe" 2>&1 &
pid=$!

if [ -n "$laufend" ]; then
    laeuft_schon "$laufend"
    exit 0
fi

if [ -n "$fremd" ]; then
    fremder_besitzer "$fremd"
    # A copy that runs already ends the new one at once; give it a moment to decide.
    sleep 3
    if kill -0 "$pid" 2>/dev/null; then
        echo "Wortfang läuft ohne diesen Namen (PID $pid, $programm); ein weiterer Start kann es deshalb nicht bitten, sich zu zeigen."
        stopp_hinweis "$pid"
        exit 0
    fi
    status=0
    wait "$pid" 2>/dev/null || status=$?
    if [ "$status" -eq 0 ]; then
        echo "Wortfang läuft schon, ohne diesen Namen; der neue Start hat sich beendet. Die letzten Zeilen aus $ausgabe:"
        tail -n 5 "$ausgabe" || true
        exit 0
    fi
    echo "Wortfang hat sich gleich wieder beendet (Status $status). Die letzten Zeilen aus $ausgabe:" >&2
    tail -n 15 "$ausgabe" >&2 || true
    exit 1
fi

# Up to 20 s for the new copy to take its name on the bus (or to end, which it does when it
# cannot start or when another copy answered meanwhile).
for _ in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" 2>/dev/null || status=$?
        jetzt="$(bus_besitzer)"
        if [ "$status" -eq 0 ] && [ -n "$jetzt" ]; then
            laeuft_schon "$jetzt"
            exit 0
        fi
        echo "Wortfang hat sich gleich wieder beendet (Status $status). Die letzten Zeilen aus $ausgabe:" >&2
        tail -n 15 "$ausgabe" >&2 || true
        exit 1
    fi
    if [ "$(bus_besitzer)" = "$pid" ]; then
        break
    fi
    sleep 0.1
done

echo "Wortfang läuft (PID $pid, $programm), unabhängig von diesem Terminal."
stopp_hinweis "$pid"
