#pragma once

#include "AufgabeAbwarten.h"
#include "TestUhr.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// The world of the generated sync histories: devices in one process, each with its settings file,
// its stand file and its own clock, on one real WebDAV folder. Time passes only when the test says.

// The true time, shared by every device and the server.
struct Weltzeit {
    QDateTime start = QDateTime::currentDateTimeUtc();
    std::chrono::milliseconds vergangen{0};
    QDateTime jetzt() const { return start.addMSecs(vergangen.count()); }
};

// A device's clock: the true time, off by `fehler`. Its timers never fire: runs happen only when the
// test starts them.
class GeraeteUhr final : public Uhr {
public:
    explicit GeraeteUhr(const Weltzeit& welt)
        : m_welt(welt)
    {}
    std::chrono::nanoseconds monoton() const override { return std::chrono::hours(100) + m_welt.vergangen; }
    QDateTime jetzt() const override { return m_welt.jetzt().addMSecs(fehler.count()); }
    std::unique_ptr<Wecker> wecker() override { return m_still.wecker(); }

    std::chrono::milliseconds fehler{0};

private:
    const Weltzeit& m_welt;
    TestUhr m_still;
};

// What the server's answers say of its time: the true time, nothing, or a time three days old (a
// front that replays a stale answer).
enum class ServerDatum { mit, ohne, veraltet };

// How a device reaches the folder: not at all (an address where nothing listens), through a front
// (`WebDavFront`), or directly; and what happens once its next fetch has come back (another
// device's whole run, so that both read the same version of the record).
struct GeraeteNetz {
    bool offline = false;
    std::optional<QUrl> front;
    std::function<QCoro::Task<>()> nachDemHolen;
};

// The real WebDAV folder of the settings, reached as `netz` says. Its clock is told by `datum`, not
// by the server's header, so that it follows the world's time.
class DatumsWolke final : public WortschatzWolke {
public:
    DatumsWolke(Uhr& uhr, const Weltzeit& welt, ServerDatum datum, std::shared_ptr<GeraeteNetz> netz)
        : m_welt(welt)
        , m_datum(datum)
        , m_netz(netz)
        , m_echt(uhr, [netz] {
            WebDavWolke::Zugang z = WebDavWolke::einstellungsZugang()();
            if (netz->offline)
                z.adresse = QStringLiteral("http://127.0.0.1:1/wortfang/");
            else if (netz->front)
                z.adresse = netz->front->toString();
            return z;
        })
    {}

    QCoro::Task<tl::expected<Konto, Fehler>> kontoStatus(Abbruch a) override { return m_echt.kontoStatus(a); }
    QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> holen(Abbruch a) override
    {
        const std::shared_ptr<GeraeteNetz> netz = m_netz;
        auto abruf = m_echt.holen(a);
        tl::expected<WortschatzDatensatz, Fehler> geholt = co_await abruf;
        if (std::function<QCoro::Task<>()> dazwischen = std::exchange(netz->nachDemHolen, nullptr))
            co_await dazwischen();
        co_return geholt;
    }
    QCoro::Task<tl::expected<void, Fehler>> sichern(WortschatzDatensatz d, Abbruch a) override
    {
        return m_echt.sichern(std::move(d), a);
    }
    std::optional<QDateTime> serverJetzt() const override
    {
        switch (m_datum) {
        case ServerDatum::mit:
            return m_welt.jetzt();
        case ServerDatum::ohne:
            return std::nullopt;
        case ServerDatum::veraltet:
            return m_welt.jetzt().addDays(-3);
        }
        return std::nullopt;
    }

private:
    const Weltzeit& m_welt;
    ServerDatum m_datum;
    std::shared_ptr<GeraeteNetz> m_netz;
    WebDavWolke m_echt;
};

// One device: its settings, its stand, its clock and its sync. `neustarten` is the program started
// anew (on what its files hold).
struct WeltGeraet {
    WeltGeraet(const QString& datei, const Weltzeit& welt, ServerDatum datum)
        // Not synced to disk: a history writes them hundreds of times, and no crash is tested here.
        : einstellungen(datei, UserDefaults::Haltbarkeit::fluechtig)
        , standDatei(datei + QStringLiteral(".stand"))
        , uhr(welt)
        , m_welt(welt)
        , m_datum(datum)
    {
        einstellungen.set(WortschatzSync::schalterSchluessel, true);
        neustarten();
    }

    void neustarten()
    {
        sync.reset();
        sync = std::make_unique<WortschatzSync>(einstellungen, uhr,
                                                std::make_unique<DatumsWolke>(uhr, m_welt, m_datum, netz), standDatei);
    }

    QStringList begriffe() const
    {
        return Einstellungen::wortschatzBegriffe(
            einstellungen.string(Einstellung::customVocabulary.name()).value_or(QString()));
    }
    void begriffeSetzen(const QStringList& begriffe)
    {
        einstellungen.set(Einstellung::customVocabulary.name(), begriffe.join(QStringLiteral(", ")));
        sync->lokaleAenderung(WortschatzSync::Teil::vokabular);
    }
    QList<Ersetzungsregel> regeln() const { return Ersetzungsregel::laden(einstellungen); }
    void regelnSetzen(const QList<Ersetzungsregel>& regeln)
    {
        Ersetzungsregel::speichern(regeln, einstellungen);
        sync->lokaleAenderung(WortschatzSync::Teil::ersetzungen);
    }
    // Whether the run completed. Waits on an event loop of its own, which ends with the run: a
    // history runs hundreds of them. `zugleich`: another device that syncs once this one's fetch
    // has come back, before this one saves.
    bool abgleichen(WeltGeraet* zugleich = nullptr)
    {
        const std::optional<QDateTime> vorher = sync->letzterAbgleich();
        if (zugleich)
            netz->nachDemHolen = [andere = zugleich->sync.get()] { return laufen(andere); };
        QEventLoop schleife;
        auto fertig = std::make_shared<bool>(false);
        auto huelle = [](QCoro::Task<> t, std::shared_ptr<bool> f, QEventLoop* s) -> QCoro::Task<> {
            co_await t;
            *f = true;
            s->quit();
        }(sync->abgleichen(), fertig, &schleife);
        QTimer::singleShot(20000, &schleife, &QEventLoop::quit);
        if (!*fertig)
            schleife.exec();
        netz->nachDemHolen = nullptr;
        if (!*fertig)
            return false;
        return sync->letzterAbgleich() && sync->letzterAbgleich() != vorher;
    }

    static QCoro::Task<> laufen(WortschatzSync* sync) { co_await sync->abgleichen(); }

    UserDefaults einstellungen;
    const QString standDatei;
    GeraeteUhr uhr;
    std::shared_ptr<GeraeteNetz> netz = std::make_shared<GeraeteNetz>();
    std::unique_ptr<WortschatzSync> sync;

private:
    const Weltzeit& m_welt;
    ServerDatum m_datum;
};
