#include "diktat/AuswahlKopierer.h"

#include "diktat/Ablage.h"
#include "diktat/AblageFristlesen.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/Tastatur.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Uebergabe.h"
#include "diktat/Vordergrund.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/DiagnoseLog.h"
#include "grund/Warten.h"
#include "textregeln/Grapheme.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>

using namespace std::chrono_literals;

namespace {

// The copied text, read on a worker within the same limit as a backup.
QCoro::Task<std::optional<QString>> klartextLesen(Ablage& ablage, Uhr& uhr)
{
    std::function<std::optional<QString>(AblageLesung&)> auswerten = [](AblageLesung& lesung) {
        return Zwischenablage::klartext(lesung);
    };
    const std::optional<std::optional<QString>> text =
        co_await TextEinfueger::fristgerechtLesen<std::optional<QString>>(ablage, uhr, std::move(auswerten));
    co_return text.value_or(std::nullopt);
}

constexpr std::chrono::milliseconds abfrageTakt = 50ms;

// Unlike the restore after a paste, this ignores "zwischenablageBehalten" and the change count: the
// copied selection is never left on the clipboard when a backup exists. An empty clipboard is
// emptied again. It follows the program's copy at once, often before the toolkit has seen that
// copy, so it is written until it takes.
QCoro::Task<> sicherungZurueck(Ablage& ablage, Uhr& uhr, const TextEinfueger::Sicherung& sicherung)
{
    if (sicherung.fremd || (sicherung.elemente.isEmpty() && !sicherung.leer))
        co_return;
    co_await TextEinfueger::schreibenUebernehmen(ablage, uhr, TextEinfueger::zusammenfassen(sicherung.elemente),
                                                 Ausgabe::ohneSchuldner);
}

// The time the owner tells for its copy when asked (the TIMESTAMP target), read on a worker within
// the backup's limit; none when it tells none.
QCoro::Task<std::optional<quint32>> zeitstempelLesen(Ablage& ablage, Uhr& uhr)
{
    std::function<std::optional<quint32>(AblageLesung&)> auswerten =
        [](AblageLesung& lesung) -> std::optional<quint32> {
        const std::optional<QStringList> typen = lesung.typen();
        if (!typen || !typen->contains(QStringLiteral("TIMESTAMP")))
            return std::nullopt;
        const std::optional<QByteArray> daten = lesung.daten(QStringLiteral("TIMESTAMP"));
        if (!daten || daten->size() < 4)
            return std::nullopt;
        quint32 zeit = 0;
        std::memcpy(&zeit, daten->constData(), 4);
        if (zeit == 0)
            return std::nullopt;
        return zeit;
    };
    const std::optional<std::optional<quint32>> zeit =
        co_await TextEinfueger::fristgerechtLesen<std::optional<quint32>>(ablage, uhr, std::move(auswerten));
    co_return zeit.value_or(std::nullopt);
}

// Whether the owner's time lies between `vor` (before the keystroke was pressed) and `nach` (when
// the wait for its copy ended and the user was told that none came). A program copies with the time
// of the key event that made it copy, or of the last event it had read by then; a copy the user
// makes after being told has a later time. The server's clock wraps after 49 days.
bool zurTaste(std::optional<quint32> zeit, std::optional<quint32> vor, std::optional<quint32> nach)
{
    return zeit && vor && nach && quint32(*zeit - *vor) <= quint32(*nach - *vor);
}

// What a copy that came after the wait is.
enum class SpaeteKopie {
    zurTaste, // the copy the keystroke asked for: the user's content comes back
    desNutzers,
    unklar, // either: it stays, and the user is told
};

// The first change of the clipboard after the keystroke. A time of the owner's own (given with the
// change, else told when asked) within the keystroke's (`vor` to `nach`) is the keystroke's copy.
// A copy by another program is the user's. A copy by the target's program with no time of its own
// (a program that takes the clipboard with CurrentTime when its copy is finally made) is the
// keystroke's: the user, told that nothing came, makes a copy on a key or a click of his own,
// which the program stamps. One with a later time of its own there may be the user's, or a late copy
// stamped when it was made; that, and an owner whose program cannot be named, cannot be told apart.
QCoro::Task<SpaeteKopie> spaeteKopieBeurteilen(Abholer ziel, std::optional<quint32> vor, std::optional<quint32> nach)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    std::optional<quint32> zeit = p.ablage->besitzZeit();
    if (!zeit)
        zeit = co_await zeitstempelLesen(*p.ablage, *p.uhr);
    if (zeit && zurTaste(zeit, vor, nach))
        co_return SpaeteKopie::zurTaste;
    const Herkunft herkunft = p.ablage->besitzHerkunft(ziel);
    if (herkunft == Herkunft::anderes)
        co_return SpaeteKopie::desNutzers;
    if (!zeit && herkunft == Herkunft::ziel)
        co_return SpaeteKopie::zurTaste;
    co_return SpaeteKopie::unklar;
}

