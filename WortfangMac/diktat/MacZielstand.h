#pragma once

#include "diktat/Fenstertitel.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacZielApp.h"
#include "diktat/MacZielLesezweck.h"
#include "diktat/MacZielQuelle.h"
#include "diktat/TextBereich.h"
#include "diktat/Ziellisten.h"

#include <QCoroTask>
#include <QString>

#include <algorithm>
#include <optional>

// A snapshot of the field that receives a text: which program, which focused element and window,
// where the caret stands and a little of what is around it. Taken at dictation or edit start and
// again right before a paste, so the paste can tell whether the user moved elsewhere meanwhile.
// `Element` is the identity of an accessibility element; the application uses `MacAXIdentitaet`.
// A plain value; `pid` is set at creation, everything else may be changed by its holder.
template <typename Element>
struct MacZielstand {
    qint32 pid = 0;
    std::optional<Element> fokus;
    std::optional<Element> fenster;
    std::optional<TextBereich> auswahl;
    // Up to 64 UTF-16 units before the caret; empty at position 0; none when not read.
    std::optional<QString> kontextVorCursor;
    bool fokusLesbar = false;
    // The target is this application itself.
    bool ausgeschlossen = false;
    bool browser = false;
    std::optional<QString> titel;
    std::optional<QString> auswahlText;
    // The process that owns the focused element.
    std::optional<qint32> fokusPID;
    // The session reported no focused element at all.
    bool systemFokusFehlt = false;
    // The program's active top-level window as the window system names it (on X11 its id), known
    // whether or not the accessibility bus is on; none when it was not read.
    std::optional<quint32> aktivesFenster;

    friend bool operator==(const MacZielstand&, const MacZielstand&) = default;

    // Whether `aktuell` is still the same target as this earlier snapshot: tolerant where the
    // accessibility tree cannot see enough, strict where it can.
    bool passt(const std::optional<MacZielstand>& aktuell) const;
    // `passt`, and the selection is unchanged too (for an edit, whose paste replaces it).
    bool passtMitAuswahl(const std::optional<MacZielstand>& aktuell) const;

    // The capture itself, blocking for its reads; never on the main thread.
    static MacZielstand erfassen(MacZielQuelle<Element>& quelle, MacZielLesezweck zweck);

    // Runs the capture on the accessibility worker and awaits it; none without a program. Only for
    // `MacAXIdentitaet`; main thread.
    static QCoro::Task<std::optional<MacZielstand>> erfassenAsync(std::optional<MacZielApp> app,
                                                                  MacZielLesezweck zweck);

private:
    // A launcher or password panel of another process held the focus.
    bool fremderFokus() const { return fokusPID && *fokusPID != pid; }
    bool fokusAbkuerzung(const MacZielstand& aktuell) const
    {
        return (fremderFokus() && aktuell.systemFokusFehlt) || (aktuell.fremderFokus() && systemFokusFehlt);
    }
};

template <typename Element>
bool MacZielstand<Element>::passt(const std::optional<MacZielstand>& aktuell) const
{
    if (ausgeschlossen)
        return false;
    if (!aktuell)
        return true;
    const MacZielstand& c = *aktuell;
    if (c.ausgeschlossen || pid != c.pid)
        return false;
    // Another window of the same program is another target, whatever the accessibility tree says
    // (a browser, an office suite or a terminal server keeps many windows in one process).
    if (aktivesFenster && c.aktivesFenster && *aktivesFenster != *c.aktivesFenster)
        return false;
    if (fokusAbkuerzung(c))
        return true;
    if (fokusPID && c.fokusPID && *fokusPID != *c.fokusPID)
        return false;
    if (fokusLesbar && c.fokusLesbar && fokus && c.fokus && !(*fokus == *c.fokus))
        return false;
    if (fenster && c.fenster && !(*fenster == *c.fenster))
        return false;
    if (browser && c.browser && titel && c.titel &&
        Fenstertitel::fuerVergleich(*titel) != Fenstertitel::fuerVergleich(*c.titel))
        return false;
    return true;
}

