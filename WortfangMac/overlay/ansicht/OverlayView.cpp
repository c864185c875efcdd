/*
 * Builds the overlay's content and keeps it in step with two sources, the overlay's state and the
 * controller behind `OverlaySteuerung`. Nearly every change signal ends in `aktualisieren`, which
 * derives the whole display anew from the present values, so the order of signals matters little;
 * level changes take the shorter way through `pegelZeigen`. Clicks go back to the controller and
 * show here only once it reports a change. The growth and collapse of the display window run
 * beside this through `m_morph`, driven by the choreography, and a changed height is reported to
 * the overlay window, which resizes the panel.
 */
#include "overlay/ansicht/OverlayView.h"

#include "erscheinung/Farbpalette.h"
#include "grund/DictationMode.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlaySteuerung.h"
#include "overlay/ansicht/BlasenFenster.h"
#include "overlay/ansicht/BlasenPegel.h"
#include "overlay/ansicht/EinzeilenText.h"
#include "overlay/ansicht/FensterTextknopf.h"
#include "overlay/ansicht/Hinweiszeile.h"
#include "overlay/ansicht/Instrumentenzeile.h"
#include "overlay/ansicht/Lampe.h"
#include "overlay/ansicht/Modusleiste.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlayTaste.h"
#include "overlay/ansicht/Rueckfragezeile.h"
#include "overlay/ansicht/Satzanzeige.h"
#include "overlay/ansicht/Statuslinie.h"
#include "overlay/ansicht/WorttaktKlinke.h"
#include "overlay/ansicht/Zeitanzeige.h"
#include "textregeln/ModusAutomatik.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using Fall = MacDiktatPhase::Fall;

namespace {

// The birth's spring: response 0.28 s, damping fraction 0.82, over 0.6 s (by then it has settled).
constexpr double federDauer = 0.6;

// The step response of an underdamped spring, as an easing function: 0 at the start, about 1 %
// beyond the target after roughly 0.25 s, then settling. Values slightly above 1 therefore reach
// `morphSetzen`.
qreal feder(qreal fortschritt)
{
    // The formula only approaches 1; this makes the end exact, which `choreoGeaendert` relies on
    // when it compares `m_morph` with 1.0.
    if (fortschritt >= 1.0)
        return 1.0;
    const double omega = 2.0 * M_PI / 0.28;
    const double zeta = 0.82;
    const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    // Progress becomes seconds: 0.5 is 0.3 s. The animation must run for the same `federDauer`, or
    // the spring would be stretched.
    const double t = fortschritt * federDauer;
    return 1.0 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
}

QString werksmodusRoh()
{
    return Einstellung::dictationMode.lesen();
}

} // namespace

