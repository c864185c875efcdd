// The wait for a paste's fetch after its keystroke and what follows from how it ended; the waits
// of the next paste and of the program's end for a paste that holds the clipboard.
#include "diktat/TextEinfuegerIntern.h"

#include "diktat/Vordergrund.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/DiagnoseLog.h"
#include "grund/Feierabend.h"
#include "grund/Warten.h"

#include <QCoreApplication>
#include <QCoroSignal>

namespace TextEinfueger {

namespace {

using namespace intern;

std::optional<Ende> entschieden(Ablage& ablage, quint64 zaehler, const Abbruch& verwerfen)
{
    // A fetch wins over anything that came at the same turn: the target has the text.
    switch (ablage.abholung(zaehler)) {
    case Abholung::abgeholt:
        return Ende::abgeholt;
    case Abholung::zielWeg:
        return Ende::zielWeg;
    case Abholung::verdraengt:
        return Ende::verdraengt;
    case Abholung::offen:
        break;
    }
    if (Feierabend::abbruch().abgebrochen())
        return Ende::programmende;
    if (verwerfen.abgebrochen())
        return Ende::verworfen;
    return std::nullopt;
}

// The paste's bound has passed (`rest` from now): its keystroke is no longer waited for. A discarded
// paste's user content comes back then (`zurueck`: the placeholder that held nothing to paste
// meanwhile is still ours, or a clipboard manager's copy of it), and the next paste may write. At
// the program's end the end's own wait gives the user's content back.
QCoro::Task<> nachDerFristFreigeben(std::shared_ptr<Zustellstand> stand, std::shared_ptr<Einfuegung> einfuegung,
                                    bool zurueck, std::chrono::milliseconds rest)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const bool gewartet = co_await schlafen(*p.uhr, rest, Abbruch::nie());
    if (gewartet && zurueck)
        co_await rueckgabeNachholen(stand, einfuegung->zaehler());
    einfuegung->freigeben();
}

// Whether the program's end waits for `einfuegung`: its keystroke may still be answered (it waits for
// its fetch, or it was discarded and offers nothing to paste until its bound has passed), or it has
// not pressed its key yet and gives the clipboard back at its next step.
bool endeWartetAuf(const Einfuegung& einfuegung)
{
    switch (einfuegung.stand()) {
    case Einfuegung::Stand::geschrieben:
    case Einfuegung::Stand::wartet:
        return true;
    case Einfuegung::Stand::verworfen:
        return !einfuegung.frei();
    case Einfuegung::Stand::abgeholt:
    case Einfuegung::Stand::aufgegeben:
        break;
    }
    return false;
}

} // namespace

namespace intern {

QCoro::Task<Ende> abholungAbwarten(Ablage& ablage, Uhr& uhr, quint64 zaehler, std::chrono::milliseconds frist,
                                   Abbruch verwerfen)
{
    if (const std::optional<Ende> ende = entschieden(ablage, zaehler, verwerfen))
        co_return *ende;
    const Abbruch& programm = Feierabend::abbruch();
    Zielsignal ziel;
    std::unique_ptr<Wecker> wecker = uhr.wecker();
    QObject::connect(&ablage, &Ablage::abholungGeaendert, &ziel, [&ziel, zaehler](quint64 z) {
        if (z == zaehler)
            ziel.melden(1);
    });
    QObject::connect(wecker.get(), &Wecker::abgelaufen, &ziel, [&ziel] { ziel.melden(0); });
    const quint64 programmId = programm.beiAbbruch(&ziel, [&ziel] { ziel.melden(1); });
    const quint64 verwerfenId = verwerfen.beiAbbruch(&ziel, [&ziel] { ziel.melden(1); });
    wecker->starten(frist, false);
    co_await qCoro(&ziel, &Zielsignal::fertig);
    programm.loesen(programmId);
    verwerfen.loesen(verwerfenId);
    co_return entschieden(ablage, zaehler, verwerfen).value_or(Ende::frist);
}

QCoro::Task<> schuldAblaufen(quint64 zaehler, std::chrono::milliseconds rest)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    co_await schlafen(*p.uhr, rest, Abbruch::nie());
    p.ablage->schuldErlassen(zaehler);
}

Abholer abholerVon(const std::optional<Ziel>& ziel)
{
    if (!ziel)
        return {};
    return Abholer{ziel->aktivesFenster, ziel->pid > 0 ? std::optional(ziel->pid) : std::nullopt};
}

