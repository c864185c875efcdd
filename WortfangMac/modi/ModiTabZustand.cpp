/*
 * Works out the texts, colours and flags of the modes tab from a test bench it creates, and passes
 * the tab's actions on to that bench. Sentences, results and custom modes are read from the bench
 * at each call; kept here are two route flags, the last dictation and the mode armed for deletion.
 * The flags change only in politurWegPruefen(), so hints, effect checks and the footer answer for
 * the route as last checked. That check therefore has to run before they are relied on, as it does
 * on showing and before a probe. A signal follows each change of the kept state.
 */
#include "modi/ModiTabZustand.h"

#include "diktat/MacDiktatController.h"
#include "erscheinung/Farbpalette.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "grund/SchluesselNachricht.h"
#include "modi/ModiPoliturWege.h"
#include "politur/EigenerModusSpeichern.h"
#include "politur/MacPolitur.h"
#include "textregeln/Grapheme.h"
#include "textregeln/StilVorgabe.h"

#include <QCoreApplication>

namespace {

constexpr int zaehlerWarnung = 50;

} // namespace

// The bench gets this object as its QObject parent, which deletes it along with the tab state.
// Without a controller no phase signal is connected, and letztesDiktatLesen() then finds no
// dictation.
ModiTabZustand::ModiTabZustand(ModiMusterplatte::Dienste dienste, MacDiktatController* controller, QObject* parent)
    : QObject(parent)
    , m_platte(new ModiMusterplatte(dienste, this))
    , m_controller(controller)
{
    connect(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert, this,
            &ModiTabZustand::politurWegPruefen);
    if (controller)
        connect(controller, &MacDiktatController::phaseGeaendert, this, &ModiTabZustand::letztesDiktatLesen);
}

QString ModiTabZustand::sprache() const
{
    return Einstellungen::spracheOderUnbestimmt(Einstellungen::sprachCode());
}

// ---- Route ----

void ModiTabZustand::politurWegPruefen()
{
    // The route is read once and compared twice, so at most one of the two flags can be true. The
    // short-circuit also means bereit() is asked exactly once per check, whichever kind of route
    // is chosen.
    const MacPolitur weg = MacPolitur::aktuell();
    ModiPoliturWege& wege = m_platte->wege();
    const bool gross = weg != MacPolitur::fmLokal && wege.bereit(weg);
    const bool geraet = weg == MacPolitur::fmLokal && wege.bereit(weg);
    if (gross == m_grossesModell && geraet == m_geraet)
        return;
    // Both members are set before the signal, so a slot that asks grossesModell() or geraet()
    // already sees the new pair.
    m_grossesModell = gross;
    m_geraet = geraet;
    Q_EMIT wegGeaendert();
}

// ---- Showing ----

void ModiTabZustand::erscheinen()
{
    politurWegPruefen();
    letztesDiktatLesen();
}

void ModiTabZustand::verschwinden()
{
    // The probe is stopped first, then the custom modes are written as the bench holds them at
    // that moment.
    m_platte->probeAbbrechen();
    EigeneModi::speichern(m_platte->eigene());
}

// ---- Test sentence ----

void ModiTabZustand::letztesDiktatLesen()
{
    // The QPointer turns null when the controller is destroyed; the next read then yields no value
    // and clears a text remembered earlier.
    const std::optional<QString> neu =
        m_controller ? m_controller->zustellung().stand().letztesRoh : std::optional<QString>();
    if (neu == m_letztesDiktat)
        return;
    m_letztesDiktat = neu;
    Q_EMIT letztesDiktatGeaendert();
}

// Also false when the last dictation already is the test sentence, since taking it over would
// change nothing.
bool ModiTabZustand::uebernehmenMoeglich() const
{
    return m_letztesDiktat && !m_letztesDiktat->isEmpty() && *m_letztesDiktat != m_platte->pruefsatz();
}

void ModiTabZustand::letztesDiktatUebernehmen()
{
    if (!m_letztesDiktat || m_letztesDiktat->isEmpty())
        return;
    m_platte->pruefsatzAendern(*m_letztesDiktat);
}

