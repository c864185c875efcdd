#pragma once

#include "diktat/Ablage.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Uebergabe.h"
#include "grund/Warten.h"

#include <functional>
#include <memory>
#include <optional>

namespace TextEinfueger {

// What `auswerten` makes of the clipboard, read on a worker within the backup's limit
// (`sicherungsFrist`); none when the owner does not deliver in time. Main thread.
template <typename T>
QCoro::Task<std::optional<T>> fristgerechtLesen(Ablage& ablage, Uhr& uhr, std::function<T(AblageLesung&)> auswerten)
{
    Ablage* quelle = &ablage;
    // Bound to names first: GCC 12 destroys a lambda's captures twice inside a co_await expression.
    std::function<QCoro::Task<T>(Abbruch)> arbeit = [quelle, auswerten](Abbruch aufgeben) -> QCoro::Task<T> {
        std::function<T()> lesen = [quelle, auswerten, aufgeben] {
            const std::unique_ptr<AblageLesung> lesung = quelle->lesen(aufgeben);
            return auswerten(*lesung);
        };
        co_return co_await imHintergrund<T>(std::move(lesen));
    };
    Wettlauf<T> lauf = co_await gegenFrist<T>(uhr, sicherungsFrist, Abbruch::nie(), std::move(arbeit));
    // Set only when the read won.
    co_return std::move(lauf.wert);
}

} // namespace TextEinfueger
