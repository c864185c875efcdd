/*
 * Declares the view of the "Über" tab, which owns its state object and holds pointers to the
 * controls that are updated later or handed out. The constructor builds the page and fills it, so
 * the accessors can be used as soon as it returns.
 */
#pragma once

#include "einstellungen/UeberTab.h"

#include <QList>
#include <QWidget>

class VerweisZeile;
class WerkbankAblesezeile;
class WerkbankFusstext;
class WerkbankKippschalter;
class WerkbankTaste;
class QWidget;
namespace TabBausteine {
class Meldung;
}

// The settings tab "Über" (UeberTab holds its state): version, the maker's pages and the licence
// text, the remote configuration switch, and the error report. Main thread.
class UeberTabAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit UeberTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    // The reference is valid as long as this widget, which is the state's Qt parent.
    UeberTab& zustand() const { return *m_zustand; }

    // For tests.
    WerkbankAblesezeile* versionsZeile() const { return m_version; }
    WerkbankTaste* updateKnopf() const { return m_update; }
    WerkbankTaste* beendenKnopf() const { return m_beenden; }
    QList<VerweisZeile*> verweise() const { return m_verweise; }
    // Null when the licence resource is missing, as the row is then not built.
    VerweisZeile* lizenzZeile() const { return m_lizenz; }
    WerkbankKippschalter* konfigurationSchalter() const { return m_konfiguration; }
    WerkbankTaste* berichtKnopf() const { return m_bericht; }
    TabBausteine::Meldung* berichtMeldung() const { return m_berichtMeldung; }

private:
    void aufbauen();
    // Needs the widgets from `aufbauen`; also runs on each `geaendert`.
    void aktualisieren();

    UeberTab* m_zustand;
    WerkbankAblesezeile* m_version = nullptr;
    WerkbankTaste* m_update = nullptr;
    WerkbankTaste* m_beenden = nullptr;
    // In display order, without the licence row.
    QList<VerweisZeile*> m_verweise;
    VerweisZeile* m_lizenz = nullptr;
    WerkbankKippschalter* m_konfiguration = nullptr;
    WerkbankTaste* m_bericht = nullptr;
    QWidget* m_berichtTrenner = nullptr;
    TabBausteine::Meldung* m_berichtMeldung = nullptr;
};
