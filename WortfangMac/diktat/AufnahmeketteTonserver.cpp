#include "diktat/Aufnahmekette.h"

#include "diktat/Rueckmeldung.h"
#include "diktat/StartFehler.h"
#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QPointer>

#include <cmath>

// The chain's side of a sound server that is slow, went, or does not answer: the silent chain
// weighed, the wait for the server and its end, and the stop that takes what the server kept.

using namespace std::chrono_literals;

namespace {

QString sekundenText(std::chrono::nanoseconds dauer)
{
    return QString::number(double(dauer.count()) / 1e9, 'f', 1);
}

} // namespace

void Aufnahmekette::stilleBewerten(const QString& anlass, double frist, int stand)
{
    using Zustand = Mikrofonzugang::Tonserverlage::Zustand;
    // Taken before the server is asked: a question asked now counts as asked after it.
    const Zeitpunkt gesehen = jetzt();
    const Mikrofonzugang::Tonserverlage lage = m_mikrofone.tonserverLage();
    // The server went, or came up anew under the chain (whose stream went with the old one).
    if (tonserverWegSeit || lage.zustand == Zustand::weg || lage.sitzung != kettenSitzung) {
        stilleGesehen.reset();
        tonserverWarten(lage);
        return;
    }
    const bool laufend = anlass == QStringLiteral("laufende Kette");
    const auto stille = gesehen - letztesLebenszeichen.value_or(gesehen - inMs(frist));
    // A delivering chain whose server is only slow (a loaded desktop, a headset that renegotiates)
    // gets everything the server kept once it answers, in order: it is waited for.
    if (laufend && stille < stockFrist) {
        pufferWacheStarten(anlass, laufFrist);
        return;
    }
    // A rebuild would wait on a server that does not answer; the recording waits for it instead,
    // and the chain it has may still get what the server kept. A new chain as well as one that
    // delivered.
    if (lage.zustand == Zustand::antwortetNicht) {
        stilleGesehen.reset();
        tonserverWarten(lage);
        return;
    }
    // A server that has just answered a question it left open for a while stood still until a
    // moment ago, the new chain's first blocks with it: what it kept is on its way, and the chain
    // gets a period to hand it over, as one kept through a hang does. Once per silence: a server
    // that is merely slow to answer every question does not keep a dead device from its rebuild.
    if (!stillstandAbgewartet && lage.antwortKamVor && *lage.antwortKamVor < inMs(laufFrist) &&
        lage.antwortAlter - *lage.antwortKamVor >= stillstandsAntwort) {
        stillstandAbgewartet = true;
        stilleGesehen.reset();
        pufferWacheStarten(anlass, laufFrist);
        return;
    }
    // A server that answered a question before it stood still looks the same as one that answers
    // now: only an answer to a question asked since the silence was seen tells them apart. The
    // question is out (the look above asked it); the next look has its answer, or knows that none came.
    if (!stilleGesehen)
        stilleGesehen = gesehen;
    if (lage.antwortAlter > std::chrono::duration_cast<std::chrono::milliseconds>(jetzt() - *stilleGesehen)) {
        pufferWacheStarten(anlass, nachfrageFrist);
        return;
    }
    const bool nachgefragt = gesehen > *stilleGesehen;
    stilleGesehen.reset();
    DiagnoseLog::schreiben(QStringLiteral("Puffer-Wache (") + anlass + QStringLiteral("): seit ") +
                           (laufend || nachgefragt ? sekundenText(stille) : QString::number(frist, 'f', 1)) +
                           QStringLiteral(" s kein Puffer bei Stand ") + QString::number(stand) +
                           QStringLiteral(" — Neuaufbau"));
    aufnahmeketteNeuBauen(QStringLiteral("Puffer-Wache/") + anlass, true);
}

// ---- Waiting for the sound server ------------------------------------------------------------------

