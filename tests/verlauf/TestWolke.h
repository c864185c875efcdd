#pragma once

#include "grund/Warten.h"
#include "verlauf/WortschatzWolke.h"

#include <QCoroSignal>
#include <QStringList>

#include <functional>
#include <memory>

// An in-memory sync folder for the sync's logic tests. Its state is shared with the test, so it
// stays readable after the sync took ownership of the cloud. Version tags count up with each save.
// A fetch can be held until the test lets it go (`holenAnhalten`, `holenFreigeben`).
class TestWolke final : public WortschatzWolke {
public:
    struct Zustand {
        std::optional<WortschatzDatensatz> server;
        int version = 0;
        Konto konto = Konto::verfuegbar;
        // Each, when set, answers the next call of its kind once.
        std::optional<Fehler> kontoFehler;
        std::optional<Fehler> holFehler;
        std::optional<Fehler> sicherFehler;
        // Runs before a save looks at the tag: another device saving at that moment.
        std::function<void()> vorDemSichern;
        bool holenAnhalten = false;
        std::shared_ptr<Zielsignal> schleuse = std::make_shared<Zielsignal>();
        QStringList aufrufe; // "konto", "holen", "sichern"
        QList<WortschatzDatensatz> gesichert;

        // What another device does: save over whatever is there.
        void fremdSichern(WortschatzDatensatz d)
        {
            d.etag = QByteArray::number(++version);
            server = d;
        }
        void holenFreigeben()
        {
            holenAnhalten = false;
            std::exchange(schleuse, std::make_shared<Zielsignal>())->melden(1);
        }
    };

    std::shared_ptr<Zustand> z = std::make_shared<Zustand>();

    QCoro::Task<tl::expected<Konto, Fehler>> kontoStatus(Abbruch) override
    {
        z->aufrufe.append(QStringLiteral("konto"));
        if (auto f = std::exchange(z->kontoFehler, std::nullopt))
            co_return tl::unexpected(*f);
        co_return z->konto;
    }

    QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> holen(Abbruch) override
    {
        auto zustand = z;
        zustand->aufrufe.append(QStringLiteral("holen"));
        if (zustand->holenAnhalten) {
            auto schleuse = zustand->schleuse;
            co_await qCoro(schleuse.get(), &Zielsignal::fertig);
        }
        if (auto f = std::exchange(zustand->holFehler, std::nullopt))
            co_return tl::unexpected(*f);
        if (!zustand->server)
            co_return tl::unexpected(Fehler{Fehlerart::nichtGefunden, QStringLiteral("kein Datensatz"), std::nullopt});
        // A copy: QCoro moves from an lvalue of another type handed to co_return.
        co_return WortschatzDatensatz(*zustand->server);
    }

    QCoro::Task<tl::expected<void, Fehler>> sichern(WortschatzDatensatz d, Abbruch) override
    {
        z->aufrufe.append(QStringLiteral("sichern"));
        if (z->vorDemSichern)
            std::exchange(z->vorDemSichern, nullptr)();
        if (auto f = std::exchange(z->sicherFehler, std::nullopt))
            co_return tl::unexpected(*f);
        const bool passt = d.etag.isEmpty() ? !z->server : (z->server && z->server->etag == d.etag);
        if (!passt)
            co_return tl::unexpected(Fehler{Fehlerart::konflikt, QStringLiteral("geändert"), z->server});
        z->gesichert.append(d);
        z->fremdSichern(d);
        co_return {};
    }
};
