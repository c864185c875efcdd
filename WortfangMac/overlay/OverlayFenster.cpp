#include "overlay/OverlayFenster.h"

#include "grund/Uhr.h"
#include "overlay/FunkePreset.h"
#include "overlay/OverlayPanel.h"
#include "overlay/OverlaySteuerung.h"
#include "textregeln/Grapheme.h"

#include <algorithm>

using Fall = MacDiktatPhase::Fall;
using namespace std::chrono_literals;

OverlayFenster& OverlayFenster::shared()
{
    // Made on first use on the main thread and kept for the whole process.
    static OverlayFenster* fenster = new OverlayFenster(Uhr::system());
    return *fenster;
}

OverlayFenster::OverlayFenster(Uhr& uhr, QObject* parent)
    : QObject(parent)
    , zustand(uhr)
    , m_uhr(uhr)
    , m_quittung(uhr)
{
    connect(&zustand, &OverlayZustand::hinweisGeaendert, this, &OverlayFenster::hinweisGeaendert);
}

OverlayFenster::~OverlayFenster()
{
    m_quittung.flaecheSetzen(nullptr);
}

void OverlayFenster::anbinden(Anbindung anbindung)
{
    m_steuerung = anbindung.steuerung;
    m_anbindung = std::move(anbindung);
}

bool OverlayFenster::anzeigbar() const
{
    if (m_panel)
        return m_panel->kannZeigen();
    return bool(m_anbindung.panelFabrik);
}

MacDiktatPhase OverlayFenster::controllerPhase() const
{
    return m_steuerung ? m_steuerung->phase() : m_phase;
}

// ---- Phase rules ----

void OverlayFenster::phaseMelden(const MacDiktatPhase& neu)
{
    m_folge.spaeter([this, neu] { phase(neu); });
}

void OverlayFenster::phase(const MacDiktatPhase& neu)
{
    if (!anzeigbar())
        m_ersatz.phase(neu, naechsterFehlerKnopf);
    m_phase = neu;
    switch (neu.fall) {
    case Fall::laedt:
    case Fall::nimmtAuf:
    case Fall::verarbeitet:
        beschaeftigt(neu);
        break;
    case Fall::bereit:
        bereitGeworden();
        break;
    case Fall::fertig:
        fertigGeworden();
        break;
    case Fall::fehler:
        fehlerGeworden(neu);
        break;
    }
    mausEinstellen();
    nachzugPlanen();
    Q_EMIT phaseGeaendert();
}

void OverlayFenster::beschaeftigt(const MacDiktatPhase& p)
{
    ausblendenAbbrechen();
    choreoBeenden();
    m_quittung.entfernen();

    // Only a run that starts from idle is born; after an end phase the panel simply stays.
    const bool geburt = zustand.anzeigePhase().ist(Fall::bereit);
    if (geburt)
        zustand.zaehlerZuruecksetzen();
    // A new run starts without the hints of the last one; within a run they survive phase changes.
    if (!m_warAktiv && zustand.hinweis()) {
        zustand.hinweisLeeren();
        m_hinweisSekunden.reset();
    }
    if (p.ist(Fall::nimmtAuf))
        zustand.aufnahmeBeginnen();
    else
        zustand.aufnahmeAnhalten();

    zustand.setAnzeigePhase(p);
    einblenden();
    // The fade-in has just sampled the motion setting.
    if (geburt && !zustand.ruhigeAnzeige())
        choreoStarten(Choreo::geburt, geburtDauer);
    m_warAktiv = true;
}

void OverlayFenster::bereitGeworden()
{
    const bool warBeschaeftigt = zustand.anzeigePhase().laeuft();
    if (warBeschaeftigt)
        zustand.zaehlerZuruecksetzen();
    else
        zustand.aufnahmeAnhalten();
    // A run that ends without an end phase (cancelled, discarded) decays.
    if (warBeschaeftigt && !zustand.ruhigeAnzeige())
        choreoStarten(Choreo::zerfaellt, zerfallDauer);

    if (!m_ausblendTask)
        ausblenden();
    else if (zustand.anzeigePhase().laeuft())
        zustand.setAnzeigePhase(MacDiktatPhase::bereit());
    m_warAktiv = false;
}