QCoro::Task<bool> schuldAbwarten(std::shared_ptr<Zustellstand> stand, Abholer ziel, Abbruch halt)
{
    constexpr std::chrono::milliseconds takt{100};
    Zustellplattform& p = Zustellplattform::aktuell();
    if (!p.ablage->schuldet(ziel))
        co_return true;
    hinweis(uebersetzt("Wartet auf das vorige Einfügen — dieser Text folgt danach."), HinweisArt::info);
    DiagnoseLog::schreiben(
        QStringLiteral("Einfügen wartet: das Ziel kann einen früheren Tastendruck noch beantworten"));
    ++stand->wartendeEinfuegungen;
    bool weiter = true;
    while (weiter && p.ablage->schuldet(ziel))
        weiter = co_await schlafen(*p.uhr, takt, halt);
    --stand->wartendeEinfuegungen;
    co_return weiter;
}

QCoro::Task<bool> verwahrtErkennen(std::shared_ptr<Zustellstand> stand, quint64 zaehler, QString text)
{
    Ablage& ablage = *Zustellplattform::aktuell().ablage;
    const quint64 jetzt = ablage.aenderungen();
    const bool eigen = co_await verwahrt(ablage, text);
    if (!eigen || ablage.aenderungen() != jetzt)
        co_return false;
    if (stand->ausstehendeRueckgabe && stand->ausstehendeRueckgabe->zaehler == zaehler)
        stand->ausstehendeRueckgabe->stand = jetzt;
    DiagnoseLog::schreiben(QStringLiteral(
        "Zwischenablage: ein anderes Programm hat den eingefügten Text übernommen — das Ziel kann ihn dort abholen"));
    co_return true;
}

QCoro::Task<Ende> verwahrtAbwarten(std::shared_ptr<Zustellstand> stand, std::optional<Ziel> erwartet,
                                   std::chrono::nanoseconds gedrueckt, Abbruch verwerfen)
{
    constexpr std::chrono::milliseconds takt{100};
    Zustellplattform& p = Zustellplattform::aktuell();
    const quint64 bei = p.ablage->aenderungen();
    for (;;) {
        if (Feierabend::abbruch().abgebrochen() || stand->programmende.abgebrochen())
            co_return Ende::programmende;
        if (verwerfen.abgebrochen())
            co_return Ende::verworfen;
        if (p.ablage->aenderungen() != bei)
            co_return Ende::verdraengt;
        if (erwartet && erwartet->pid > 0 && !p.vordergrund->laeuft(erwartet->pid))
            co_return Ende::zielWeg;
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(gedrueckt + abholFrist - p.uhr->monoton());
        if (rest <= std::chrono::milliseconds(0))
            co_return Ende::frist;
        co_await schlafen(*p.uhr, std::min(rest, takt), Abbruch::nie());
    }
}

void nichtAbgeholt(const std::shared_ptr<Zustellstand>& stand, const std::shared_ptr<Einfuegung>& einfuegung, Ende ende,
                   const QString& fuerNutzer, std::chrono::milliseconds rest)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const quint64 zaehler = einfuegung->zaehler();
    switch (ende) {
    case Ende::verworfen: {
        // The target may still answer its keystroke: until the bound it finds nothing to paste,
        // neither the text nor the user's content; the user's content comes back then.
        const bool offen = stand->ausstehendeRueckgabe && stand->ausstehendeRueckgabe->zaehler == zaehler;
        bool zurueck = false;
        if (offen && p.ablage->aenderungen() == stand->ausstehendeRueckgabe->stand) {
            p.ablage->schreiben(Zwischenablage::nichtsEinfuegbar(), Ausgabe::ohneSchuldner);
            stand->ausstehendeRueckgabe->stand = p.ablage->aenderungen();
            zurueck = true;
        } else {
            rueckgabeAusfuehren(*stand, *p.ablage, zaehler);
        }
        DiagnoseLog::schreiben(QStringLiteral("Einfügen verworfen, bevor das Ziel den Text abgeholt hat"));
        einfuegung->beenden(Einfuegung::Stand::verworfen, false);
        nachDerFristFreigeben(stand, einfuegung, zurueck, rest);
        return;
    }
    case Ende::verdraengt:
        // Another owner's content is the user's now; the keystroke may still fetch it, so the next
        // paste waits for the bound.
        rueckgabeAusfuehren(*stand, *p.ablage, zaehler);
        zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("Zwischenablage vor dem Abholen geändert"));
        einfuegung->beenden(Einfuegung::Stand::aufgegeben, false);
        nachDerFristFreigeben(stand, einfuegung, false, rest);
        return;
    case Ende::zielWeg:
        rueckgabeAusfuehren(*stand, *p.ablage, zaehler);
        zielWegMelden(*stand, fuerNutzer, false);
        break;
    case Ende::frist:
        rueckgabeAusfuehren(*stand, *p.ablage, zaehler);
        zielUnsicherMelden(*stand, fuerNutzer, QStringLiteral("Text nicht abgeholt"));
        break;
    case Ende::programmende:
        // The end's wait (`programmendeAbwarten`) has given the user's content back once the bound
        // passed. Without it nothing is restored: a target that answers its keystroke later would
        // paste the user's old content.
        if (stand->ausstehendeRueckgabe && stand->ausstehendeRueckgabe->zaehler == zaehler)
            DiagnoseLog::schreiben(
                QStringLiteral("Programmende: Text noch nicht abgeholt, Zwischenablage nicht zurückgegeben"));
        break;
    case Ende::abgeholt:
        return;
    }
    einfuegung->beenden(Einfuegung::Stand::aufgegeben);
}

} // namespace intern

