#include "app/Kurzbefehlaktionen.h"

#include "diktat/MacDiktatController.h"
#include "overlay/OverlayFenster.h"
#include "textregeln/ModusAutomatik.h"

#include <QPointer>

using Fall = MacDiktatPhase::Fall;

Kurzbefehlaktionen::Steuerung Kurzbefehlaktionen::Steuerung::von(MacDiktatController& c)
{
    Steuerung s;
    s.phase = [&c] { return c.phase(); };
    s.auftrag = [&c] { return c.auftrag(); };
    s.nurEinfuegungOffen = [&c] { return c.nurEinfuegungOffen(); };
    s.diktatStarten = [&c] { c.diktatStarten(); };
    s.stoppen = [&c] { c.stoppen(); };
    s.bearbeitungStarten = [&c] { c.bearbeitungStarten(); };
    s.abbrechen = [&c](bool bestaetigt) { c.abbrechen(bestaetigt); };
    s.phaseBeobachten = [&c](QObject* kontext, std::function<void()> beiAenderung) {
        QObject::connect(&c, &MacDiktatController::phaseGeaendert, kontext, std::move(beiAenderung));
    };
    s.modusWeiter = [&c] { return ModusRad::weiter(c); };
    s.automatikAktiv = [] { return ModusAutomatik::istAktiv(); };
    s.letztesEinfuegen = [&c] { c.zustellung().letztesEinfuegen(); };
    s.letztesKopieren = [&c] { c.zustellung().letztesKopieren(); };
    return s;
}

Kurzbefehlaktionen::Kurzbefehlaktionen(Steuerung steuerung, HotkeyManager& manager, OverlayFenster& overlay,
                                       QObject* parent)
    : QObject(parent)
    , m_steuerung(std::move(steuerung))
    , m_manager(manager)
    , m_overlay(overlay)
{}

Kurzbefehlaktionen& Kurzbefehlaktionen::shared()
{
    static Kurzbefehlaktionen* instanz = new Kurzbefehlaktionen(Steuerung::von(MacDiktatController::shared()),
                                                                HotkeyManager::shared(), OverlayFenster::shared());
    return *instanz;
}

void Kurzbefehlaktionen::einrichten()
{
    if (m_eingerichtet)
        return;
    m_eingerichtet = true;

    HotkeyManager::Aktionen aktionen;
    aktionen.diktat = [this] { diktatGedrueckt(); };
    aktionen.bearbeiten = [this] { bearbeitenGedrueckt(); };
    aktionen.abbrechen = [this] { m_steuerung.abbrechen(false); };
    aktionen.modusWeiter = [this] { modusWeiterGedrueckt(); };
    aktionen.letztesEinfuegen = [this] { m_steuerung.letztesEinfuegen(); };
    aktionen.letztesKopieren = [this] { m_steuerung.letztesKopieren(); };
    m_manager.einrichten(std::move(aktionen));

    m_steuerung.phaseBeobachten(this, [this] { phaseGeaendert(); });
    phaseGeaendert();
}

void Kurzbefehlaktionen::phaseGeaendert()
{
    const MacDiktatPhase phase = m_steuerung.phase();
    // The overlay handles every value, a repeated one too; the cancel key's grab changes only with
    // a new value.
    const bool neu = m_letztePhase != phase;
    m_letztePhase = phase;
    // Both take the value on a later turn, in order and never inside the controller's own call; the
    // overlay in its one order with the hints, which the controller makes right after its phases.
    m_overlay.phaseMelden(phase);
    if (!neu)
        return;
    const QPointer<Kurzbefehlaktionen> selbst(this);
    QMetaObject::invokeMethod(
        this,
        [selbst, phase] {
            if (selbst)
                selbst->m_manager.abbrechenFreigeben(phase.laeuft());
        },
        Qt::QueuedConnection);
}

void Kurzbefehlaktionen::diktatGedrueckt()
{
    const MacDiktatPhase phase = m_steuerung.phase();
    switch (phase.fall) {
    case Fall::bereit:
    case Fall::fertig:
    case Fall::fehler:
        m_steuerung.diktatStarten();
        return;
    case Fall::nimmtAuf:
        m_steuerung.stoppen();
        return;
    case Fall::verarbeitet:
        // A paste that waits for its target keeps no one from dictating.
        if (m_steuerung.nurEinfuegungOffen && m_steuerung.nurEinfuegungOffen()) {
            m_steuerung.diktatStarten();
            return;
        }
        beschaeftigtHinweis(phase);
        return;
    case Fall::laedt:
        beschaeftigtHinweis(phase);
        return;
    }
}

void Kurzbefehlaktionen::bearbeitenGedrueckt()
{
    const MacDiktatPhase phase = m_steuerung.phase();
    switch (phase.fall) {
    case Fall::bereit:
    case Fall::fertig:
    case Fall::fehler:
        m_steuerung.bearbeitungStarten();
        return;
    case Fall::nimmtAuf:
        // The edit key ends only the recording of an instruction, never a dictation.
        if (m_steuerung.auftrag().istBearbeitung())
            m_steuerung.stoppen();
        return;
    case Fall::laedt:
    case Fall::verarbeitet:
        beschaeftigtHinweis(phase);
        return;
    }
}

void Kurzbefehlaktionen::beschaeftigtHinweis(const MacDiktatPhase& phase)
{
    m_overlay.hinweis(HotkeyManager::beschaeftigtText(phase.ist(Fall::laedt)),
                      std::chrono::duration<double>(HotkeyManager::beschaeftigtDauer).count());
}

void Kurzbefehlaktionen::modusWeiterGedrueckt()
{
    const ModusRad::Wechsel wechsel = m_steuerung.modusWeiter();
    // The automatic choice is mentioned only for the global mode: it is the default the automatic
    // choice may override. The running dictation's mode is what it is.
    const bool automatik = wechsel.global && m_steuerung.automatikAktiv();
    m_overlay.info(ModusRad::modusMeldung(wechsel.name, automatik), wechsel.global);
}

#include "moc_Kurzbefehlaktionen.cpp"
