#pragma once

#include "diktat/Bedienungshilfen.h"
#include "grund/Warten.h"

#include <QList>

#include <chrono>
#include <functional>

// Accessibility answers set by the test; every answer is given at once.
class TestBedienungshilfen final : public Bedienungshilfen {
public:
    using Ziel = MacZielstand<MacAXIdentitaet>;

    QCoro::Task<bool> vertraut() override { co_return recht; }
    QCoro::Task<bool> sichereEingabe(std::optional<qint32>) override { co_return passwortfeld; }
    QCoro::Task<Ziel> feldErfassen(MacZielApp app, MacZielLesezweck zweck) override
    {
        erfassungen.append({app, zweck});
        if (uhr && erfassungsDauer.count() > 0)
            co_await schlafen(*uhr, erfassungsDauer, Abbruch::nie());
        if (erfassung)
            co_return erfassung(app, zweck);
        Ziel z = ziel;
        z.pid = app.pid;
        co_return z;
    }
    QCoro::Task<std::optional<QRectF>> caretRechteck(std::optional<qint32>) override
    {
        ++caretGelesen;
        co_return caret;
    }
    QCoro::Task<std::optional<QString>> fenstertitel(MacZielApp, bool kurz) override
    {
        titelGelesen.append(kurz);
        co_return std::optional<QString>(titel); // a copy: co_return moves from a member
    }

    bool recht = true;
    bool passwortfeld = false;
    // The snapshot every capture gives (its pid follows the program), unless `erfassung` is set.
    Ziel ziel;
    std::function<Ziel(const MacZielApp&, MacZielLesezweck)> erfassung;
    std::optional<QRectF> caret;
    std::optional<QString> titel;
    // A capture that takes this long on `uhr` (a slow target program).
    Uhr* uhr = nullptr;
    std::chrono::milliseconds erfassungsDauer{0};

    QList<std::pair<MacZielApp, MacZielLesezweck>> erfassungen;
    int caretGelesen = 0;
    // One entry per title read: whether the short limit was asked for.
    QList<bool> titelGelesen;
};