void Aufnahmekette::tonserverWarten(const Mikrofonzugang::Tonserverlage& lage)
{
    using Zustand = Mikrofonzugang::Tonserverlage::Zustand;
    const Zeitpunkt jetztZeit = jetzt();
    const bool neueSitzung = lage.sitzung != kettenSitzung;
    if (!tonserverWegSeit) {
        // What the recording lacks counts from the chain's last sign of life.
        lebenszeichenNehmen();
        tonserverWegSeit = letztesLebenszeichen.value_or(jetztZeit);
        tonserverAntwortetSeit.reset();
        // From here on what the recording lacks is the server's doing, also right after a change of
        // microphone (whose own gap is one rebuild long).
        if (!stoerung || (!stoerung->beendet && stoerung->ursache == Mitschnittbefund::Ursache::mikrofonWeg))
            stoerung = Mitschnittbefund::Stoerung{Mitschnittbefund::Ursache::tonserverWeg, false,
                                                  stoerung && stoerung->schlussFehlt, fehltBisher()};
        const QString wie = lage.zustand == Zustand::weg              ? QStringLiteral("weg")
                            : lage.zustand == Zustand::antwortetNicht ? QStringLiteral("antwortet nicht")
                                                                      : QStringLiteral("neu gestartet");
        DiagnoseLog::schreiben(QStringLiteral("Tonserver ") + wie +
                               QStringLiteral(" — die Aufnahme wartet auf ihn, höchstens ") +
                               QString::number(double(tonserverFrist.count()) / 1000.0, 'f', 1) + QStringLiteral(" s"));
    }
    // Its stream went with the server: nothing more comes from it.
    if (audio && (lage.zustand == Zustand::weg || neueSitzung))
        inFriedhof(std::move(audio));
    // The user hears at once whether what is said now still reaches the recording.
    wartehinweisZeigen(lage);
    if (jetztZeit - *tonserverWegSeit >= tonserverFrist) {
        DiagnoseLog::schreiben(QStringLiteral("Tonserver seit ") + sekundenText(jetztZeit - *tonserverWegSeit) +
                               QStringLiteral(" s weg — Diktat wird abgeschlossen"));
        wartehinweis.clear();
        vorzeitigBeenden(Mitschnittbefund::Ursache::tonserverWeg,
                         tr("Der Tonserver ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen."));
        return;
    }
    if (lage.zustand == Zustand::antwortet) {
        if (!tonserverAntwortetSeit)
            tonserverAntwortetSeit = jetztZeit;
        // A chain kept through a hang first gets a period to hand over what the server kept (unless
        // its device went meanwhile); a new one on a server that has just come up gets as long as a
        // first start.
        const bool ohneKette = !audio || geraetWeg();
        const bool gewartet = jetztZeit - *tonserverAntwortetSeit >= inMs(laufFrist) &&
                              (!letzterKettenaufbau || jetztZeit - *letzterKettenaufbau >= 1500ms);
        if (ohneKette || gewartet)
            tonserverNeuBauen();
    } else {
        tonserverAntwortetSeit.reset();
    }
    if (!m_anschluss.nimmtAuf())
        return;
    // The last look comes when the wait is up, not up to a period later.
    const double rest = double((tonserverFrist - (jetztZeit - *tonserverWegSeit)).count()) / 1e9;
    pufferWacheStarten(QStringLiteral("Tonserver"), std::min(tonserverTakt, rest));
}

void Aufnahmekette::lebenszeichenNehmen()
{
    const int stand = pufferZaehler->anzahl();
    if (stand == lebenszeichenStand)
        return;
    lebenszeichenStand = stand;
    letztesLebenszeichen = jetzt();
}

void Aufnahmekette::tonserverNeuBauen()
{
    if (neuaufbauLaeuft)
        return;
    neuaufbauLaeuft = true;
    const Zeitpunkt t0 = jetzt();
    inFriedhof(std::move(audio));
    const qint64 abbau = std::llround(double((jetzt() - t0).count()) / 1e6);
    const auto gebaut = aufnahmeketteBauen();
    if (gebaut) {
        const std::optional<MacAudioGeraet>& geraet = *gebaut;
        DiagnoseLog::schreiben(
            QStringLiteral("Aufnahmekette neu gebaut (Tonserver zurück) — Gerät: ") +
            (geraet ? geraet->name : QStringLiteral("Systemstandard")) + QStringLiteral(" · Abbau ") +
            QString::number(abbau) + QStringLiteral(" ms · Gerätewahl ") + QString::number(letzteAufbauzeiten.wahl) +
            QStringLiteral(" ms · Start ") + QString::number(letzteAufbauzeiten.start) + QStringLiteral(" ms"));
        qualitaetPruefen(wirksamesMikrofon ? wirksamesMikrofon : geraet, quellFormat());
    } else {
        DiagnoseLog::schreiben(QStringLiteral("Neuaufbau (Tonserver zurück) gescheitert: ") +
                               StartFehler::ausQuelle(gebaut.error()).protokoll +
                               QStringLiteral(" — die Aufnahme wartet weiter auf ihn"));
    }
    neuaufbauLaeuft = false;
}

