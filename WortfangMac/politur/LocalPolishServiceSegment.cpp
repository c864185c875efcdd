// The segments of the first pass: each polished by the model on the user's machine, its answer
// judged, cleaned and held against lost words, a failing one by the rules; and the whole pass over
// a text's segments. Whatever reads a whole text or answer, of any length, runs on the check's
// threads (`Pruefstelle`), so a recognised text of megabytes never holds the caller's thread.

#include "politur/LocalPolishService.h"

#include "grund/DiagnoseLog.h"
#include "politur/Antwortpruefung.h"
#include "politur/Pruefstelle.h"
#include "politur/TonStufe2.h"
#include "textregeln/Adressen.h"
#include "textregeln/Fuellwoerter.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/ModellAusgabe.h"
#include "textregeln/Muster.h"
#include "textregeln/Schlusszeile.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Textvergleich.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zoegerlaute.h"

using namespace Qt::StringLiterals;

namespace LocalPolishService {

namespace {

void log(const QString& zeile)
{
    DiagnoseLog::schreiben(u"LocalPolish: "_s + zeile);
}

// Work that reads a whole text, on the check's threads; none when `abbruch` or the program's end
// comes first.
template <typename T>
QCoro::Task<std::optional<T>> abseits(Abbruch abbruch, std::function<T()> arbeit)
{
    auto lauf = Pruefstelle::gemeinsam().ausfuehren(std::move(arbeit), std::move(abbruch));
    co_return co_await lauf;
}

// One segment without the model: the letter layout in e-mail mode, else every spoken mark, the
// segment's format and its sentence starts.
QString segmentRegeln(const QString& text, DictationMode modus, const QString& sprache)
{
    if (modus == DictationMode::email)
        return PoliturNachbereitung::miniPolitur(text, sprache);
    return PoliturNachbereitung::segmentRegelPolitur(text, sprache);
}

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
    auto vorbereiten = abseits<std::pair<QString, qsizetype>>(abbruch, [text, sprache] {
        QString v = PoliturNachbereitung::gesprocheneSatzzeichen(
            PoliturNachbereitung::fuehrendeFuellwoerterEntfernen(text, sprache));
        const qsizetype n = saetzeZerlegen(v).size();
        return std::make_pair(std::move(v), n);
    });
    const std::optional<std::pair<QString, qsizetype>> vorbereitet = co_await vorbereiten;
    if (!vorbereitet)
        co_return Segmentausgang{Art::abgebrochen, QString()};
    const QString& v = vorbereitet->first;
    const qsizetype n = vorbereitet->second;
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

QCoro::Task<std::optional<QString>> ganzerText(QString text, QList<PoliturNachbereitung::Segment> liste,
                                               DictationMode modus, QString sprache,
                                               std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch)
{
    const DictationMode m = modus == DictationMode::custom ? DictationMode(DictationMode::message) : modus;
    if (m == DictationMode::raw)
        co_return text;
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
            continue;
        case Segmentausgang::Art::abgebrochen:
            co_return std::nullopt;
        case Segmentausgang::Art::fehler:
            log(u"Segment-Fehler "_s + ausgang.text + u" — Mini-Politur für dieses Segment"_s);
            break;
        case Segmentausgang::Art::regeln:
            break;
        }
        auto regeln =
            abseits<QString>(abbruch, [t = segment.text, m, sprache] { return segmentRegeln(t, m, sprache); });
        const std::optional<QString> geregelt = co_await regeln;
        if (!geregelt)
            co_return std::nullopt;
        segment.text = *geregelt;
    }
    if (modellSegmente == 0)
        co_return std::nullopt;

    const bool sie = vorgabe->anrede == StilVorgabe::Anrede::sie;
    auto fuegen = abseits<QString>(abbruch, [liste, m, sprache, sie] {
        const QString zusammen = PoliturNachbereitung::segmenteZusammenfuegen(liste, sprache);
        if (m == DictationMode::email)
            return PoliturNachbereitung::hoeflichkeitsformGross(zusammen, sie);
        if (zusammen.startsWith(u"Sehr geehrte")) {
            static const Muster ihnen(u"\\bihnen\\b"_s);
            return ihnen.ersetzenWoertlich(zusammen, u"Ihnen"_s);
        }
        return zusammen;
    });
    co_return co_await fuegen;
}

} // namespace LocalPolishService
