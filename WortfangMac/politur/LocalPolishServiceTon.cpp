// The tone stage: a first-pass text rewritten once more in the register the mode's style asks for,
// kept only when the verdict finds nothing lost.

#include "politur/LocalPolishService.h"

#include "grund/DiagnoseLog.h"
#include "grund/Warten.h"
#include "politur/Antwortpruefung.h"
#include "politur/Pruefstelle.h"
#include "politur/TonStufe2.h"
#include "textregeln/ModellAusgabe.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace LocalPolishService {

namespace {

void log(const QString& zeile)
{
    DiagnoseLog::schreiben(u"LocalPolish: "_s + zeile);
}

QCoro::Task<std::optional<QString>> tonAnfrage(TonStufe2::Variante variante, QString text, Abbruch abbruch)
{
    auto t = modell().antworten(tonSitzung(variante), text, optionen(), abbruch);
    const Sprachmodell::Antwort antwort = co_await t;
    if (!antwort)
        co_return std::nullopt;
    // A rewrite the server cut off, or one of thinking alone, is no rewrite.
    co_return Antwortpruefung::nutzbarerText(*antwort);
}

// The rewrite as cleaned, and the reasons to throw it away.
struct Tonurteil {
    QString text;
    QStringList gruende;
};

} // namespace

std::chrono::milliseconds tonFrist(qsizetype woerter)
{
    const double sekunden = std::clamp(2.0 + 0.05 * double(woerter), 8.0, 12.0);
    return std::chrono::milliseconds(qint64(sekunden * 1000.0));
}

QCoro::Task<Tonergebnis> tonStufe(QString text, std::shared_ptr<const StilVorgabe> vorgabe, QString sprache,
                                  DictationMode modus, Abbruch abbruch)
{
    const std::optional<TonStufe2::Variante> variante =
        StilVorgabe::appleVoreinstellung(*vorgabe, sprache, modusSchluessel(modus));
    if (!variante || Zeichenklassen::ohneRand(text).isEmpty() || !modellVersuchen())
        co_return Tonergebnis{text, false};

    // Counted away from the caller's thread: the first pass of a long dictation may be megabytes.
    std::function<qsizetype()> zaehlen = [text] { return TonStufe2::woerter(text).size(); };
    auto gezaehlt = Pruefstelle::gemeinsam().ausfuehren(std::move(zaehlen), abbruch);
    const std::optional<qsizetype> woerter = co_await gezaehlt;
    if (!woerter)
        co_return Tonergebnis{text, true};
    const qsizetype n = *woerter;
    if (n > 150) {
        log(u"Ton-Stufe übersprungen — %1 Wörter (Deckel %2)"_s.arg(n).arg(150));
        co_return Tonergebnis{text, true};
    }
    if (!TonStufe2::istDeutsch(text)) {
        log(u"Ton-Stufe übersprungen — Text nicht deutsch"_s);
        co_return Tonergebnis{text, true};
    }

    const TonStufe2::Variante v = *variante;
    auto wettlauf = gegenFrist<std::optional<QString>>(modell().uhr(), tonFrist(n), abbruch,
                                                       [v, text](Abbruch a) { return tonAnfrage(v, text, a); });
    const Wettlauf<std::optional<QString>> lauf = co_await wettlauf;
    if (lauf.ausgang != Ausgang::gewonnen || !lauf.wert || !*lauf.wert) {
        log(u"Ton-Stufe ohne Antwort/Frist — erste Stufe bleibt"_s);
        co_return Tonergebnis{text, true};
    }

    QStringList beispiele;
    const QList<Vorrunde> paare = tonVorrunden(v);
    for (const Vorrunde& p : paare)
        beispiele.append(p.clean);
    for (const Vorrunde& p : paare)
        beispiele.append(p.raw);
    // The rewrite may be of any length: it is cleaned and judged on the check's own thread.
    const QString antwort = **lauf.wert;
    std::function<Tonurteil()> urteilen = [antwort, text, beispiele, v, sprache] {
        Tonurteil u;
        u.text =
            PoliturNachbereitung::nachbereiten(PoliturNachbereitung::vorspannEntfernen(antwort, text), beispiele, text);
        // A rewrite may add a run that is no word (marks, emoji, joiners): its characters are
        // counted before the verdict reads it.
        if (Antwortpruefung::zuVieleZeichen(u.text, text, Antwortpruefung::Zweck::politur)) {
            u.gruende.append(u"laengeZeichen:%1→%2"_s.arg(Antwortpruefung::zeichenZaehlen(text))
                                 .arg(Antwortpruefung::zeichenZaehlen(u.text)));
            return u;
        }
        if (Pruefstelle::angehalten()) {
            u.gruende.append(u"angehalten"_s);
            return u;
        }
        u.gruende = TonStufe2::rueckfallGrund(text, u.text, v, sprache);
        return u;
    };
    auto pruefung = Pruefstelle::gemeinsam().ausfuehren(std::move(urteilen), abbruch);
    const std::optional<Tonurteil> urteil = co_await pruefung;
    if (!urteil)
        co_return Tonergebnis{text, true};
    if (urteil->gruende.isEmpty())
        co_return Tonergebnis{urteil->text, false};
    log(u"Ton-Stufe Rückfall ("_s + TonStufe2::grundZusammenfassung(urteil->gruende) + u") — erste Stufe bleibt"_s);
    co_return Tonergebnis{text, true};
}

} // namespace LocalPolishService