void ModiTabZustand::pruefsatzLeeren()
{
    // Clearing is followed by an explicit save, which the take-over of a dictation does not do.
    m_platte->pruefsatzAendern(QString());
    m_platte->pruefsatzSpeichern();
}

void ModiTabZustand::probe()
{
    // Order matters: the flags are refreshed and the custom modes stored before the run starts, so
    // neither lags behind what the probe works with.
    politurWegPruefen();
    EigeneModi::speichern(m_platte->eigene());
    m_platte->probeStarten();
}

QString ModiTabZustand::pruefsatzAblesung() const
{
    return m_platte->pruefsatzGetrimmt() ? tr("DEIN PRÜFSATZ") : tr("WERKSEINSTELLUNG");
}

// ---- Bench columns ----

std::optional<QString> ModiTabZustand::stilHinweis(const QString& satz, const QString& modusId) const
{
    // A hint is given only for a non-blank sentence on a usable on-device route. With a cloud
    // route, or with no usable route at all, there is none; the footer covers the latter case.
    const QString s = satz.trimmed();
    if (s.isEmpty() || m_grossesModell || !m_geraet)
        return std::nullopt;
    return geraeteHinweis(m_platte->wege().beschreibung(StilVorgabe(s), sprache(), modusId));
}

bool ModiTabZustand::wirkt(DictationMode modus) const
{
    return m_platte->satzWirkt(modus, m_grossesModell, m_geraet);
}

std::optional<QString> ModiTabZustand::hinweis(DictationMode modus) const
{
    return stilHinweis(m_platte->satz(modus), modus.kennung());
}

std::optional<QString> ModiTabZustand::geraeteHinweis(const QStringList& nichtUmgesetzt)
{
    if (nichtUmgesetzt.isEmpty())
        return std::nullopt;
    // Each part is quoted by itself and then joined: "locker" and "per du" become „locker“ · „per
    // du“ inside one sentence.
    QStringList zitiert;
    for (const QString& teil : nichtUmgesetzt)
        zitiert.append(formatiert(tr("„%@“"), {teil}));
    return formatiert(tr("Auf diesem Rechner nicht umgesetzt: %@ — wirkt mit ChatGPT oder Schlüssel."),
                      {zitiert.join(QStringLiteral(" · "))});
}

int ModiTabZustand::zeichen(const QString& text)
{
    // Counts graphemes instead of QString::size(), which would count UTF-16 units and so give 2
    // for many a single emoji.
    return int(Grapheme::anzahl(text));
}

Farbe ModiTabZustand::zaehlerFarbe(int anzahl)
{
    // The limit itself already warns: 49 gives the label colour, 50 the signal colour.
    return anzahl < zaehlerWarnung ? Farbpalette::etikett() : Farbpalette::signal();
}

Farbe ModiTabZustand::zaehlerFarbe(const QString& id) const
{
    return zaehlerFarbe(zeichen(m_platte->saetze().value(id)));
}

QString ModiTabZustand::zaehlerText(int anzahl)
{
    return formatiert(tr("%1$lld/%2$lld"), {qint64(anzahl), qint64(ModiMusterplatte::satzLaenge)});
}

QString ModiTabZustand::zaehlerAnsage(int anzahl)
{
    return formatiert(tr("%1$lld von %2$lld Zeichen"), {qint64(anzahl), qint64(ModiMusterplatte::satzLaenge)});
}

QString ModiTabZustand::ergebnisAblesung() const
{
    // A running probe takes precedence over old results. The total is the custom modes plus the
    // bench modes, so two custom modes beside four bench modes count up to 6.
    if (m_platte->laeuft())
        return formatiert(
            tr("%1$lld/%2$lld"),
            {qint64(m_platte->fortschritt()), qint64(m_platte->eigene().size() + ModiMusterplatte::bankModi().size())});
    if (m_platte->ergebnisse().isEmpty())
        return tr("PROBE");
    return m_platte->veraltet() ? tr("VERALTET") : tr("AKTUELL");
}

