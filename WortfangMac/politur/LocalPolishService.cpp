#include "politur/LocalPolishService.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "politur/Antwortpruefung.h"
#include "politur/Pruefstelle.h"
#include "politur/TonStufe2.h"
#include "politur/linux/LokalerModellServer.h"
#include "textregeln/Adressen.h"
#include "textregeln/Fuellwoerter.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/ModellAusgabe.h"
#include "textregeln/Muster.h"
#include "textregeln/Schlusszeile.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Textvergleich.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zoegerlaute.h"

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

std::chrono::milliseconds sekunden(double s)
{
    return std::chrono::milliseconds(qint64(s * 1000.0));
}

// One segment without the model: the letter layout in e-mail mode, else every spoken mark, the
// segment's format and its sentence starts.
QString segmentRegeln(const QString& text, DictationMode modus, const QString& sprache)
{
    if (modus == DictationMode::email)
        return PoliturNachbereitung::miniPolitur(text, sprache);
    return PoliturNachbereitung::segmentRegelPolitur(text, sprache);
}

// The first pass over all segments: the joined text, or none when no segment used the model or the
// pass was cancelled.
QCoro::Task<std::optional<QString>> ganzerText(QString text, DictationMode modus, QString sprache,
                                               std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch)
{
    const DictationMode m = modus == DictationMode::custom ? DictationMode(DictationMode::message) : modus;
    if (m == DictationMode::raw)
        co_return text;
    QList<PoliturNachbereitung::Segment> liste = m == DictationMode::email
                                                     ? QList<PoliturNachbereitung::Segment>{{text, QString()}}
                                                     : PoliturNachbereitung::segmente(text);
    if (liste.isEmpty())
        co_return std::nullopt;

    int modellSegmente = 0;
    for (PoliturNachbereitung::Segment& segment : liste) {
        auto t = segmentPolieren(segment.text, m, sprache, false, abbruch);
        const Segmentausgang ausgang = co_await t;
        switch (ausgang.art) {
        case Segmentausgang::Art::text:
            segment.text = ausgang.text;
            ++modellSegmente;
            break;
        case Segmentausgang::Art::abgebrochen:
            co_return std::nullopt;
        case Segmentausgang::Art::fehler:
            log(u"Segment-Fehler "_s + ausgang.text + u" — Mini-Politur für dieses Segment"_s);
            segment.text = segmentRegeln(segment.text, m, sprache);
            break;
        case Segmentausgang::Art::regeln:
            segment.text = segmentRegeln(segment.text, m, sprache);
            break;
        }
    }
    if (modellSegmente == 0)
        co_return std::nullopt;

    const QString zusammen = PoliturNachbereitung::segmenteZusammenfuegen(liste, sprache);
    if (m == DictationMode::email)
        co_return PoliturNachbereitung::hoeflichkeitsformGross(zusammen, sieVorgegeben(*vorgabe));
    if (zusammen.startsWith(u"Sehr geehrte")) {
        static const Muster ihnen(u"\\bihnen\\b"_s);
        co_return ihnen.ersetzenWoertlich(zusammen, u"Ihnen"_s);
    }
    co_return zusammen;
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

ModellErsatz::ModellErsatz(Sprachmodell& e)
    : m_vorher(ersatz.exchange(&e))
{}

ModellErsatz::~ModellErsatz()
{
    ersatz.store(m_vorher);
}

bool istVerfuegbar()
{
    return modell().verfuegbarkeit() == Sprachmodell::Verfuegbarkeit::verfuegbar;
}

bool modellVersuchen()
{
    const Sprachmodell::Verfuegbarkeit v = modell().verfuegbarkeit();
    return v == Sprachmodell::Verfuegbarkeit::verfuegbar || v == Sprachmodell::Verfuegbarkeit::ungeprueft;
}

std::optional<QString> nichtVerfuegbarGrund()
{
    using V = Sprachmodell::Verfuegbarkeit;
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
    return modus == DictationMode::custom ? DictationMode(DictationMode::message).kennung() : modus.kennung();
}

bool modusGeeignet(const QString& stil, const QString& sprache, DictationMode modus)
{
    const StilVorgabe vorgabe(stil);
    return !vorgabe.form.isEmpty() ||
           StilVorgabe::appleVoreinstellung(vorgabe, sprache, modusSchluessel(modus)).has_value();
}

void vorwaermen(const QString& sprache)
{
    Sprachmodell& m = modell();
    if (!modellVersuchen())
        return;
    m.vorwaermen(sitzung(DictationMode::message, sprache, true));
    m.vorwaermen(sitzung(DictationMode::message, sprache, false));
    const std::optional<DictationMode> gespeichert = DictationMode::aus(Einstellungen::diktatModus());
    if (gespeichert == DictationMode::email)
        m.vorwaermen(sitzung(DictationMode::email, sprache, false));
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
    const QString poliert = modus == DictationMode::email
                                ? PoliturNachbereitung::hoeflichkeitsformGross(
                                      PoliturNachbereitung::miniPolitur(text, sprache), sieVorgegeben(vorgabe))
                                : PoliturNachbereitung::miniPoliturSaetze(text, sprache);
    return vorgabe.form.isEmpty() ? poliert : vorgabe.anwenden(poliert, sprache);
}

QCoro::Task<std::optional<QString>> regelPoliturAbseits(QString text, DictationMode modus, QString sprache,
                                                        std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch)
{
    std::function<QString()> arbeit = [text = std::move(text), modus, sprache = std::move(sprache),
                                       vorgabe = std::move(vorgabe)] {
        return regelPolitur(text, modus, sprache, *vorgabe);
    };
    auto lauf = Pruefstelle::gemeinsam().ausfuehren(std::move(arbeit), std::move(abbruch));
    co_return co_await lauf;
}

namespace {

// A segment's answer judged (`Antwortpruefung`), then cleaned by the fixed rule pass against the
// raw segment, and its words counted against the prepared input `v`.
struct Antwortverarbeitung {
    Antwortpruefung::Befund befund;
    QString text;           // after the rule pass
    bool woerterDa = false; // every word the speaker said is still there, or need not be
};

Antwortverarbeitung antwortVerarbeiten(const Modellantwort& antwort, const QString& text, const QString& v,
                                       DictationMode modus, const QString& sprache, qsizetype n,
                                       const QStringList& beispiele)
{
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = text;
    auftrag.sprache = sprache;
    auftrag.aufbereiten = [&text, &beispiele](const QString& a) {
        return PoliturNachbereitung::nachbereiten(PoliturNachbereitung::vorspannEntfernen(a, text), beispiele, text);
    };
    Antwortverarbeitung ergebnis;
    ergebnis.befund = Antwortpruefung::pruefen(antwort, auftrag);
    const Antwortpruefung::Mangel mangel = ergebnis.befund.mangel;
    if (mangel != Antwortpruefung::Mangel::keiner && mangel != Antwortpruefung::Mangel::faktVerloren)
        return ergebnis;

    // A check nobody waits for any more ends between the steps.
    const auto angehalten = [&ergebnis] {
        if (!Pruefstelle::angehalten())
            return false;
        ergebnis.befund.mangel = Antwortpruefung::Mangel::angehalten;
        return true;
    };
    QString p = PoliturNachbereitung::fuellwoerterEntfernen(ergebnis.befund.text, text, sprache);
    p = PoliturNachbereitung::zoegerlauteEntfernen(p, text, sprache);
    p = PoliturNachbereitung::umgangsformenAngleichen(p, text, sprache);
    if (angehalten())
        return ergebnis;
    p = PoliturNachbereitung::satzanfaengeGross(p, sprache);
    p = PoliturNachbereitung::gesprochenesKomma(p, text, sprache);
    p = PoliturNachbereitung::adressenFormatieren(p, text);
    p = PoliturNachbereitung::zeichenDurchgang(p);
    if (modus == DictationMode::email)
        p = PoliturNachbereitung::grussformel(p, text);
    if (angehalten())
        return ergebnis;
    ergebnis.text = p;
    // Notes and longer letters are laid out anew, so their words are not counted; their facts
    // are.
    const bool ohneWortpruefung = modus == DictationMode::note || (modus == DictationMode::email && n > 12);
    if (ohneWortpruefung || mangel != Antwortpruefung::Mangel::keiner) {
        ergebnis.woerterDa = ohneWortpruefung;
        return ergebnis;
    }
    // What the fact check found said in other words ("problemlos" for "kein Problem", "31.12." for
    // "einunddreißigsten Dezember") is no word lost.
    const QStringList anders = TonStufe2::andersGesagt(TonStufe2::Faktenlage(v), TonStufe2::Faktenlage(p));
    ergebnis.woerterDa = Textvergleich::woerterErhalten(p, v, sprache, anders);
    return ergebnis;
}

} // namespace

QCoro::Task<Segmentausgang> segmentPolieren(QString text, DictationMode modus, QString sprache, bool halbiert,
                                            Abbruch abbruch)
{
    using Art = Segmentausgang::Art;
    const QString v = PoliturNachbereitung::gesprocheneSatzzeichen(
        PoliturNachbereitung::fuehrendeFuellwoerterEntfernen(text, sprache));
    const qsizetype n = saetzeZerlegen(v).size();
    const bool kurz = n < 9;

    auto anfrage = modell().antworten(sitzung(modus, sprache, kurz), v, optionen(), abbruch);
    const Sprachmodell::Antwort antwort = co_await anfrage;
    if (!antwort) {
        if (antwort.error().art == Sprachmodell::Fehler::Art::abgebrochen || abbruch.abgebrochen())
            co_return Segmentausgang{Art::abgebrochen, QString()};
        co_return Segmentausgang{Art::fehler, antwort.error().text};
    }
    if (abbruch.abgebrochen())
        co_return Segmentausgang{Art::abgebrochen, QString()};

    QStringList beispiele;
    for (const Vorrunde& r : vorrunden(modus, sprache, kurz))
        beispiele.append(r.clean);
    // An answer may be of any length: it is judged and cleaned on the check's own thread.
    const Modellantwort roheAntwort = *antwort;
    std::function<Antwortverarbeitung()> verarbeiten = [roheAntwort, text, v, modus, sprache, n, beispiele] {
        return antwortVerarbeiten(roheAntwort, text, v, modus, sprache, n, beispiele);
    };
    auto pruefung = Pruefstelle::gemeinsam().ausfuehren(std::move(verarbeiten), abbruch);
    const std::optional<Antwortverarbeitung> verarbeitet = co_await pruefung;
    if (!verarbeitet || abbruch.abgebrochen())
        co_return Segmentausgang{Art::abgebrochen, QString()};
    const Antwortpruefung::Befund& befund = verarbeitet->befund;
    switch (befund.mangel) {
    case Antwortpruefung::Mangel::leer:
    case Antwortpruefung::Mangel::meta:
        log(u"Meta-Antwort erkannt — Mini-Politur für dieses Segment"_s);
        co_return Segmentausgang{Art::regeln, QString()};
    case Antwortpruefung::Mangel::abgeschnitten:
    case Antwortpruefung::Mangel::endlos:
        log(u"Antwort verworfen ("_s + befund.grund + u") — Mini-Politur für dieses Segment"_s);
        co_return Segmentausgang{Art::regeln, QString()};
    case Antwortpruefung::Mangel::angehalten:
        co_return Segmentausgang{Art::abgebrochen, QString()};
    case Antwortpruefung::Mangel::keiner:
    case Antwortpruefung::Mangel::faktVerloren:
        break;
    }
    if (befund.mangel == Antwortpruefung::Mangel::keiner && verarbeitet->woerterDa)
        co_return Segmentausgang{Art::text, verarbeitet->text};
    // Something the speaker said is gone: never delivered. A long message segment gets one more
    // chance in two halves; everything else takes the rules.
    const std::optional<std::pair<QString, QString>> haelften =
        modus == DictationMode::message && !halbiert && n > 12 && n <= 60 ? PoliturNachbereitung::kommaVorKonjunktion(v)
                                                                          : std::nullopt;
    if (!haelften) {
        log(u"Wort verloren — Mini-Politur für dieses Segment"_s);
        co_return Segmentausgang{Art::regeln, QString()};
    }

    log(u"Wort verloren — Segment halbiert"_s);
    QList<PoliturNachbereitung::Segment> teile;
    bool modellHaelfte = false;
    const QStringList beide{haelften->first, haelften->second};
    for (const QString& haelfte : beide) {
        auto t = segmentPolieren(haelfte, DictationMode::message, sprache, true, abbruch);
        const Segmentausgang teil = co_await t;
        if (teil.art == Art::fehler || teil.art == Art::abgebrochen)
            co_return teil;
        modellHaelfte = modellHaelfte || teil.art == Art::text;
        teile.append({teil.art == Art::text ? teil.text : PoliturNachbereitung::segmentFormatieren(haelfte, sprache),
                      QString()});
    }
    // Neither half kept the model's words: the segment is the rules' work and is told as such.
    if (!modellHaelfte) {
        log(u"Wort in beiden Hälften verloren — Mini-Politur für dieses Segment"_s);
        co_return Segmentausgang{Art::regeln, QString()};
    }
    co_return Segmentausgang{Art::text, PoliturNachbereitung::segmenteZusammenfuegen(teile, sprache)};
}

QCoro::Task<Ergebnis> polieren(QString text, DictationMode modus, double basisFrist, QString sprache,
                               std::optional<QString> stil, Abbruch abbruch)
{
    const auto vorgabe = std::make_shared<const StilVorgabe>(stil ? *stil : Einstellungen::stilText(modus));
    Ergebnis ergebnis;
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

    const qsizetype segmente = modus == DictationMode::email ? 1 : PoliturNachbereitung::segmente(text).size();
    const auto frist = sekunden(basisFrist + 4.0 * double(std::max<qsizetype>(segmente - 1, 0)));
    auto wettlauf =
        gegenFrist<std::optional<QString>>(modell().uhr(), frist, abbruch, [text, modus, sprache, vorgabe](Abbruch a) {
            return ganzerText(text, modus, sprache, vorgabe, a);
        });
    const Wettlauf<std::optional<QString>> lauf = co_await wettlauf;
    if (lauf.ausgang != Ausgang::gewonnen || !lauf.wert || !*lauf.wert) {
        log(u"fehlgeschlagen/Timeout/Meta — Mini-Politur verwendet"_s);
        auto regeln = regelPoliturAbseits(text, modus, sprache, vorgabe, abbruch);
        ergebnis.text = (co_await regeln).value_or(text);
        co_return ergebnis;
    }

    auto ton = tonStufe(**lauf.wert, vorgabe, sprache, modus, abbruch);
    const Tonergebnis gestimmt = co_await ton;
    ergebnis.text = vorgabe->form.isEmpty() ? gestimmt.text : vorgabe->anwenden(gestimmt.text, sprache);
    ergebnis.poliert = true;
    ergebnis.tonVerworfen = gestimmt.tonVerworfen;
    co_return ergebnis;
}

} // namespace LocalPolishService