template <typename Element>
bool MacZielstand<Element>::passtMitAuswahl(const std::optional<MacZielstand>& aktuell) const
{
    if (!passt(aktuell))
        return false;
    if (!aktuell)
        return true;
    const MacZielstand& c = *aktuell;
    if (fokusAbkuerzung(c))
        return true;
    if (auswahl && c.auswahl && !(*auswahl == *c.auswahl))
        return false;
    if (!auswahlText || !c.auswahlText)
        return true;
    return *auswahlText == *c.auswahlText;
}

template <typename Element>
MacZielstand<Element> MacZielstand<Element>::erfassen(MacZielQuelle<Element>& q, MacZielLesezweck zweck)
{
    MacZielstand s;
    s.pid = q.pid();
    s.browser = q.browser();
    const bool eigenes = q.pid() == q.eigenePid();

    // Without the right, or while a password field holds the keyboard, nothing is read.
    if (!q.vertraut() || q.sichereEingabe()) {
        s.ausgeschlossen = eigenes;
        return s;
    }
    s.fokusLesbar = true;
    if (eigenes) {
        s.ausgeschlossen = true;
        return s;
    }

    const std::optional<Element> system = q.systemFokus();
    std::optional<qint32> systemPid;
    if (system)
        systemPid = q.prozessVon(*system);
    if (systemPid && *systemPid == q.eigenePid()) {
        s.ausgeschlossen = true;
        return s;
    }

    std::optional<Element> fokus;
    std::optional<Element> fenster;
    bool panel = false;
    if (system && systemPid && *systemPid != s.pid && q.istPanel(*systemPid)) {
        panel = true;
        fokus = system;
        fenster = q.fensterVon(*system);
        s.browser = false;
        s.fokusPID = systemPid;
    } else {
        if (system && systemPid && *systemPid != s.pid)
            fokus = q.appFokus();
        else
            fokus = system ? system : q.appFokus();
        fenster = q.appFenster();
        if (!fenster && fokus)
            fenster = q.fensterVon(*fokus);
        if (fokus)
            s.fokusPID = s.pid;
    }
    s.fokus = fokus;
    s.fenster = fenster;
    s.fokusLesbar = fokus ? q.lesbar(*fokus) : false;
    if (!fokus)
        s.fokusPID.reset();

    if (s.browser && fenster) {
        const std::optional<QString> t = q.titel(*fenster);
        if (t && !t->trimmed().isEmpty())
            s.titel = t;
    }
    s.systemFokusFehlt = !system;

    if (zweck == MacZielLesezweck::identitaet || !fokus || !s.fokusLesbar)
        return s;
    // A terminal's text before the prompt says nothing about the dictation.
    if (zweck == MacZielLesezweck::diktatStart && !panel && Ziellisten::aufListe(q.bundleID(), Ziellisten::terminals()))
        return s;

    const std::optional<TextBereich> bereich = q.auswahl(*fokus);
    if (!bereich || bereich->ort < 0 || bereich->laenge < 0)
        return s;
    s.auswahl = bereich;

    const auto lesen = [&](TextBereich b) -> std::optional<QString> {
        std::optional<QString> t = q.text(*fokus, b);
        if (t && t->size() > b.laenge)
            return std::nullopt;
        return t;
    };
    if (zweck == MacZielLesezweck::bearbeitung) {
        if (bereich->laenge >= 1 && bereich->laenge <= 8000)
            s.auswahlText = lesen(*bereich);
    } else if (bereich->laenge == 0) {
        if (bereich->ort == 0) {
            s.kontextVorCursor = QString();
        } else {
            const qint64 n = std::min<qint64>(bereich->ort, 64);
            s.kontextVorCursor = lesen(TextBereich{bereich->ort - n, n});
        }
    }
    return s;
}

// Defined with the accessibility worker.
template <>
QCoro::Task<std::optional<MacZielstand<MacAXIdentitaet>>>
MacZielstand<MacAXIdentitaet>::erfassenAsync(std::optional<MacZielApp> app, MacZielLesezweck zweck);