QString ModiTabZustand::ergebnisFusstext() const
{
    if (m_grossesModell)
        return tr("Ein Satz je Modus, höchstens 60 Zeichen — er wirkt bei jedem Diktat auf diesem Rechner.");
    if (m_geraet)
        return tr("Ein Satz je Modus, höchstens 60 Zeichen. Lokales Sprachmodell setzt Form und Ton um — was es "
                  "nicht kann, steht unter der Spalte.");
    return ModiMusterplatte::keinWegText();
}

QString ModiTabZustand::beispiel(const QString& id) const
{
    return m_platte->ergebnisse().value(id, tr("Noch keine Probe gerechnet."));
}

// ---- Custom modes ----

DictationMode ModiTabZustand::grundlage(const EigenerModus& modus)
{
    // A stored base that is not a known mode falls back to message, so callers get a usable mode
    // in every case.
    return DictationMode::aus(modus.grundlage).value_or(DictationMode::message);
}

bool ModiTabZustand::eigenerSatzWirkt(const EigenerModus& modus) const
{
    // A blank sentence counts as having no effect here, while stilWirkt() in ModusRad lets it pass
    // so that its spoke is not dimmed. Beyond that, a cloud route accepts any sentence, and the
    // on-device route is asked for this language and base mode.
    const QString s = modus.satz.trimmed();
    if (s.isEmpty())
        return false;
    if (m_grossesModell)
        return true;
    if (m_geraet)
        return m_platte->wege().modusGeeignet(s, sprache(), grundlage(modus));
    return false;
}

std::optional<QString> ModiTabZustand::eigenerHinweis(const EigenerModus& modus) const
{
    // A base of custom has no style of its own to look up, so it is described as message;
    // modusGeeignet() of the system routes makes the same substitution.
    const DictationMode basis = grundlage(modus);
    const DictationMode fuerHinweis = basis == DictationMode::custom ? DictationMode::message : basis;
    return stilHinweis(modus.satz, fuerHinweis.kennung());
}

QString ModiTabZustand::eigeneAblesung() const
{
    return formatiert(tr("%1$lld VON %2$lld"), {qint64(m_platte->eigene().size()), qint64(EigenerModus::maxSichtbar)});
}

QString ModiTabZustand::eigeneFussnote() const
{
    if (m_platte->eigene().size() > 2)
        return formatiert(tr("Alle %lld eigenen Modi sind vergeben."), {qint64(EigenerModus::maxSichtbar)});
    return tr("Name und Satz, mehr braucht ein eigener Modus nicht. Die Probe rechnet ihn mit — unter denselben "
              "Bedingungen wie die vier oben.");
}

QString ModiTabZustand::anlegenText() const
{
    // Names the place the new mode would take, hence the plus one: with one custom mode present
    // the button shows 2.
    return formatiert(tr("+ Eigener Modus · %1$lld von %2$lld"),
                      {qint64(m_platte->eigene().size() + 1), qint64(EigenerModus::maxSichtbar)});
}

std::optional<QString> ModiTabZustand::eigenenAnlegen()
{
    const std::optional<EigenerModus> neu = m_platte->eigenenAnlegen();
    if (!neu)
        return std::nullopt;
    // Adding a mode withdraws a pending deletion, so a later click on that delete button arms it
    // anew instead of deleting. When the bench refuses a new mode, the method has already returned
    // and the pending deletion stays.
    if (m_loeschbereit) {
        m_loeschbereit.reset();
        Q_EMIT loeschbereitGeaendert();
    }
    return neu->id;
}

void ModiTabZustand::loeschenKlicken(const QString& id)
{
    // The first click arms the id, a second on the same id deletes. Clicking A and then B only
    // moves the armed state to B, so one mode at most is armed. Both branches change that state,
    // which is why the signal follows either one.
    if (m_loeschbereit == id) {
        m_platte->eigenenLoeschen(id);
        m_loeschbereit.reset();
    } else {
        m_loeschbereit = id;
    }
    Q_EMIT loeschbereitGeaendert();
}

#include "moc_ModiTabZustand.cpp"