void OverlayFenster::fertigGeworden()
{
    zustand.setAnzeigePhase(MacDiktatPhase::fertig());
    zustand.aufnahmeAnhalten();
    einblenden();

    const FunkePreset preset = FunkePresets::lesen();
    bool flog = false;
    if (FunkePresets::fliegt(preset) && !zustand.ruhigeAnzeige()) {
        choreoStarten(Choreo::fliegt, fliegtDauer);
        flog = true;
    }
    if (const auto dauer = FunkePresets::leistenDauer(preset); dauer && zustellort)
        m_quittung.zeigen(*zustellort, *dauer);
    zustellort.reset();

    std::chrono::milliseconds halten = flog ? fliegtDauer : fertigHalten;
    // A fallback message left by the controller gets its reading time.
    if (zustand.hinweis())
        halten = aktuelleHinweisDauer();
    ausblendenNach(halten);
    m_warAktiv = false;
}

void OverlayFenster::fehlerGeworden(const MacDiktatPhase& p)
{
    zustand.setAnzeigePhase(p);
    zustand.aufnahmeAnhalten();
    zustellort.reset();
    // An empty message keeps the hint the controller has shown just before.
    if (!p.meldung.isEmpty()) {
        zustand.setHinweis(p.meldung, HinweisArt::warnung, naechsterFehlerKnopf);
        m_hinweisSekunden.reset();
    }
    // The staged button serves this one error phase, also when its message is empty.
    naechsterFehlerKnopf.reset();
    einblenden();
    // Why a run failed is read at leisure: a short message goes as late as a long one, and a
    // button (a rescued recording to show) waits as long for the user.
    ausblendenNach(laengsteHaltezeit);
    m_warAktiv = false;
}

// ---- Hints ----

std::chrono::milliseconds OverlayFenster::hinweisDauer(const std::optional<QString>& text, bool mitAktion)
{
    if (mitAktion)
        return laengsteHaltezeit;
    if (!text)
        return 4s;
    const double laengste = std::chrono::duration<double>(laengsteHaltezeit).count();
    const double sekunden = std::clamp(double(Grapheme::anzahl(*text)) / 25.0, 4.0, laengste);
    return std::chrono::milliseconds(qint64(sekunden * 1000.0 + 0.5));
}

std::chrono::milliseconds OverlayFenster::aktuelleHinweisDauer() const
{
    return hinweisDauer(zustand.hinweis(), zustand.hinweisAktion().has_value());
}

void OverlayFenster::hinweisZeigen(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion,
                                   std::optional<double> sekunden)
{
    if (!anzeigbar())
        m_ersatz.hinweis(text, art, aktion);
    if (m_verlauf.size() >= verlaufGrenze)
        m_verlauf.remove(0, m_verlauf.size() - verlaufGrenze + 1);
    m_verlauf.append(Hinweis{text, art, aktion, sekunden});
    m_hinweisSekunden = sekunden;
    zustand.setHinweis(text, art, std::move(aktion));
}

void OverlayFenster::hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion)
{
    m_folge.inFolge([this, text, art, aktion = std::move(aktion)] { hinweisJetzt(text, art, aktion); });
}

void OverlayFenster::hinweis(const QString& text, double sekunden)
{
    m_folge.inFolge([this, text, sekunden] { hinweisJetzt(text, sekunden); });
}

void OverlayFenster::info(const QString& text, bool erzwingen)
{
    m_folge.inFolge([this, text, erzwingen] { infoJetzt(text, erzwingen); });
}

void OverlayFenster::warnungBeifuegen(const QString& text)
{
    m_folge.inFolge([this, text] { warnungBeifuegenJetzt(text); });
}

void OverlayFenster::warnungBeifuegenJetzt(const QString& text)
{
    const std::optional<QString>& gezeigt = zustand.hinweis();
    std::optional<OverlayAktion> aktion = zustand.hinweisAktion();
    if (!gezeigt || !aktion) {
        hinweisJetzt(text, HinweisArt::warnung, std::nullopt);
        return;
    }
    hinweisJetzt(*gezeigt + u' ' + text, HinweisArt::warnung, std::move(aktion));
}