// The program answers the copy after all, after the wait: its copy takes the user's clipboard, and
// the backup is given back. Only the first change after the keystroke counts, within
// `TextEinfueger::abholFrist` of the keystroke (`rest` of it is left), and only when it is the
// keystroke's copy (`spaeteKopieBeurteilen`): a copy the user makes meanwhile is theirs and stays.
// Where the two cannot be told apart, the copy stays and the user learns that the clipboard holds
// it now. A later paste or copy ends the watch, and so does the end of the deliveries' state.
QCoro::Task<> spaeteKopieZurueckgeben(std::weak_ptr<Zustellstand> stand, QUuid id, quint64 vorher,
                                      TextEinfueger::Sicherung sicherung, Abholer ziel, std::optional<quint32> vor,
                                      std::optional<quint32> nach, std::chrono::milliseconds rest)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    for (std::chrono::milliseconds gewartet{0}; gewartet < rest; gewartet += abfrageTakt) {
        const bool weiter = co_await schlafen(*p.uhr, abfrageTakt, Abbruch::nie());
        const std::shared_ptr<Zustellstand> s = stand.lock();
        if (!weiter || !s || s->spaeteKopie != id)
            co_return;
        const quint64 jetzt = p.ablage->aenderungen();
        if (jetzt == vorher)
            continue;
        s->spaeteKopie.reset();
        if (jetzt != vorher + 1)
            co_return;
        const SpaeteKopie kopie = co_await spaeteKopieBeurteilen(ziel, vor, nach);
        // The owner changed again while it was asked: that content is someone's newer one.
        if (p.ablage->aenderungen() != jetzt)
            co_return;
        switch (kopie) {
        case SpaeteKopie::zurTaste:
            DiagnoseLog::schreiben(QStringLiteral("Auswahl nach der Wartezeit kopiert — Zwischenablage zurückgegeben"));
            co_await sicherungZurueck(*p.ablage, *p.uhr, sicherung);
            break;
        case SpaeteKopie::unklar:
            DiagnoseLog::schreiben(QStringLiteral(
                "Zwischenablage nach der Wartezeit geändert — späte Kopie oder eigene des Nutzers, sie bleibt"));
            Rueckmeldung::shared().hinweisZeigen(
                QCoreApplication::translate("AuswahlKopierer",
                                            "Die Zwischenablage enthält jetzt die Auswahl, nicht mehr deinen "
                                            "vorigen Inhalt."),
                HinweisArt::warnung);
            break;
        case SpaeteKopie::desNutzers:
            break;
        }
        co_return;
    }
    if (const std::shared_ptr<Zustellstand> s = stand.lock(); s && s->spaeteKopie == id)
        s->spaeteKopie.reset();
}

} // namespace

