/*
 * Polishes a dictation with the local language model and falls back to the text rules whenever the
 * model gives nothing usable. `polieren` cuts the text into segments, races the first pass against
 * a time limit, then runs the tone stage and last the style's form rules. The availability
 * functions read the state of the one object behind `modell()` and turn it into decisions or
 * messages. Rule work and segmenting go through `Pruefstelle`, and where that yields nothing the
 * text as it stood before the step is used.
 */
#include "politur/LocalPolishService.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "politur/Pruefstelle.h"
#include "politur/linux/LokalerModellServer.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Woerter.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace LocalPolishService {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LocalPolishService", text);
}

void log(const QString& zeile)
{
    DiagnoseLog::schreiben(u"LocalPolish: "_s + zeile);
}

std::atomic<Sprachmodell*> ersatz{nullptr};

// The form of address the style asks for switches the formal pronouns on in a letter.
bool sieVorgegeben(const StilVorgabe& vorgabe)
{
    return vorgabe.anrede == StilVorgabe::Anrede::sie;
}

// Fractions below a millisecond are cut off: 2.5 becomes 2500 ms.
std::chrono::milliseconds sekunden(double s)
{
    return std::chrono::milliseconds(qint64(s * 1000.0));
}

} // namespace

// ---- The model ----

Sprachmodell& modell()
{
    if (Sprachmodell* e = ersatz.load())
        return *e;
    // Created on first use on the main thread and kept for the process (never destroyed, so no
    // network object outlives the application object).
    static LokalerModellServer* const server = new LokalerModellServer(Uhr::system());
    return *server;
}

// The exchange remembers what was in place before, so replacements can be nested. They must end in
// reverse order, and the model passed in must outlive this object.
ModellErsatz::ModellErsatz(Sprachmodell& e)
    : m_vorher(ersatz.exchange(&e))
{}

ModellErsatz::~ModellErsatz()
{
    ersatz.store(m_vorher);
}

// Stricter than `modellVersuchen`: a model that is set up but not yet checked counts as
// unavailable here.
bool istVerfuegbar()
{
    return modell().verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::verfuegbar;
}

// The state is read once, so both comparisons judge the same value. An unchecked model is let
// through, since the attempt itself shows whether it answers and `polieren` has the rules to fall
// back on; one that is still loading is not.
bool modellVersuchen()
{
    const Sprachmodell::Verfuegbarkeit v = modell().verfuegbarkeit();
    return v == Sprachmodell::Verfuegbarkeit::verfuegbar || v == Sprachmodell::Verfuegbarkeit::ungeprueft;
}

