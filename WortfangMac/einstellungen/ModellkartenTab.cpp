/*
 * Derives what the recognition tab shows from the stored engine and language, the key situation
 * and the states of the device recogniser and Whisper. The constructor ties these sources to the
 * one signal `geaendert`, and a view then asks the getters again, which compute their answers at
 * the call; only the key situation is cached, in `m_schluessel`. Most rules are static functions
 * on plain values, and the member overload of the same name gathers the current values and passes
 * them in. Setters write to the store or the engine, and the change comes back through the
 * connected signals.
 */
#include "einstellungen/ModellkartenTab.h"

#include "audio/AppleModellStatus.h"
#include "audio/MacSprachStand.h"
#include "audio/WhisperMac.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Keychain.h"
#include "grund/SchluesselNachricht.h"
#include "grund/UserDefaults.h"
#include "textregeln/Sprachprofil.h"

#include <QCoreApplication>

#include <cmath>

namespace {

using Stand = Statuszeile::Stand;

// Copies the pointers and the callback out of the environment, so `dialoge` must be set before the
// tab is constructed; setting it later does not reach the object made from this. The retry
// captures the status pointer alone and not the reference `u`, so it does not depend on how long
// `u` lives.
SprachmodellAusweg::Dienste auswegDienste(const EinstellungsUmgebung& u)
{
    AppleModellStatus* status = u.appleStatus;
    const auto erneut = [status] { return SprachmodellAusweg::systemPruefen(status); };
    return SprachmodellAusweg::Dienste{erneut, u.dialoge, u.modellUebernehmen, u.uhr};
}

} // namespace