void OverlayFenster::hinweisJetzt(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion)
{
    hinweisZeigen(text, art, std::move(aktion), std::nullopt);
    einblenden();
    // During a run the hint stays until a later one replaces it or the overlay goes after the run.
    if (!controllerPhase().laeuft())
        hinweisAusblendenNach(aktuelleHinweisDauer());
}

void OverlayFenster::hinweisJetzt(const QString& text, double sekunden)
{
    hinweisZeigen(text, HinweisArt::info, std::nullopt, sekunden);
    einblenden();
    if (!controllerPhase().laeuft())
        hinweisAusblendenNach(aktuelleHinweisDauer());
    hinweisZeileNach(text, std::chrono::milliseconds(qint64(std::max(0.0, sekunden) * 1000.0 + 0.5)));
}

void OverlayFenster::hinweisAusblendenNach(std::chrono::milliseconds nach)
{
    ausblendenNach(nach);
    // A run that ended while busy waits with its fade-out for the decay and still shows its busy
    // phase; a hint that takes that fade-out over shows with the run ended, as it does when it came
    // before the idle phase.
    if (!m_warAktiv && zustand.anzeigePhase().laeuft())
        zustand.setAnzeigePhase(MacDiktatPhase::bereit());
}

void OverlayFenster::hinweisZeileNach(const QString& text, std::chrono::milliseconds nach)
{
    // Not kept and not cancelled: a newer hint text makes it a no-op.
    einmalig(m_uhr, this, nach, [this, text] { hinweisZeileLeeren(text); });
}

void OverlayFenster::hinweisZeileLeeren(const QString& text)
{
    if (zustand.hinweis() != text)
        return;
    zustand.hinweisLeeren();
    m_hinweisSekunden.reset();
    mausEinstellen();
    nachzugPlanen();
}

void OverlayFenster::hinweisZuruecknehmen(const QString& text)
{
    m_folge.inFolge([this, text] { hinweisZeileLeeren(text); });
}

void OverlayFenster::infoJetzt(const QString& text, bool erzwingen)
{
    const bool laeuft = zustand.anzeigePhase().laeuft();
    const bool bearbeitung = m_steuerung && m_steuerung->auftrag().istBearbeitung();
    const bool rueckfrage = m_steuerung && m_steuerung->rueckfrageSekunden().has_value();
    // A plain dictation is not interrupted by passing news.
    if (laeuft && !bearbeitung && !rueckfrage && !erzwingen)
        return;
    hinweisZeigen(text, HinweisArt::info, std::nullopt, std::nullopt);
    einblenden();
    if (!laeuft)
        ausblendenNach(infoDauer);
    else
        hinweisZeileNach(text, infoDauer);
}

void OverlayFenster::nachHinweisAktion()
{
    if (controllerPhase().laeuft())
        return;
    // The reading time of the text alone: the 10 s of a button have served their purpose.
    ausblendenNach(hinweisDauer(zustand.hinweis(), false));
}

// ---- Inspection ----

std::optional<OverlayFenster::Hinweis> OverlayFenster::aktuellerHinweis() const
{
    if (!zustand.hinweis())
        return std::nullopt;
    return Hinweis{*zustand.hinweis(), zustand.hinweisArt(), zustand.hinweisAktion(), m_hinweisSekunden};
}

void OverlayFenster::verlaufLeeren()
{
    m_verlauf.clear();
    if (zustand.hinweis()) {
        zustand.hinweisLeeren();
        m_hinweisSekunden.reset();
    }
}

bool OverlayFenster::aktionAusloesen()
{
    const auto& aktion = zustand.hinweisAktion();
    if (!aktion || !aktion->ausfuehren)
        return false;
    const std::function<void()> ausfuehren = aktion->ausfuehren;
    ausfuehren();
    nachHinweisAktion();
    return true;
}

#include "moc_OverlayFenster.cpp"
