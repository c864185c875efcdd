#pragma once

#include <QObject>

#include <functional>

// The running copy's face on the session bus: it owns "de.lorvanke.tondeck.mac" and answers
// `einstellungenZeigen`, which a second start calls before it ends, and `anzeige`, which the start
// command asks to tell the user what came up. One shared instance on the main thread.
class InstanzDienst : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.lorvanke.tondeck.mac")
public:
    static QString busName() { return QStringLiteral("de.lorvanke.tondeck.mac"); }
    static QString objektPfad() { return QStringLiteral("/de/lorvanke/tondeck/mac"); }

    static InstanzDienst& shared();
    // Exports the object and tries to own the name; false when another process owns it.
    bool registrieren();
    // Gives the name up, so that a new start owns it and runs instead of handing over to this copy.
    void freigeben();
    bool besitztNamen() const { return m_besitztNamen; }
    // The shell's answer for `anzeige`.
    void setAnzeige(std::function<QString()> anzeige) { m_anzeige = std::move(anzeige); }

public Q_SLOTS:
    Q_SCRIPTABLE void einstellungenZeigen();
    // What `einstellungenZeigen` shows now: "einrichtung" (the set-up window) or "einstellungen";
    // empty before the shell has said.
    Q_SCRIPTABLE QString anzeige() const;

Q_SIGNALS:
    void einstellungenZeigenAngefragt();

private:
    InstanzDienst() = default;
    bool m_objektExportiert = false;
    bool m_besitztNamen = false;
    std::function<QString()> m_anzeige;
};
