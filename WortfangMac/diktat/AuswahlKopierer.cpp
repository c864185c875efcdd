#include "diktat/AuswahlKopierer.h"

#include "diktat/Ablage.h"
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

using namespace std::chrono_literals;

namespace {

// The copied text, read on a worker within the same limit as a backup.
QCoro::Task<std::optional<QString>> klartextLesen(Ablage& ablage, Uhr& uhr)
{
    Ablage* quelle = &ablage;
    // Bound to names first: GCC 12 destroys a lambda's captures twice inside a co_await expression.
    std::function<QCoro::Task<std::optional<QString>>(Abbruch)> arbeit =
        [quelle](Abbruch aufgeben) -> QCoro::Task<std::optional<QString>> {
        std::function<std::optional<QString>()> lesen = [quelle, aufgeben] {
            const std::unique_ptr<AblageLesung> lesung = quelle->lesen(aufgeben);
            return Zwischenablage::klartext(*lesung);
        };
        co_return co_await imHintergrund<std::optional<QString>>(std::move(lesen));
    };
    const Wettlauf<std::optional<QString>> lauf = co_await gegenFrist<std::optional<QString>>(
        uhr, TextEinfueger::sicherungsFrist, Abbruch::nie(), std::move(arbeit));
    if (lauf.ausgang != Ausgang::gewonnen || !lauf.wert)
        co_return std::nullopt;
    co_return *lauf.wert;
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
    co_await TextEinfueger::schreibenUebernehmen(ablage, uhr, TextEinfueger::zusammenfassen(sicherung.elemente));
}

// Whether the owner's time lies between `vor` (before the keystroke was pressed) and `nach` (when
// the wait for its copy ended and the user was told that none came). A program copies with the time
// of the key event that made it copy, or of the last event it had read by then; a copy the user
// makes after being told has a later time. The server's clock wraps after 49 days.
bool zurTaste(std::optional<quint32> zeit, std::optional<quint32> vor, std::optional<quint32> nach)
{
    return zeit && vor && nach && quint32(*zeit - *vor) <= quint32(*nach - *vor);
}

// The program answers the copy after all, after the wait: its copy takes the user's clipboard, and
// the backup is given back. Only the first change after the keystroke counts, and only when its
// time is the keystroke's (`vor` to `nach`, see `zurTaste`), within `TextEinfueger::abholFrist` of the keystroke
// (`rest` of it is left): a copy the user makes meanwhile, in that program too, is theirs and stays.
// A later paste or copy ends the watch, and so does the end of the deliveries' state.
QCoro::Task<> spaeteKopieZurueckgeben(std::weak_ptr<Zustellstand> stand, QUuid id, quint64 vorher,
                                      TextEinfueger::Sicherung sicherung, std::optional<quint32> vor,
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
        if (jetzt == vorher + 1 && zurTaste(p.ablage->besitzZeit(), vor, nach)) {
            DiagnoseLog::schreiben(QStringLiteral("Auswahl nach der Wartezeit kopiert — Zwischenablage zurückgegeben"));
            co_await sicherungZurueck(*p.ablage, *p.uhr, sicherung);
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
    spaeteKopieZurueckgeben(stand, id, vorher, sicherung, vor, nach,
                            TextEinfueger::abholFrist - abfrageTakt * maxAbfragen);
    co_return Ergebnis{Ergebnis::Art::ohneAntwort, QString()};
}

bool rechteckeWeichenAb(const QRectF& a, const QRectF& b)
{
    const auto weicht = [](qreal x, qreal y) { return std::isfinite(x) && std::isfinite(y) && std::abs(x - y) > 0.5; };
    return weicht(a.x(), b.x()) || weicht(a.y(), b.y()) || weicht(a.width(), b.width()) ||
           weicht(a.height(), b.height());
}