OverlayView::OverlayView(OverlayFenster& fenster, OverlaySteuerung& steuerung, QWidget* parent)
    : QWidget(parent)
    , m_overlay(fenster)
    , m_zustand(fenster.zustand)
    , m_steuerung(steuerung)
    , m_hinweis(new Hinweiszeile(this))
    , m_morphAnimation(new QVariantAnimation(this))
{
    setFixedWidth(OverlayFenster::breite);

    auto* inhalt = new QWidget;
    m_status = new Statuslinie(m_zustand, inhalt);
    m_rueckfrage = new Rueckfragezeile(m_zustand.uhr(), inhalt);
    m_instrumente = new Instrumentenzeile(m_zustand.uhr(), inhalt);
    m_modusleiste = new Modusleiste(inhalt);
    auto* inhaltStapel = new QVBoxLayout(inhalt);
    inhaltStapel->setContentsMargins(0, 0, 0, 0);
    inhaltStapel->setSpacing(4);
    inhaltStapel->addWidget(m_status);
    inhaltStapel->addWidget(m_rueckfrage);
    inhaltStapel->addWidget(m_instrumente);
    inhaltStapel->addWidget(m_modusleiste);
    m_rueckfrage->hide();
    m_fenster = new BlasenFenster(inhalt, this);
    m_block = m_fenster;

    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 8, 0, 13);
    stapel->setSpacing(6);
    // Centred by stretches rather than by alignment: an aligned item is asked its height for the
    // whole 400 points, and a long hint wrapped at that width overflows its narrower row.
    auto* hinweisReihe = new QHBoxLayout;
    hinweisReihe->setContentsMargins(0, 0, 0, 0);
    hinweisReihe->addStretch();
    hinweisReihe->addWidget(m_hinweis);
    hinweisReihe->addStretch();
    stapel->addLayout(hinweisReihe);
    stapel->addWidget(m_fenster, 0, Qt::AlignHCenter);
    m_hinweis->hide();
    m_fenster->hide();

    m_morphAnimation->setStartValue(0.0);
    connect(m_morphAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& wert) { morphSetzen(wert.toDouble()); });

    connect(&m_zustand, &OverlayZustand::anzeigePhaseGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_zustand, &OverlayZustand::hinweisGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_zustand, &OverlayZustand::zaehlerGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_zustand, &OverlayZustand::ruhigeAnzeigeGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_zustand, &OverlayZustand::pegelGeaendert, this, &OverlayView::pegelZeigen);
    connect(&m_zustand, &OverlayZustand::choreoGeaendert, this, &OverlayView::choreoGeaendert);
    connect(&m_steuerung, &OverlaySteuerung::phaseGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_steuerung, &OverlaySteuerung::liveTextGeaendert, this, &OverlayView::liveTextGeaendert);
    connect(&m_steuerung, &OverlaySteuerung::auftragGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_steuerung, &OverlaySteuerung::rueckfrageGeaendert, this, &OverlayView::aktualisieren);
    connect(&m_steuerung, &OverlaySteuerung::laufModusGeaendert, this, &OverlayView::aktualisieren);
    // The mode's label and the marked chip can come from the settings, so only keys that touch the
    // mode or its names cause an update.
    connect(&Einstellung::speicher(), &UserDefaults::changed, this, [this](const QString& schluessel) {
        if (Einstellung::dictationMode.ist(schluessel) || Einstellung::eigenerModusAktiv.ist(schluessel) ||
            schluessel.startsWith(Einstellung::modusName.praefix) || Einstellung::eigeneModi.ist(schluessel))
            aktualisieren();
    });

    connect(m_hinweis, &Hinweiszeile::knopfGedrueckt, this, &OverlayView::hinweisKnopf);
    connect(m_status->verwerfen(), &QAbstractButton::clicked, this, [this] { m_steuerung.abbrechen(true); });
    connect(m_rueckfrage->verwerfen(), &QAbstractButton::clicked, this, [this] { m_steuerung.verwerfen(true); });
    connect(m_rueckfrage->weiter(), &QAbstractButton::clicked, this, [this] { m_steuerung.rueckfrageBeenden(); });
    connect(m_modusleiste, &Modusleiste::gewaehlt, this,
            [this](const QString& kennung) { m_steuerung.modusWaehlen(kennung); });

    // The signals report changes only; the first picture has to be made by hand.
    aktualisieren();
    pegelZeigen();
}

OverlayView::~OverlayView() = default;

// ---- Derived values ----

DiktatAuftrag OverlayView::angezeigterAuftrag() const
{
    // A finished or failed dictation keeps the job it ended with, even if the controller already
    // holds another one.
    if (m_endAuftrag && m_endAuftrag->first == m_zustand.anzeigePhase())
        return m_endAuftrag->second;
    return m_steuerung.auftrag();
}

bool OverlayView::zeigtLivetext() const
{
    return m_steuerung.laufenderMotor() == MacMotor::appleLokal && !m_steuerung.liveText().isEmpty();
}

QString OverlayView::satz() const
{
    // Live text takes precedence over the phase's standard sentence, but only with the local
    // engine and only once there is some.
    if (zeigtLivetext())
        return m_steuerung.liveText();
    return OverlayTexte::fuerAuftrag(m_zustand.anzeigePhase(), angezeigterAuftrag());
}