std::optional<QString> nichtVerfuegbarGrund()
{
    using V = Sprachmodell::Verfuegbarkeit;
    // Each state gets its own advice because the remedy differs. A new state needs a case here and
    // in `kurzstatus`; without one it would return none, which callers read as "the model can
    // polish".
    switch (modell().verfuegbarkeit()) {
    case V::verfuegbar:
        return std::nullopt;
    case V::ungeprueft:
        return tr("Das lokale Sprachmodell wird gerade geprüft — gleich noch einmal versuchen.");
    case V::keineAdresse:
        return tr("Kein lokales Sprachmodell eingerichtet — Adresse eines lokalen Sprachmodell-Servers im Feld "
                  "„Adresse“ unter Einstellungen → Politur eintragen.");
    case V::adresseUnzulaessig:
        return tr("Die Adresse des lokalen Sprachmodell-Servers ist nicht erlaubt — nur https oder http auf diesem "
                  "Rechner (127.0.0.1) im Feld „Adresse“ unter Einstellungen → Politur eintragen.");
    case V::nichtErreichbar:
        return tr("Lokales Sprachmodell nicht erreichbar — Server starten oder das Feld „Adresse“ unter Einstellungen "
                  "→ Politur prüfen.");
    case V::antwortetNicht:
        return tr("Der lokale Sprachmodell-Server nimmt die Verbindung an, antwortet aber nicht innerhalb von 5 "
                  "Sekunden — er ist beschäftigt oder hängt; gleich noch einmal prüfen oder den Server neu starten.");
    case V::schluesselVerlangt:
        return tr("Der lokale Sprachmodell-Server verlangt einen API-Schlüssel, Wortfang sendet keinen — den Server "
                  "ohne Schlüsselschutz starten.");
    case V::laedt:
        return tr("Das lokale Sprachmodell wird noch geladen — die KI-Politur startet automatisch, sobald es bereit "
                  "ist.");
    case V::keinModell:
        return tr("Der lokale Sprachmodell-Server bietet kein Modell an — ein Modell in den Server laden.");
    case V::modellUnbekannt:
        return tr("Der lokale Sprachmodell-Server kennt das Modell „%1“ nicht — das Feld „Modell“ unter "
                  "Einstellungen → Politur prüfen.")
            .arg(modell().modellName());
    case V::keinOpenAIServer:
        return tr("Unter der eingetragenen Adresse antwortet kein OpenAI-kompatibler Sprachmodell-Server — das Feld "
                  "„Adresse“ unter Einstellungen → Politur prüfen.");
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> jetztPruefen()
{
    // `Abbruch::nie()` means the caller cannot cancel this check. The reason is read after the
    // await, so it reflects the state the check has left behind.
    auto pruefung = modell().nachpruefen(Abbruch::nie());
    co_await pruefung;
    co_return nichtVerfuegbarGrund();
}

std::optional<QString> rueckfallStatus()
{
    using V = Sprachmodell::Verfuegbarkeit;
    const V v = modell().verfuegbarkeit();
    if (v == V::ungeprueft || v == V::keineAdresse)
        return std::nullopt;
    return kurzstatus();
}

std::optional<QString> kurzstatus()
{
    using V = Sprachmodell::Verfuegbarkeit;
    switch (modell().verfuegbarkeit()) {
    case V::verfuegbar:
        return std::nullopt;
    case V::ungeprueft:
        return tr("Lokales Sprachmodell wird noch geprüft");
    case V::keineAdresse:
        return tr("Kein lokales Sprachmodell eingerichtet");
    case V::adresseUnzulaessig:
        return tr("Adresse des lokalen Sprachmodells nicht erlaubt");
    case V::nichtErreichbar:
        return tr("Lokales Sprachmodell nicht erreichbar");
    case V::antwortetNicht:
        return tr("Lokales Sprachmodell antwortet nicht");
    case V::schluesselVerlangt:
        return tr("Lokales Sprachmodell verlangt einen Schlüssel");
    case V::laedt:
        return tr("Lokales Sprachmodell lädt noch");
    case V::keinModell:
        return tr("Lokales Sprachmodell ohne geladenes Modell");
    case V::modellUnbekannt:
        return tr("Modell „%1“ auf dem lokalen Server unbekannt").arg(modell().modellName());
    case V::keinOpenAIServer:
        return tr("Kein OpenAI-kompatibler Server unter der Adresse des lokalen Sprachmodells");
    }
    return std::nullopt;
}

// ---- Style and warm-up ----

QString modusSchluessel(DictationMode modus)
{
    // Style lookups go by identifier, and a custom mode borrows the one of "message".
    return modus == DictationMode::custom ? DictationMode(DictationMode::message).kennung() : modus.kennung();
}

bool modusGeeignet(const QString& stil, const QString& sprache, DictationMode modus)
{
    // Form rules alone are enough; the tone preset is looked up when the sentence yields none.
    const StilVorgabe vorgabe(stil);
    return !vorgabe.form.isEmpty() ||
           StilVorgabe::appleVoreinstellung(vorgabe, sprache, modusSchluessel(modus)).has_value();
}

void vorwaermen(const QString& sprache)
{
    Sprachmodell& m = modell();
    // Without a model worth trying there is nothing to warm, and the settings are not read either.
    if (!modellVersuchen())
        return;
    // Message segments use different example pairs below 9 words, so the short and the long
    // session are warmed separately. With e-mail stored as the mode and a tone preset in its
    // style, four sessions are warmed in all: these two, the e-mail session and the tone session.
    m.vorwaermen(sitzung(DictationMode::message, sprache, true));
    m.vorwaermen(sitzung(DictationMode::message, sprache, false));
    const std::optional<DictationMode> gespeichert = DictationMode::aus(Einstellungen::diktatModus());
    if (gespeichert == DictationMode::email)
        m.vorwaermen(sitzung(DictationMode::email, sprache, false));
    // The tone session depends on the stored mode's style; when the stored value names no mode,
    // the message sessions have to do.
    if (!gespeichert)
        return;
    const StilVorgabe vorgabe(Einstellungen::stilText(*gespeichert));
    if (const auto variante = StilVorgabe::appleVoreinstellung(vorgabe, sprache, modusSchluessel(*gespeichert)))
        m.vorwaermen(tonSitzung(*variante));
}

QStringList saetzeZerlegen(const QString& text)
{
    return PoliturNachbereitung::woerterZerlegen(text);
}

// ---- The polish ----

QString regelPolitur(const QString& text, DictationMode modus, const QString& sprache, const StilVorgabe& vorgabe)
{
    // An e-mail is polished as a whole and then gets its formal pronouns capitalised, with the
    // style's form of address deciding about the switch; other modes go through the sentence
    // rules.
    const QString poliert = modus == DictationMode::email
                                ? PoliturNachbereitung::hoeflichkeitsformGross(
                                      PoliturNachbereitung::miniPolitur(text, sprache), sieVorgegeben(vorgabe))
                                : PoliturNachbereitung::miniPoliturSaetze(text, sprache);
    // A rule road nobody waits for any more ends before the style's form rules; what it returns is
    // dropped.
    if (vorgabe.form.isEmpty() || Pruefstelle::angehalten())
        return poliert;
    return vorgabe.anwenden(poliert, sprache);
}

QCoro::Task<std::optional<QString>> regelPoliturAbseits(QString text, DictationMode modus, QString sprache,
                                                        std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch)
{
    // The work runs on another thread, so it takes over its own strings and a share in the style.
    // References to this coroutine's parameters could dangle once it has ended.
    std::function<QString()> arbeit = [text = std::move(text), modus, sprache = std::move(sprache),
                                       vorgabe = std::move(vorgabe)] {
        return regelPolitur(text, modus, sprache, *vorgabe);
    };
    auto lauf = Pruefstelle::gemeinsam().ausfuehren(std::move(arbeit), std::move(abbruch));
    co_return co_await lauf;
}

// Every path returns a text: the model's, the rules' or, after a cancellation, the last one
// reached. `poliert` stays false on each early return.
QCoro::Task<Ergebnis> polieren(QString text, DictationMode modus, double basisFrist, QString sprache,
                               std::optional<QString> stil, Abbruch abbruch)
{
    // A given `stil` wins even when it is empty; the stored sentence is used when the optional
    // holds nothing.
    const auto vorgabe = std::make_shared<const StilVorgabe>(stil ? *stil : Einstellungen::stilText(modus));
    Ergebnis ergebnis;
    // Filled in before the first return, so the caller learns what the style leaves undone on the
    // rule road as well.
    ergebnis.nichtUmgesetzt = vorgabe->beschreibung(sprache, modusSchluessel(modus));
    if (text.isEmpty()) {
        ergebnis.text = text;
        co_return ergebnis;
    }
    // The rule road reads the whole text, which may be megabytes: never on the caller's thread. A
    // discard that comes first leaves the text as it was; nobody delivers it.
    if (!modellVersuchen()) {
        auto regeln = regelPoliturAbseits(text, modus, sprache, vorgabe, abbruch);
        ergebnis.text = (co_await regeln).value_or(text);
        co_return ergebnis;
    }

    // The segments are cut away from the caller's thread too: in e-mail mode the text is one.
    std::function<QList<PoliturNachbereitung::Segment>()> schneiden = [text, modus] {
        return modus == DictationMode::email ? QList<PoliturNachbereitung::Segment>{{text, QString()}}
                                             : PoliturNachbereitung::segmente(text);
    };
    auto geschnitten = Pruefstelle::gemeinsam().ausfuehren(std::move(schneiden), abbruch);
    const std::optional<QList<PoliturNachbereitung::Segment>> liste = co_await geschnitten;
    // No list means the cutting was cancelled or the program is ending, so the text goes back as
    // it came, without the rules.
    if (!liste) {
        ergebnis.text = text;
        co_return ergebnis;
    }
    // With a base of 10 s and three segments the limit is 10 + 4 * 2 = 18 s. An empty list would
    // give -1 further segments; the lower bound of 0 keeps it from shortening the base.
    const auto frist = sekunden(basisFrist + 4.0 * double(std::max<qsizetype>(liste->size() - 1, 0)));
    auto wettlauf = gegenFrist<std::optional<QString>>(modell().uhr(), frist, abbruch,
                                                       [text, liste = *liste, modus, sprache, vorgabe](Abbruch a) {
                                                           return ganzerText(text, liste, modus, sprache, vorgabe, a);
                                                       });
    const Wettlauf<std::optional<QString>> lauf = co_await wettlauf;
    // Three things can be missing: the race was not won, it carries no value, or the pass itself
    // returned none because no segment used the model.
    if (lauf.ausgang != Ausgang::gewonnen || !lauf.wert || !*lauf.wert) {
        log(u"fehlgeschlagen/Timeout/Meta — Mini-Politur verwendet"_s);
        // The rules start again from the original `text`, so nothing of an unfinished pass gets
        // into the result.
        auto regeln = regelPoliturAbseits(text, modus, sprache, vorgabe, abbruch);
        ergebnis.text = (co_await regeln).value_or(text);
        co_return ergebnis;
    }

    // The tone stage starts after the race has been won, so its time does not count against
    // `frist`. If its rewrite is not used, `gestimmt.text` is the first-pass text.
    auto ton = tonStufe(**lauf.wert, vorgabe, sprache, modus, abbruch);
    const Tonergebnis gestimmt = co_await ton;
    ergebnis.text = gestimmt.text;
    // Form rules come last, because a tone rewrite after them could undo what they set.
    if (!vorgabe->form.isEmpty()) {
        std::function<QString()> formen = [t = gestimmt.text, vorgabe, sprache] {
            return vorgabe->anwenden(t, sprache);
        };
        auto geformt = Pruefstelle::gemeinsam().ausfuehren(std::move(formen), abbruch);
        // If this step is cancelled, the tuned text stands without the form rules.
        ergebnis.text = (co_await geformt).value_or(gestimmt.text);
    }
    // Says that the first pass was used; it stays true when the tone rewrite was dropped or the
    // form rules were cut short.
    ergebnis.poliert = true;
    ergebnis.tonVerworfen = gestimmt.tonVerworfen;
    co_return ergebnis;
}

} // namespace LocalPolishService