// The parameter is moved from first, so the later initialisers must read `m_umgebung`. That works
// because `m_umgebung` is declared before `m_feld` and `m_ausweg`; members are initialised in the
// order of declaration, and moving it below them would hand them an empty environment.
ModellkartenTab::ModellkartenTab(EinstellungsUmgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
    , m_feld(new SchluesselFeld(m_umgebung.anbindungen.schluesselPruefen, SchluesselFeld::Leer::entfernt, this))
    , m_ausweg(new SprachmodellAusweg(auswegDienste(m_umgebung), this))
{
    // The one secret-store read of the tab's making; the field shows the recognition account only.
    m_feld->gespeichertZeigen(Keychain::abfragen(Keychain::cloudKonto()));
    // Fills `m_schluessel` before a view can ask for it. The signal it emits reaches no view yet,
    // since none can have connected during construction.
    schluesselLesen();

    // The signal carries no detail on what changed, so a view has to refresh everything it shows.
    const auto neu = [this] { Q_EMIT geaendert(); };
    connect(m_feld, &SchluesselFeld::geaendert, this, neu);
    connect(m_ausweg, &SprachmodellAusweg::geaendert, this, neu);
    // Read once the write is done: a write may come from inside a reader (the mode-id migration).
    connect(
        &Einstellung::speicher(), &UserDefaults::changed, this,
        [this](const QString& schluessel) {
            // Only the settings this tab shows cause a refresh; a write to another key is ignored.
            if (Einstellung::macMotor.ist(schluessel) || Einstellung::languageCode.ist(schluessel) ||
                Einstellung::macWhisperModell.ist(schluessel))
                Q_EMIT geaendert();
        },
        Qt::QueuedConnection);
    // The status objects may be null. The tab then leaves out the connection, and the getters fall
    // back to default values.
    if (AppleModellStatus* a = m_umgebung.appleStatus)
        connect(a, &AppleModellStatus::zustandGeaendert, this, neu);
    if (MacSprachStand* s = m_umgebung.sprachStand)
        connect(s, &MacSprachStand::appleSprachenGeaendert, this, neu);
    if (WhisperMac* w = m_umgebung.whisper) {
        connect(w, &WhisperMac::downloadFortschrittGeaendert, this, neu);
        connect(w, &WhisperMac::vorhandeneVariantenGeaendert, this, neu);
        connect(w, &WhisperMac::ladendeVarianteGeaendert, this, neu);
        connect(w, &WhisperMac::gewaehlteVarianteGeaendert, this, neu);
        connect(w, &WhisperMac::motorGeaendert, this, neu);
        connect(w, &WhisperMac::statusTextGeaendert, this, neu);
        connect(w, &WhisperMac::sprachHinweisGeaendert, this, neu);
        connect(w, &WhisperMac::belegteBytesGeaendert, this, neu);
    }
    // Goes through `schluesselLesen` and not `neu`, because the cached key situation must be
    // renewed before the views read it.
    connect(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert, this,
            &ModellkartenTab::schluesselLesen);
}

ModellkartenTab::~ModellkartenTab() = default;

void ModellkartenTab::schluesselLesen()
{
    // Without the callback the last known situation stays, but the signal is still emitted.
    if (m_umgebung.anbindungen.schluessellage)
        m_schluessel = m_umgebung.anbindungen.schluessellage();
    Q_EMIT geaendert();
}

void ModellkartenTab::erschienen()
{
    if (m_umgebung.appleStatus)
        m_umgebung.appleStatus->pruefen();
    if (m_umgebung.sprachStand)
        m_umgebung.sprachStand->laden();
}

// ---- Settings ----

MacMotor ModellkartenTab::motor() const
{
    return MacMotor::aktuell();
}

QString ModellkartenTab::sprachKennung() const
{
    return Einstellungen::sprachCode();
}

void ModellkartenTab::setSprache(const QString& kennung)
{
    // An empty code would erase the language, and choosing the current one again must not start
    // another model check.
    if (kennung.isEmpty() || kennung == sprachKennung())
        return;
    // Written before the check below, which is passed no language and so has to find the new one
    // in the store.
    Einstellung::languageCode.schreiben(kennung);
    // The on-device model of the new language is looked up, and installed when needed.
    if (m_umgebung.appleStatus)
        m_umgebung.appleStatus->pruefen();
}

void ModellkartenTab::motorWaehlen(MacMotor motor)
{
    // Emits nothing here; the refresh comes from the store's change signal, queued in the
    // constructor.
    MacMotor::setzen(motor);
}

QString ModellkartenTab::motorTitel(MacMotor motor)
{
    switch (motor.fall()) {
    case MacMotor::appleLokal:
        return tr("Geräte-Erkennung (Standard)");
    case MacMotor::whisperLokal:
        return tr("Whisper lokal");
    case MacMotor::cloud:
        return tr("Cloud-Erkennung (eigener Schlüssel)");
    }
    return QString();
}

// ---- Key ----

QCoro::Task<> ModellkartenTab::sichernUndTesten()
{
    // Leaves `m_schluessel` alone: the field's own signal refreshes the view, and the key-changed
    // notice has the situation read again.
    co_await m_feld->sichernUndTesten();
}

// A missing recognition key is a problem only if the cloud engine is chosen. With no such key, the
// cloud gives `problem` and Whisper gives `offen`, because Whisper works without it. A key that
// serves only the polishing counts as missing here.
Statuszeile::Stand ModellkartenTab::schluesselStand(const Schluessellage& lage, MacMotor motor)
{
    if (lage.erkennung)
        return Stand::gut;
    return motor == MacMotor::cloud ? Stand::problem : Stand::offen;
}

Statuszeile::Stand ModellkartenTab::schluesselStand() const
{
    // A failed test lowers only `gut`; a missing key keeps the state the static rule gave it.
    const Stand stand = schluesselStand(m_schluessel, motor());
    // A stored key whose test did not pass does not look ready beside the test's result.
    if (stand == Stand::gut && m_feld->nichtBestanden())
        return Stand::problem;
    return stand;
}

QString ModellkartenTab::schluesselText(const Schluessellage& lage, MacMotor motor)
{
    const QString text = Statuszeile::schluesselText(lage);
    // A key stored for recognition is used by the cloud engine only: with another engine chosen, a
    // key that tested fine would otherwise look as if it carried the next dictation.
    if (!lage.erkennung || motor == MacMotor::cloud)
        return text;
    return text + u' ' +
           formatiert(tr("Gewählt ist aber %1$@: für die Erkennung mit diesem Schlüssel die Cloud-Erkennung wählen."),
                      {Statuszeile::angefuehrt(motor.label())});
}

QString ModellkartenTab::schluesselText() const
{
    return schluesselText(m_schluessel, motor());
}

// ---- Language ----

QStringList ModellkartenTab::sprachAngebot() const
{
    if (m_umgebung.sprachStand)
        return m_umgebung.sprachStand->angebot();
    // With no language status the picker still offers the stored language, so the current choice
    // can be shown.
    return {sprachKennung()};
}

QString ModellkartenTab::sprachName(const QString& kennung)
{
    return MacSprachStand::sprachName(kennung);
}

// `offen` means that the device's language list has not been read yet, which is different from a
// list that lacks the language. For Whisper the selected variant decides first: an English-only
// model says `ja` to the language code "en" and `nein` to the rest, whatever Whisper as a whole
// can do. The cloud is passed as `ja` without a check.
ModellkartenTab::Unterstuetzung ModellkartenTab::sprachUnterstuetzung(MacMotor motor, const QString& kennung,
                                                                      const std::optional<QSet<QString>>& appleSprachen,
                                                                      const QString& whisperVariante)
{
    const Sprachprofil profil(kennung);
    switch (motor.fall()) {
    case MacMotor::appleLokal:
        if (!appleSprachen)
            return Unterstuetzung::offen;
        return appleSprachen->contains(profil.kennung) ? Unterstuetzung::ja : Unterstuetzung::nein;
    case MacMotor::whisperLokal: {
        // A variant without a card is not treated as English-only; it falls through to the general
        // Whisper check.
        const std::optional<WhisperModellKarte> karte = WhisperModellKarte::finden(whisperVariante);
        if (karte && karte->nurEnglisch)
            return profil.sprachCode == u"en" ? Unterstuetzung::ja : Unterstuetzung::nein;
        return WhisperMac::whisperSprache(kennung) ? Unterstuetzung::ja : Unterstuetzung::nein;
    }
    case MacMotor::cloud:
        return Unterstuetzung::ja;
    }
    return Unterstuetzung::offen;
}

ModellkartenTab::Unterstuetzung ModellkartenTab::sprachUnterstuetzung(MacMotor motor) const
{
    // Without a language status there is no list, so the device recogniser's answer stays `offen`.
    const std::optional<QSet<QString>> apple =
        m_umgebung.sprachStand ? m_umgebung.sprachStand->appleSprachen() : std::nullopt;
    return sprachUnterstuetzung(motor, sprachKennung(), apple, whisperLage().gewaehlteVariante);
}

std::pair<Statuszeile::Stand, QString> ModellkartenTab::sprachStatus(MacMotor motor, Unterstuetzung unterstuetzung,
                                                                     const QString& name)
{
    switch (unterstuetzung) {
    case Unterstuetzung::offen:
        return {Stand::laeuft, tr("Sprachen dieses Rechners werden gelesen …")};
    case Unterstuetzung::ja:
        return {Stand::gut, formatiert(tr("%1$@ kann %2$@"), {motor.label(), name})};
    case Unterstuetzung::nein:
        return {Stand::problem, formatiert(tr("%1$@ kann %2$@ nicht"), {motor.label(), name})};
    }
    return {Stand::offen, QString()};
}

std::pair<Statuszeile::Stand, QString> ModellkartenTab::sprachStatus() const
{
    const MacMotor m = motor();
    return sprachStatus(m, sprachUnterstuetzung(m), sprachName(sprachKennung()));
}

// `appleUnterstuetzung` matters only for the device recogniser and `whisperHinweis` only for
// Whisper; the other branches ignore them.
QString ModellkartenTab::sprachFussnote(MacMotor motor, Unterstuetzung appleUnterstuetzung, const QString& name,
                                        const std::optional<QString>& whisperHinweis)
{
    switch (motor.fall()) {
    case MacMotor::appleLokal:
        switch (appleUnterstuetzung) {
        case Unterstuetzung::offen:
            return formatiert(tr("Die Geräte-Erkennung diktiert in %1$@, sobald die Sprachliste gelesen ist."), {name});
        case Unterstuetzung::ja:
            return formatiert(tr("Die Geräte-Erkennung diktiert in %1$@. Ihr Sprachmodell (rund 142 MB) lädt "
                                 "Wortfang einmalig selbst."),
                              {name});
        case Unterstuetzung::nein:
            return formatiert(tr("Die Geräte-Erkennung kennt %1$@ auf diesem Rechner nicht — hier hilft nur ein "
                                 "anderer Motor oder eine andere Sprache."),
                              {name});
        }
        return QString();
    case MacMotor::whisperLokal:
        // A hint from the engine about the language replaces the general sentence.
        if (whisperHinweis)
            return *whisperHinweis;
        return formatiert(tr("Whisper diktiert in %1$@ — die Sprache wird im Modell fest eingestellt, nicht geraten."),
                          {name});
    case MacMotor::cloud:
        return tr("Die Cloud-Erkennung bestimmt die Sprache selbst; dieser Regler ändert dort nichts. Er gilt für die "
                  "Geräte-Erkennung und für Whisper.");
    }
    return QString();
}

QString ModellkartenTab::sprachFussnote() const
{
    // Asks about the device recogniser whichever engine is chosen, since that is the only support
    // the footnote rule reads.
    return sprachFussnote(motor(), sprachUnterstuetzung(MacMotor::appleLokal), sprachName(sprachKennung()),
                          whisperSprachHinweis());
}

// ---- Cards ----

WhisperLage ModellkartenTab::whisperLage() const
{
    return m_umgebung.whisper ? WhisperLage::von(*m_umgebung.whisper) : WhisperLage{};
}

bool ModellkartenTab::auswegZeigen() const
{
    // Asked anew on each refresh, so the ways on disappear once the status no longer reports the
    // model as missing.
    return m_umgebung.appleStatus && m_umgebung.appleStatus->zustand().modellFehlt;
}

std::pair<Statuszeile::Stand, QString> ModellkartenTab::geraeteStatus() const
{
    Statuszeile::Motorlage lage;
    if (m_umgebung.appleStatus)
        lage.apple = m_umgebung.appleStatus->zustand();
    // No value means that there is nothing to report about the engine, which the card shows as
    // ready.
    const std::optional<Statuszeile::Bereitschaft> b = Statuszeile::motorBereitschaft(MacMotor::appleLokal, lage);
    if (!b)
        return {Stand::gut, tr("Sprachmodell bereit")};
    return {b->stand, b->text};
}

// Separates "selected" from "active": a model is active only if it is present, selected and
// Whisper is the chosen engine. With a present, selected model while the device recogniser is
// chosen, `aktiv` is false, the badge is `gewaehlt`, and of the three buttons only the delete
// button shows.
ModellkartenTab::WhisperZeile ModellkartenTab::whisperZeile(const WhisperModellKarte& karte, const WhisperLage& lage,
                                                            MacMotor motor)
{
    WhisperZeile z;
    z.karte = karte;
    const QString& v = karte.variante;
    z.vorhanden = lage.vorhandeneVarianten.contains(v);
    z.gewaehlt = lage.gewaehlteVariante == v;
    z.aktiv = z.vorhanden && z.gewaehlt && motor == MacMotor::whisperLokal;
    // `value` alone would give 0 for a variant without a download; the check keeps "no download"
    // apart from one that stands at 0 %.
    if (lage.downloadFortschritt.contains(v))
        z.fortschritt = lage.downloadFortschritt.value(v);
    // A model also counts as loading without a fraction, while the engine names it as the variant
    // being loaded.
    z.laedt = z.fortschritt.has_value() || lage.ladendeVariante == v;

    if (z.aktiv)
        z.abzeichen = WhisperZeile::Abzeichen::aktiv;
    else if (z.vorhanden)
        z.abzeichen = z.gewaehlt ? WhisperZeile::Abzeichen::gewaehlt : WhisperZeile::Abzeichen::geladen;

    // While a row loads its buttons are gone, so the same model cannot be started twice.
    if (!z.laedt) {
        z.ladenKnopf = !z.vorhanden;
        z.auswaehlenKnopf = z.vorhanden && !z.gewaehlt;
        z.loeschenKnopf = z.vorhanden;
    }
    // A known fraction wins over the preparation line. After a load error the preparation line is
    // dropped, so the row does not look busy.
    if (z.fortschritt)
        z.zeile = WhisperZeile::Fortschrittszeile::balken;
    else if (z.laedt && !lage.ladefehler)
        z.zeile = WhisperZeile::Fortschrittszeile::vorbereitung;
    return z;
}

QList<ModellkartenTab::WhisperZeile> ModellkartenTab::whisperZeilen() const
{
    // One snapshot for all rows, so that they agree on which variant is selected and which is
    // loading.
    const WhisperLage lage = whisperLage();
    const QList<WhisperModellKarte>& karten =
        m_umgebung.whisper ? m_umgebung.whisper->karten() : WhisperModellKarte::alle();
    QList<WhisperZeile> zeilen;
    for (const WhisperModellKarte& karte : karten)
        zeilen.append(whisperZeile(karte, lage, motor()));
    return zeilen;
}

// The order decides. An error comes first, because the variant still named as loading would
// otherwise give `laeuft`. Loading comes before present: with the selected model on disk and the
// other one at 0.4, the card shows `laeuft`, not `gut`. A missing model is a problem only if
// Whisper is the chosen engine; otherwise it is merely `offen`.
Statuszeile::Stand ModellkartenTab::whisperStand(const WhisperLage& lage, MacMotor motor)
{
    if (lage.ladendeVariante && lage.ladefehler)
        return Stand::problem;
    if (!lage.downloadFortschritt.isEmpty() || lage.ladendeVariante)
        return Stand::laeuft;
    if (lage.vorhandeneVarianten.contains(lage.gewaehlteVariante))
        return Stand::gut;
    return motor == MacMotor::whisperLokal ? Stand::problem : Stand::offen;
}

Statuszeile::Stand ModellkartenTab::whisperStand() const
{
    return whisperStand(whisperLage(), motor());
}

QString ModellkartenTab::whisperStatusText() const
{
    return m_umgebung.whisper ? m_umgebung.whisper->statusText() : QString();
}

std::optional<QString> ModellkartenTab::whisperSprachHinweis() const
{
    return m_umgebung.whisper ? m_umgebung.whisper->sprachHinweis() : std::nullopt;
}

QString ModellkartenTab::whisperFussnote() const
{
    const QString empfehlung = m_umgebung.whisper ? m_umgebung.whisper->empfehlungText() : QString();
    const QString speicher = m_umgebung.whisper ? m_umgebung.whisper->speicherText() : QString();
    return formatiert(tr("%1$@ „Auswählen“ bestimmt nur, welches der beiden Modelle Whisper benutzt — ob überhaupt "
                         "Whisper erkennt, entscheidet der Punkt in der Überschrift.\n\n%2$@"),
                      {empfehlung, speicher});
}

QString ModellkartenTab::ladeFortschrittText(double anteil)
{
    // Truncated, not rounded, so an unfinished download does not read 100: 0.999 gives 99.
    const qint64 prozent = qint64(std::trunc(anteil * 100));
    return formatiert(tr("Lädt … %1$lld %%"), {prozent});
}

void ModellkartenTab::whisperWaehlen(const QString& variante)
{
    // Only passes the choice on; the rows change when the engine's signals arrive, and without an
    // engine nothing happens.
    if (m_umgebung.whisper)
        m_umgebung.whisper->waehleVariante(variante);
}

void ModellkartenTab::whisperLoeschen(const QString& variante)
{
    // Deletes without asking, so a confirmation has to come from the caller.
    if (m_umgebung.whisper)
        m_umgebung.whisper->loescheVariante(variante);
}

#include "moc_ModellkartenTab.cpp"
