#include "diktat/AuswahlKopierer.h"

#include "diktat/Ablage.h"
#include "diktat/Tastatur.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Uebergabe.h"
#include "diktat/Vordergrund.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/Warten.h"
#include "textregeln/Grapheme.h"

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

// Unlike the restore after a paste, this ignores "zwischenablageBehalten" and the change count: the
// copied selection is never left on the clipboard when a backup exists.
void sicherungZurueck(Ablage& ablage, const TextEinfueger::Sicherung& sicherung)
{
    if (sicherung.fremd || sicherung.elemente.isEmpty())
        return;
    ablage.schreiben(TextEinfueger::zusammenfassen(sicherung.elemente));
}

} // namespace

QCoro::Task<AuswahlKopierer::Ergebnis> AuswahlKopierer::kopiereAuswahl(std::shared_ptr<Zustellstand> stand,
                                                                       std::optional<qint32> erwartetePid,
                                                                       Abbruch abbruch)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    Ablage& ablage = *p.ablage;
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
    co_await TextEinfueger::loslassenAbwarten(abbruch);

    const quint64 vorher = ablage.aenderungen();
    p.tastatur->druecken(Tastatur::Taste::kopieren, tasten == TextEinfueger::Ablagetasten::strgUmschalt);

    for (int i = 0; i < maxAbfragen; ++i) {
        // A cancelled sleep counts as elapsed: a cancelled copy runs through the polls at once.
        co_await schlafen(*p.uhr, 50ms, abbruch);
        if (ablage.aenderungen() == vorher)
            continue;
        const std::optional<QString> text = co_await klartextLesen(ablage, *p.uhr);
        sicherungZurueck(ablage, sicherung);
        if (!text || text->trimmed().isEmpty())
            co_return Ergebnis::keine();
        // Characters as the user sees them; a text of at most 8000 UTF-16 units has no more of them.
        if (text->size() > maxZeichen && Grapheme::anzahl(*text) > maxZeichen)
            co_return Ergebnis{Ergebnis::Art::zuLang, QString()};
        co_return Ergebnis{Ergebnis::Art::text, *text};
    }
    co_return Ergebnis::keine();
}

bool rechteckeWeichenAb(const QRectF& a, const QRectF& b)
{
    const auto weicht = [](qreal x, qreal y) { return std::isfinite(x) && std::isfinite(y) && std::abs(x - y) > 0.5; };
    return weicht(a.x(), b.x()) || weicht(a.y(), b.y()) || weicht(a.width(), b.width()) ||
           weicht(a.height(), b.height());
}