std::optional<int> OverlayView::aktiveRueckfrage() const
{
    const MacDiktatPhase& p = m_zustand.anzeigePhase();
    // The controller's countdown counts only while recording or processing is displayed; in other
    // phases the question row stays away even if a number is still set.
    if (!p.ist(Fall::nimmtAuf) && !p.ist(Fall::verarbeitet))
        return std::nullopt;
    return m_steuerung.rueckfrageSekunden();
}

std::optional<MacDiktatController::LaufModus> OverlayView::angezeigterLaufModus() const
{
    // With nothing running, or when text is being edited, there is no run mode to show, and
    // callers fall back to the global setting.
    if (m_zustand.anzeigePhase().ist(Fall::bereit) || angezeigterAuftrag().istBearbeitung())
        return std::nullopt;
    return m_steuerung.laufModus();
}

QString OverlayView::modusName() const
{
    if (const auto lauf = angezeigterLaufModus())
        return lauf->anzeigeName();
    // A stored value that is no mode shows the mode "message".
    return DictationMode::aus(werksmodusRoh()).value_or(DictationMode::message).anzeigeName();
}

// The identifier of the mode set in the settings. An active custom mode wins only if it is based
// on the stored built-in mode: with "message" stored, a custom mode based on another one is
// ignored and "message" is returned.
QString OverlayView::globaleModusKennung() const
{
    const QString kennung = DictationMode::kennungVon(werksmodusRoh()).value_or(QStringLiteral("message"));
    const UserDefaults& s = Einstellung::speicher();
    if (!Einstellung::eigenerModusAktiv.lesen(s).isEmpty()) {
        if (const auto eigener = EigenerModus::aktiver(&s); eigener && eigener->grundlage == kennung)
            return eigener->id;
    }
    return kennung;
}

QString OverlayView::aktuelleModusKennung() const
{
    // A custom mode is known by its own id, a built-in one by its identifier; the result has to
    // equal a chip's identifier for that chip to be marked.
    if (const auto lauf = angezeigterLaufModus())
        return lauf->eigenerModusID.value_or(lauf->kennung);
    return globaleModusKennung();
}

bool OverlayView::zeigtModusleiste() const
{
    // Chips make sense only for a running dictation; they give way to the discard question and do
    // not apply to an editing job.
    return !angezeigterAuftrag().istBearbeitung() && !m_steuerung.rueckfrageSekunden() &&
           m_zustand.anzeigePhase().laeuft();
}

bool OverlayView::zeigtWorttakt() const
{
    return m_zustand.anzeigePhase().ist(Fall::nimmtAuf) && !m_zustand.ruhigeAnzeige();
}

bool OverlayView::zeigtStatusblock() const
{
    // While the display falls apart the phase may already be `bereit`; without the second
    // condition the block would vanish before that ends.
    return !m_zustand.anzeigePhase().ist(Fall::bereit) || m_zustand.choreo() == Choreo::zerfaellt;
}

// True when nothing moves any more: no growth running, the lamp at its target size, no digits
// rolling, the meter settled.
bool OverlayView::inRuhe() const
{
    const Lampe* lampe = m_status->lampe();
    return m_morphAnimation->state() != QAbstractAnimation::Running && lampe->skala() == lampe->zielSkala() &&
           !m_status->zeit()->rollt() && m_instrumente->pegel()->inRuhe();
}

int OverlayView::passendeHoehe(int breite) const
{
    QLayout* l = layout();
    if (!l)
        return 0;
    // A wrapping hint makes the height depend on the width, and the plain size hint would not
    // account for that.
    return l->hasHeightForWidth() ? l->totalHeightForWidth(breite) : l->totalSizeHint().height();
}

QSize OverlayView::sizeHint() const
{
    return QSize(OverlayFenster::breite, passendeHoehe(OverlayFenster::breite));
}

// ---- Updates ----

