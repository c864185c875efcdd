/*
 * Ties the controller to its surroundings: it fills in the pieces it works with, hands the
 * recording chain a set of callbacks into the run's state, and publishes state changes through
 * setters that store first and signal afterwards. The chain asks for the phase, engine, microphone
 * and run at the moment it needs them, so it keeps no copies that could go stale. The run's mode
 * is worked out here from the stored settings, and the phase is translated for the sounds.
 */
#include "diktat/MacDiktatController.h"

#include "audio/ActiveFileBox.h"
#include "audio/PufferZaehler.h"
#include "audio/Spracherkennung.h"
#include "audio/TranscriptionRun.h"
#include "diktat/DiktatMotoren.h"
#include "diktat/MacToene.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Rueckmeldung.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Zeichenklassen.h"

MacDiktatController::Umgebung MacDiktatController::Umgebung::system()
{
    return Umgebung{&Uhr::system(), &Mikrofonzugang::system(), &DiktatMotoren::system(),
                    [] { return Rueckmeldung::shared().onboardingIstVorn(); }};
}

MacDiktatController& MacDiktatController::shared()
{
    // Made on first use on the main thread and kept for the whole process.
    static MacDiktatController* controller = new MacDiktatController(Umgebung::system());
    // The instance is never deleted, so the destructor does not run for it; work due at quit hangs
    // on `beimBeenden` instead.
    return *controller;
}