QCoro::Task<AuswahlKopierer::Ergebnis> AuswahlKopierer::kopiereAuswahl(std::shared_ptr<Zustellstand> stand,
                                                                       std::optional<qint32> erwartetePid,
                                                                       Abbruch abbruch)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    Ablage& ablage = *p.ablage;
    // A paste whose target may still answer its keystroke would fetch the copied selection.
    const bool frei = co_await TextEinfueger::ablageFreiAbwarten(
        stand, abbruch,
        QCoreApplication::translate("AuswahlKopierer",
                                    "Wartet auf das vorige Einfügen — die Bearbeitung beginnt danach."));
    if (!frei)
        co_return Ergebnis::keine();
    // A copy before that came too late is no longer waited for: this one decides now.
    stand->spaeteKopie.reset();
    const TextEinfueger::Sicherung sicherung = co_await TextEinfueger::sicherungNehmen(stand, ablage, abbruch);
    if (abbruch.abgebrochen())
        co_return Ergebnis::keine();

    const std::optional<Vordergrund::Programm> vorne = p.vordergrund->aktuell();
    if (vorne && vorne->pid == p.vordergrund->eigenePid())
        co_return Ergebnis::keine();
    if (vorne && erwartetePid && vorne->pid != *erwartetePid)
        co_return Ergebnis::keine();
    const TextEinfueger::Ablagetasten tasten = TextEinfueger::ablagetasten(vorne ? vorne->appID : std::nullopt);
    if (tasten == TextEinfueger::Ablagetasten::keine)
        co_return Ergebnis::keine();

    // The edit starts on the hotkey's press.
    if (co_await TextEinfueger::loslassenAbwarten(abbruch) == TextEinfueger::Loslassen::ende)
        co_return Ergebnis::keine();

    const quint64 vorher = ablage.aenderungen();
    const std::optional<quint32> vor = ablage.serverzeit();
    const Abholer ziel{vorne ? vorne->fenster : std::nullopt, vorne ? std::optional(vorne->pid) : std::nullopt};
    p.tastatur->druecken(Tastatur::Taste::kopieren, tasten == TextEinfueger::Ablagetasten::strgUmschalt);

    for (int i = 0; i < maxAbfragen; ++i) {
        // A cancelled sleep counts as elapsed: a cancelled copy runs through the polls at once.
        co_await schlafen(*p.uhr, abfrageTakt, abbruch);
        if (ablage.aenderungen() == vorher)
            continue;
        const std::optional<QString> text = co_await klartextLesen(ablage, *p.uhr);
        co_await sicherungZurueck(ablage, *p.uhr, sicherung);
        if (!text || text->trimmed().isEmpty())
            co_return Ergebnis::keine();
        // Characters as the user sees them; a text of at most 8000 UTF-16 units has no more of them.
        if (text->size() > maxZeichen && Grapheme::anzahl(*text) > maxZeichen)
            co_return Ergebnis{Ergebnis::Art::zuLang, QString()};
        co_return Ergebnis{Ergebnis::Art::text, *text};
    }
    if (abbruch.abgebrochen())
        co_return Ergebnis::keine();
    // A busy program may still copy: its copy must not keep the user's clipboard.
    const std::optional<quint32> nach = ablage.serverzeit();
    const QUuid id = QUuid::createUuid();
    stand->spaeteKopie = id;
    spaeteKopieZurueckgeben(stand, id, vorher, sicherung, ziel, vor, nach,
                            TextEinfueger::abholFrist - abfrageTakt * maxAbfragen);
    co_return Ergebnis{Ergebnis::Art::ohneAntwort, QString()};
}

bool rechteckeWeichenAb(const QRectF& a, const QRectF& b)
{
    const auto weicht = [](qreal x, qreal y) { return std::isfinite(x) && std::isfinite(y) && std::abs(x - y) > 0.5; };
    return weicht(a.x(), b.x()) || weicht(a.y(), b.y()) || weicht(a.width(), b.width()) ||
           weicht(a.height(), b.height());
}