void OverlayView::aktualisieren()
{
    const MacDiktatPhase& phase = m_zustand.anzeigePhase();
    // The job is captured at the first update in an end phase and held through later ones; leaving
    // the end phases drops it. A different end phase, such as an error after a success, captures
    // afresh. This has to come before anything below asks `angezeigterAuftrag`.
    if (!phase.ist(Fall::fertig) && !phase.ist(Fall::fehler))
        m_endAuftrag.reset();
    else if (!m_endAuftrag || m_endAuftrag->first != phase)
        m_endAuftrag.emplace(phase, m_steuerung.auftrag());
    const bool ruhig = m_zustand.ruhigeAnzeige();
    const bool bearbeitung = angezeigterAuftrag().istBearbeitung();

    if (const auto& text = m_zustand.hinweis()) {
        m_hinweis->setHinweis(*text, m_zustand.hinweisArt(), m_zustand.hinweisAktion());
        m_hinweis->setVisible(true);
    } else {
        m_hinweis->setVisible(false);
    }

    const bool block = zeigtStatusblock();
    m_fenster->setVisible(block);
    // Only the step from hidden to visible starts the growth; later updates must not restart it.
    if (block && !m_blockSichtbar)
        blockErschienen();
    m_blockSichtbar = block;
    m_fenster->setScharf(phase.ist(Fall::fehler));

    const std::optional<int> rueckfrage = aktiveRueckfrage();
    // The status line and the discard question share one place, so exactly one of them is visible.
    m_status->setVisible(!rueckfrage);
    m_rueckfrage->setVisible(rueckfrage.has_value());
    if (rueckfrage) {
        m_rueckfrage->setSekunden(*rueckfrage);
        m_rueckfrage->lampe()->setPhase(phase);
    }

    // The status line.
    Lampe* lampe = m_status->lampe();
    lampe->setPhase(phase);
    const auto lauf = angezeigterLaufModus();
    lampe->setMarke(ModusAutomatik::quellenText(lauf ? lauf->quelle : ModusWahl::Quelle::global));
    m_status->modusEtikett()->setText(bearbeitung ? QCoreApplication::translate("OverlayView", "Bearbeiten")
                                                  : modusName());
    m_status->zeit()->aktualisieren();

    const QString jetzt = satz();
    // Remembers the last sentence that was not empty. When the phase has none of its own, the line
    // keeps showing it: after "A" and then an empty sentence, "A" stays.
    if (!jetzt.isEmpty() && jetzt != m_vorigerSatz)
        m_letzterSatz = jetzt;
    m_vorigerSatz = jetzt;
    m_status->satz()->setText(jetzt.isEmpty() ? m_letzterSatz : jetzt);
    m_status->satz()->setFarbe(m_zustand.choreo() == Choreo::zerfaellt ? OverlayFarben::fensterTextLeise()
                                                                       : OverlayFarben::fensterText());
    m_status->worttakt()->setVisible(zeigtWorttakt());
    m_status->worttakt()->setTakt(m_zustand.pulsTakt());
    m_status->verwerfen()->setVerborgen(!phase.ist(Fall::bereit) && !phase.ist(Fall::laedt) &&
                                        !phase.ist(Fall::nimmtAuf));

    // The instruments.
    using Oben = Instrumentenzeile::Oben;
    const bool verarbeitet = phase.ist(Fall::verarbeitet);
    // The question's remaining time comes first, then the running mark while processing. With the
    // calm display the scale stays instead of the mark.
    m_instrumente->setOben(rueckfrage ? Oben::restfrist : (verarbeitet && !ruhig ? Oben::laufmarke : Oben::skala),
                           verarbeitet, ruhig);
    m_instrumente->pegel()->setErlischt(m_zustand.choreo() == Choreo::zerfaellt);

    // The mode chips; their spokes are read each time the row comes into view.
    const bool leiste = zeigtModusleiste();
    // A rebuild deletes the chips, and an update may be the result of a click on one of them;
    // doing it only when the row appears keeps them alive while they are in use.
    if (leiste && !m_leisteSichtbar)
        m_modusleiste->setSpeichen(m_steuerung.speichen());
    m_leisteSichtbar = leiste;
    m_modusleiste->setVisible(leiste);
    m_modusleiste->setAktuell(aktuelleModusKennung());
    m_modusleiste->setBedienbar(m_steuerung.laufModusAenderbar());

    lampeStellen();

    // The panel follows a new height (a hint line, the discard question) once this turn is over.
    const int hoehe = passendeHoehe(OverlayFenster::breite);
    // Runs last, since the rows shown or hidden above decide the height. Without the comparison
    // every new word of live text would plan a resize.
    if (hoehe != m_letzteHoehe) {
        m_letzteHoehe = hoehe;
        m_overlay.nachzugPlanen();
    }
}