void Aufnahmekette::tonserverZurueck()
{
    DiagnoseLog::schreiben(QStringLiteral("Tonserver zurück nach ") + sekundenText(jetzt() - *tonserverWegSeit) +
                           QStringLiteral(" s — die Aufnahme läuft weiter"));
    tonserverWegSeit.reset();
    tonserverAntwortetSeit.reset();
    wartehinweisZuruecknehmen();
}

void Aufnahmekette::wartehinweisZeigen(const Mikrofonzugang::Tonserverlage& lage)
{
    using Zustand = Mikrofonzugang::Tonserverlage::Zustand;
    // A stream kept through a hang gets what the server records meanwhile once it goes on (unless the
    // server loses it, which nobody knows yet): the user need not stop nor say it again. Without a
    // stream nothing is recorded.
    const QString satz = audio ? tr("Der Tonserver antwortet nicht — die Aufnahme läuft weiter und wartet auf ihn.")
                         : lage.zustand == Zustand::antwortetNicht
                             ? tr("Der Tonserver antwortet nicht — bis er wieder antwortet, wird nichts aufgenommen.")
                             : tr("Der Tonserver ist weggefallen — bis er zurück ist, wird nichts aufgenommen.");
    if (satz == wartehinweis)
        return;
    wartehinweisZuruecknehmen();
    wartehinweis = satz;
    Rueckmeldung::shared().hinweisZeigen(wartehinweis, HinweisArt::warnung);
}

void Aufnahmekette::wartehinweisZuruecknehmen()
{
    if (!wartehinweis.isEmpty())
        Rueckmeldung::shared().hinweisZuruecknehmen(std::exchange(wartehinweis, QString()));
}

QCoro::Task<bool> Aufnahmekette::quelleAusklingen(Abbruch abbruch)
{
    wartehinweisZuruecknehmen();
    AudioSource* const quelle = audio.get();
    if (!quelle)
        co_return true;
    // What the server still holds was spoken before the stop. A server that is slow now gets what
    // is left of the wait a recording grants it; one the recording already gave up gets nothing.
    const Zeitpunkt beginn = jetzt();
    const Zeitpunkt stillSeit = tonserverWegSeit.value_or(letztesLebenszeichen.value_or(beginn));
    const auto frist =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(tonserverFrist - (beginn - stillSeit)));
    auto ziel = std::make_shared<Zielsignal>();
    const QPointer<Zielsignal> z(ziel.get());
    quelle->ausklingen([z] {
        if (z)
            z->melden(int(Ausgang::gewonnen));
    });
    std::unique_ptr<Wecker> wecker = m_uhr.wecker();
    QObject::connect(wecker.get(), &Wecker::abgelaufen, ziel.get(), [z] { z->melden(int(Ausgang::fristAbgelaufen)); });
    const quint64 abbruchId = abbruch.beiAbbruch(ziel.get(), [z] { z->melden(int(Ausgang::abgebrochen)); });
    if (!ziel->entschieden())
        wecker->starten(frist, false);
    int ausgang = ziel->ausgang();
    if (!ziel->entschieden()) {
        auto ende = qCoro(ziel.get(), &Zielsignal::fertig);
        ausgang = co_await ende;
    }
    abbruch.loesen(abbruchId);
    wecker->anhalten();
    if (ausgang == int(Ausgang::abgebrochen))
        co_return false;
    const double gewartet = double((jetzt() - beginn).count()) / 1e9;
    if (ausgang == int(Ausgang::fristAbgelaufen)) {
        DiagnoseLog::schreiben(QStringLiteral("Mitschnitt: der Tonserver lieferte das Ende der Aufnahme nicht (") +
                               QString::number(gewartet, 'f', 1) + QStringLiteral(" s gewartet) — es fehlt der Datei"));
        Mitschnittbefund::Stoerung fehlt = stoerung.value_or(
            Mitschnittbefund::Stoerung{Mitschnittbefund::Ursache::tonserverWeg, false, false, fehltBisher()});
        fehlt.schlussFehlt = true;
        stoerung = fehlt;
    } else if (gewartet >= 0.5) {
        DiagnoseLog::schreiben(QStringLiteral("Mitschnitt: der Tonserver lieferte das Ende der Aufnahme ") +
                               QString::number(gewartet, 'f', 1) + QStringLiteral(" s nach dem Stopp"));
    }
    if (audio.get() == quelle)
        inFriedhof(std::move(audio));
    co_return true;
}