// The order of the members matters: `m_umgebung` is completed first, since the following ones
// dereference its pointers. `m_run` is declared after `m_kette` and does not exist yet while the
// chain is built, so the callbacks may be stored there but not called.
MacDiktatController::MacDiktatController(Umgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(vervollstaendigt(std::move(umgebung)))
    , m_ablage(*m_umgebung.uhr)
    , m_zustellung(m_umgebung.onboardingVorn)
    , m_kette(*m_umgebung.uhr, *m_umgebung.mikrofone, this, kettenAnschluss())
{}

Aufnahmekette::Anschluss MacDiktatController::kettenAnschluss()
{
    Aufnahmekette::Anschluss a;
    a.nimmtAuf = [this] { return m_phase.ist(Phase::Fall::nimmtAuf); };
    a.phasenText = [this] { return m_phase.text(); };
    a.motor = [this] { return m_laufenderMotor; };
    a.gewaehltesMikrofon = [this] { return m_gewaehltesMikrofonID; };
    // Handed over as a weak pointer, so the chain's question does not by itself keep a finished or
    // discarded run alive.
    a.lauf = [this] { return std::weak_ptr<TranscriptionRun>(m_run); };
    a.pegelAnzeigen = [this](float pegel) { pegelAnzeigen(pegel); };
    a.stoppen = [this] { stoppen(); };
    return a;
}

MacDiktatController::Umgebung MacDiktatController::vervollstaendigt(Umgebung umgebung)
{
    if (!umgebung.uhr)
        umgebung.uhr = &Uhr::system();
    if (!umgebung.mikrofone)
        umgebung.mikrofone = &Mikrofonzugang::system();
    if (!umgebung.motoren)
        umgebung.motoren = &DiktatMotoren::system();
    // `onboardingVorn` may stay empty, which counts as never in front; only the three pointers
    // need a default.
    return umgebung;
}

MacDiktatController::~MacDiktatController()
{
    // The tasks are cancelled before the chain and the run they work with are ended.
    for (Aufgabe* feld : {&m_startTask, &m_verarbeitung, &m_endphasenRuecksetzer, &m_rueckfrageWache})
        abbrechenUndLeeren(*feld);
    m_kette.beenden();
    if (m_run)
        m_run->cancel();
}

MacDiktatController::Zeitpunkt MacDiktatController::jetzt() const
{
    return uhr().monoton();
}

// ---- Run types ------------------------------------------------------------------------------------

MacDiktatController::LaufModus::LaufModus(DictationMode modus, ModusWahl::Quelle q, bool autoSend)
    : kennung(modus.kennung())
    , quelle(q)
    , autoSendErlaubt(autoSend)
{
    const UserDefaults& s = UserDefaults::standard();
    const std::optional<EigenerModus> aktiver = EigenerModus::aktiver(&s);
    // The stored ids are compared as raw text, so a custom mode whose base differs from the global
    // setting is left out even if both would resolve to the same mode.
    if (!aktiver || aktiver->grundlage != Einstellungen::diktatModus())
        return;
    // An unknown base counts as `message`, the same fallback as in `globalerModus`, so such a
    // custom mode still refines a `message` run.
    if (DictationMode::aus(aktiver->grundlage).value_or(DictationMode::message) == modus)
        eigenerModusID = aktiver->id;
}

QString MacDiktatController::LaufModus::anzeigeName() const
{
    const UserDefaults& s = UserDefaults::standard();
    // The id is looked up afresh on each call: a renamed mode shows its new name, and one that was
    // deleted or has only blanks as its name falls through to the built-in mode's name.
    if (eigenerModusID) {
        for (const EigenerModus& m : EigenerModus::alle(&s)) {
            if (m.id != *eigenerModusID)
                continue;
            const QString name = Zeichenklassen::ohneRand(m.name).toString();
            if (!name.isEmpty())
                return name;
            break;
        }
    }
    if (const auto eigener = DictationMode::name(kennung, &s))
        return *eigener;
    return DictationMode::lokalisierterName(kennung);
}

bool MacDiktatController::wirksamerLaufModus() const
{
    return m_laufModus && !m_auftrag.istBearbeitung() && !m_laufModusVerbraucht && m_phase.laeuft();
}

DictationMode MacDiktatController::globalerModus()
{
    return DictationMode::aus(Einstellung::dictationMode.lesen()).value_or(DictationMode::message);
}

QString MacDiktatController::laufspracheAus(const QString& sprachCode)
{
    QString kennung = Sprachprofil(sprachCode.isEmpty() ? QStringLiteral("de-DE") : sprachCode).kennung;
    // `bcp47` gets the underscore form here: a `kennung` of "de-DE" is passed on as "de_DE".
    kennung.replace(u'-', u'_');
    return Spracherkennung::bcp47(kennung);
}

// ---- Published writes ------------------------------------------------------------------------------

void MacDiktatController::setPhase(const Phase& phase)
{
    // Signals even when the phase is unchanged. Directly connected receivers run inside this call
    // and may set another phase, so a caller can't rely on `m_phase` still being the one it
    // passed.
    m_phase = phase;
    Q_EMIT phaseGeaendert();
}

void MacDiktatController::setLiveText(const QString& text)
{
    m_liveText = text;
    Q_EMIT liveTextGeaendert();
}

void MacDiktatController::setLetzteMotorMeldung(const std::optional<QString>& meldung)
{
    m_letzteMotorMeldung = meldung;
    Q_EMIT letzteMotorMeldungGeaendert();
}

void MacDiktatController::setAuftrag(const DiktatAuftrag& auftrag)
{
    // Written only when it differs, so observers see no spurious changes.
    if (m_auftrag == auftrag)
        return;
    m_auftrag = auftrag;
    Q_EMIT auftragGeaendert();
}

void MacDiktatController::setAbbruchRueckfrage(const std::optional<AbbruchRueckfrage>& frage)
{
    // The seconds are part of the comparison: a question going from 31 to 32 seconds is signalled,
    // a repeated 31 is not.
    if (m_abbruchRueckfrage == frage)
        return;
    m_abbruchRueckfrage = frage;
    Q_EMIT abbruchRueckfrageGeaendert();
}

void MacDiktatController::setLaufModus(std::optional<LaufModus> modus)
{
    // Does not check `wirksamerLaufModus`; a caller changing the mode during a run has to ask it
    // first.
    m_laufModus = std::move(modus);
    Q_EMIT laufModusGeaendert();
}

void MacDiktatController::setLaufModusVerbraucht(bool verbraucht)
{
    m_laufModusVerbraucht = verbraucht;
    Q_EMIT laufModusVerbrauchtGeaendert();
}

void MacDiktatController::pegelAnzeigen(float pegel)
{
    Rueckmeldung::shared().pegelZeigen(pegel);
}

int MacDiktatController::pufferStand() const
{
    return m_kette.pufferZaehler->anzahl();
}

int MacDiktatController::diktatPufferStand() const
{
    return m_kette.diktatPufferZaehler->anzahl();
}

int MacDiktatController::mitschnittStand() const
{
    return m_kette.mitschnittZaehler->anzahl();
}

// ---- Tasks ---------------------------------------------------------------------------------------

void MacDiktatController::abbrechenUndLeeren(Aufgabe& feld)
{
    aufgabeAbbrechen(feld);
}

void MacDiktatController::wacheStarten(Aufgabe& feld, Koerper koerper)
{
    aufgabeStarten(feld, koerper);
}

// ---- Sounds ----------------------------------------------------------------------------------------

void MacDiktatController::toeneStarten()
{
    // The function reads the phase when it is called, not when it is registered, so it relies on
    // this controller still existing then.
    MacToene::shared().starten(this, &MacDiktatController::phaseGeaendert, [this] {
        const auto fall = [](Phase::Fall f) {
            switch (f) {
            case Phase::Fall::bereit:
                return Tonphase::Fall::bereit;
            case Phase::Fall::laedt:
                return Tonphase::Fall::laedt;
            case Phase::Fall::nimmtAuf:
                return Tonphase::Fall::nimmtAuf;
            case Phase::Fall::verarbeitet:
                return Tonphase::Fall::verarbeitet;
            case Phase::Fall::fertig:
                return Tonphase::Fall::fertig;
            case Phase::Fall::fehler:
                // Leaves the switch for the return below, which also gives a value outside the
                // enumeration a defined result.
                break;
            }
            return Tonphase::Fall::fehler;
        };
        return Tonphase{fall(m_phase.fall), m_phase.meldung};
    });
}

#include "moc_MacDiktatController.cpp"