void OverlayView::pegelZeigen()
{
    // Each level write of the controller is one update of the meter (its peak falls with them).
    m_instrumente->pegel()->setPegel(m_zustand.pegel(), m_zustand.letzterAusschlag());
    // The lamp's size follows the level too, so it is set here without a full update.
    lampeStellen();
}

void OverlayView::lampeStellen()
{
    // The question counts into the lamp's size, so it is read anew here: this also runs from
    // `pegelZeigen`, without `aktualisieren`.
    const bool rueckfrage = aktiveRueckfrage().has_value();
    m_status->lampe()->setSkala(Lampe::skalaFuer(m_zustand.anzeigePhase(), m_zustand.pegel(), rueckfrage),
                                m_zustand.ruhigeAnzeige());
}

void OverlayView::liveTextGeaendert()
{
    // The state learns of the new text first, so that the update below already sees whatever it
    // changes there.
    m_zustand.liveTextGeaendert(m_steuerung.liveText());
    aktualisieren();
}

void OverlayView::hinweisKnopf()
{
    const auto& aktion = m_zustand.hinweisAktion();
    if (aktion && aktion->ausfuehren) {
        // Copied before the call: the action may replace the hint, and with it the function that
        // is just running.
        const std::function<void()> ausfuehren = aktion->ausfuehren;
        ausfuehren();
    }
    m_overlay.nachHinweisAktion();
}

// ---- The display's growth ----

void OverlayView::morphSetzen(double morph)
{
    // The present stand is kept here so that the next animation can start from it.
    m_morph = morph;
    m_fenster->setStand(morph);
}

void OverlayView::morphAnimieren(double ziel, bool federnd)
{
    m_morphAnimation->stop();
    // An interrupted movement goes on from where it is: a collapse that begins at 0.7 runs from
    // 0.7 to 0.
    m_morphAnimation->setStartValue(m_morph);
    m_morphAnimation->setEndValue(ziel);
    if (federnd) {
        QEasingCurve kurve;
        kurve.setCustomType(feder);
        m_morphAnimation->setEasingCurve(kurve);
        m_morphAnimation->setDuration(int(federDauer * 1000));
    } else {
        m_morphAnimation->setEasingCurve(Farbpalette::bewegung().kurve);
        m_morphAnimation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    }
    m_morphAnimation->start();
}

// Sets the size with which the display appears: a birth grows from 0 with the spring, while the
// calm display or another choreography shows it at full size at once.
void OverlayView::blockErschienen()
{
    m_morphAnimation->stop();
    if (m_zustand.choreo() == Choreo::geburt && !m_zustand.ruhigeAnzeige()) {
        morphSetzen(0.0);
        morphAnimieren(1.0, true);
    } else {
        morphSetzen(1.0);
    }
}

void OverlayView::choreoGeaendert(Choreo choreo)
{
    switch (choreo) {
    case Choreo::geburt:
        blockErschienen();
        break;
    case Choreo::fliegt:
        // The collapse takes the palette's curve, not the spring, which would swing past 0.
        morphAnimieren(0.0, false);
        break;
    case Choreo::ruht:
    case Choreo::zerfaellt:
        // After a fly-away the window stays collapsed in the done phase until the overlay hides.
        if (m_morph != 1.0 && !m_zustand.anzeigePhase().ist(Fall::fertig)) {
            // Stopped first, or a movement still running would overwrite the full size with its
            // next step.
            m_morphAnimation->stop();
            morphSetzen(1.0);
        }
        break;
    }
    // The choreography also decides the block's visibility, the sentence's colour and whether the
    // meter goes out, so all of it is derived again.
    aktualisieren();
}

#include "moc_OverlayView.cpp"
