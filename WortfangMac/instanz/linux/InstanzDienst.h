#pragma once

#include <QObject>

// The running copy's face on the session bus: it owns "de.lorvanke.tondeck.mac" and answers
// `einstellungenZeigen`, which a second start calls before it ends. One shared instance on the
// main thread.
class InstanzDienst : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "de.lorvanke.tondeck.mac")
public:
    static QString busName() { return QStringLiteral("de.lorvanke.tondeck.mac"); }
    static QString objektPfad() { return QStringLiteral("/de/lorvanke/tondeck/mac"); }

    static InstanzDienst& shared();
    // Exports the object and tries to own the name; false when another process owns it.
    bool registrieren();
    bool besitztNamen() const { return m_besitztNamen; }

public Q_SLOTS:
    Q_SCRIPTABLE void einstellungenZeigen();

Q_SIGNALS:
    void einstellungenZeigenAngefragt();

private:
    InstanzDienst() = default;
    bool m_objektExportiert = false;
    bool m_besitztNamen = false;
};