using namespace intern;

QCoro::Task<bool> ablageFreiAbwarten(std::shared_ptr<Zustellstand> stand, Abbruch abbruch, QString meldung)
{
    bool gemeldet = false;
    // Several may wait for the same one; each looks again when it is woken.
    while (stand->einfuegung && !stand->einfuegung->frei()) {
        if (!gemeldet) {
            hinweis(meldung, HinweisArt::info);
            gemeldet = true;
        }
        const std::shared_ptr<Einfuegung> vorige = stand->einfuegung;
        Zielsignal ziel;
        // On a later turn: what the paste before does at its end (its records, its delivery's
        // e-mail piece) is done by then.
        QObject::connect(
            vorige.get(), &Einfuegung::freigegeben, &ziel, [&ziel] { ziel.melden(1); }, Qt::QueuedConnection);
        const Abbruch& programm = Feierabend::abbruch();
        const quint64 programmId = programm.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
        const quint64 endeId = stand->programmende.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
        const quint64 abbruchId = abbruch.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
        ++stand->wartendeEinfuegungen;
        co_await qCoro(&ziel, &Zielsignal::fertig);
        --stand->wartendeEinfuegungen;
        programm.loesen(programmId);
        stand->programmende.loesen(endeId);
        abbruch.loesen(abbruchId);
        if (abbruch.abgebrochen() || programm.abgebrochen() || stand->programmende.abgebrochen())
            co_return false;
    }
    co_return !abbruch.abgebrochen() && !Feierabend::abbruch().abgebrochen() && !stand->programmende.abgebrochen();
}

QCoro::Task<bool> vorigesAbwarten(std::shared_ptr<Zustellstand> stand, Abbruch abbruch, QString meldung)
{
    for (;;) {
        const bool frei = co_await ablageFreiAbwarten(stand, abbruch, meldung);
        if (!frei)
            co_return false;
        if (!autoReturnFolge().aufgabe)
            co_return true;
        co_await autoReturnFolge().abwarten();
        if (abbruch.abgebrochen() || stand->programmende.abgebrochen())
            co_return false;
    }
}

void programmendeAbwarten(const std::shared_ptr<Zustellstand>& stand)
{
    stand->programmende.abbrechen();
    Zustellplattform& p = Zustellplattform::aktuell();
    const std::shared_ptr<Einfuegung> einfuegung = stand->einfuegung;
    if (einfuegung && endeWartetAuf(*einfuegung)) {
        // What is left of the paste's bound for a late fetch; a paste that has not pressed its key
        // stops at its next step, long before the bound it would have.
        const std::chrono::nanoseconds jetzt = p.uhr->monoton();
        const std::chrono::nanoseconds ende = einfuegung->gedrueckt().value_or(jetzt) + abholFrist;
        const auto rest =
            std::max(std::chrono::ceil<std::chrono::milliseconds>(ende - jetzt), std::chrono::milliseconds(0));
        DiagnoseLog::schreiben(QStringLiteral("Programmende wartet bis zu ") +
                               QString::number(double(rest.count()) / 1000.0, 'f', 1) +
                               QStringLiteral(" s auf das Einfügen: das Ziel kann den Text noch abholen"));
        // The loop turns: the target's fetch, its end and the paste's own timers are events. A
        // blocked main thread would answer none of them.
        bool abgelaufen = false;
        std::unique_ptr<Wecker> wecker = p.uhr->wecker();
        QObject::connect(wecker.get(), &Wecker::abgelaufen, wecker.get(), [&abgelaufen] { abgelaufen = true; });
        wecker->starten(rest, false);
        while (endeWartetAuf(*einfuegung) && !abgelaufen)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (stand->ausstehendeRueckgabe)
        rueckgabeAusfuehren(*stand, *p.ablage, stand->ausstehendeRueckgabe->zaehler);
}

} // namespace TextEinfueger
