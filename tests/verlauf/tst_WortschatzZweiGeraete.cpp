#include "GeraeteProbe.h"
#include "TestMain.h"
#include "VereintHinweis.h"
#include "WebDavServer.h"

#include "grund/Keychain.h"
#include "verlauf/WortschatzDatensatz.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// libfaketime, which sets the clock of a process it is loaded into.
const QString faketime = u"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"_s;

// A process whose clock is off by `versatz` ("+1d", "-1d"); its steady clock is left alone.
QProcessEnvironment uhrVersetzt(const QString& versatz)
{
    QProcessEnvironment env;
    env.insert(u"LD_PRELOAD"_s, faketime);
    env.insert(u"FAKETIME"_s, versatz);
    env.insert(u"FAKETIME_DONT_FAKE_MONOTONIC"_s, u"1"_s);
    return env;
}

QStringList begriffe(const QJsonObject& zustand)
{
    QStringList liste = zustand.value(u"vokabular"_s).toString().split(u", "_s, Qt::SkipEmptyParts);
    liste.sort();
    return liste;
}

} // namespace

// Devices with separate homes, each a process of its own on the application's vocabulary code, the
// password in the session's real Secret Service, one real WebDAV folder: they converge, also with
// clocks a day off.
class TestWortschatzZweiGeraete : public QObject {
    Q_OBJECT

    std::unique_ptr<WebDavServer> m_server;
    std::unique_ptr<QTemporaryDir> m_heimA;
    std::unique_ptr<QTemporaryDir> m_heimB;
    std::unique_ptr<QTemporaryDir> m_heimC;

    static QJsonObject geraet(const QTemporaryDir& heim, const QStringList& argumente,
                              const QProcessEnvironment& zusatz = {})
    {
        return geraetLaufen(QStringLiteral(WORTSCHATZPROBE), heim.path(), argumente, zusatz);
    }

    QStringList einrichten() const { return {u"--einrichten"_s, m_server->ordner().toString(), m_server->benutzer()}; }

private Q_SLOTS:
    void initTestCase()
    {
        if (!WebDavServer::verfuegbar())
            QSKIP("lighttpd with mod_webdav is not installed (scripts/einrichten.sh installs it)");
        if (!QDBusConnection::sessionBus().isConnected() ||
            Keychain::nachschauen(QStringLiteral("gibt-es-nicht")) != TresorStatus::nichtGefunden)
            QSKIP("needs scripts/testumgebung.sh (session bus and keyring)");
    }

    // Each case on a folder of its own, with devices that never synced.
    void init()
    {
        m_server = std::make_unique<WebDavServer>();
        QVERIFY2(m_server->starten(), m_server->protokoll().constData());
        Keychain::speichern(m_server->passwort(), Keychain::webdavKonto());
        QCOMPARE(Keychain::lesen(Keychain::webdavKonto()), std::optional<QString>(m_server->passwort()));
        m_heimA = std::make_unique<QTemporaryDir>();
        m_heimB = std::make_unique<QTemporaryDir>();
        m_heimC = std::make_unique<QTemporaryDir>();
    }

    void cleanup() { m_server.reset(); }

    void cleanupTestCase() { Keychain::loeschen(Keychain::webdavKonto()); }

    void gleichenSichAn()
    {
        // A learns a correction and creates the record.
        const QJsonObject a1 = geraet(
            *m_heimA, einrichten() + QStringList{u"--regel"_s, u"kuber netis"_s, u"Kubernetes"_s, u"--abgleichen"_s});
        QCOMPARE(a1.value(u"fehler"_s).toString(), QString());
        QVERIFY(a1.value(u"abgeglichen"_s).toBool());
        QCOMPARE(a1.value(u"vokabular"_s).toString(), u"Kubernetes"_s);
        QVERIFY(m_server->datei(WortschatzDatensatz::dateiName()));

        // B, new, adds a term of its own: it takes A's rules, and the two vocabularies are joined;
        // without a base, it says how many entries came each way.
        const QJsonObject b1 =
            geraet(*m_heimB, einrichten() + QStringList{u"--begriff"_s, u"Claude"_s, u"--abgleichen"_s});
        QCOMPARE(b1.value(u"fehler"_s).toString(), vereintHinweis(1, 2));
        QCOMPARE(b1.value(u"regeln"_s).toString(), a1.value(u"regeln"_s).toString());
        QCOMPARE(b1.value(u"vokabular"_s).toString(), u"Kubernetes, Claude"_s);

        // A's next run takes the joined vocabulary; both now hold the same.
        const QJsonObject a2 = geraet(*m_heimA, {u"--abgleichen"_s});
        const QJsonObject b2 = geraet(*m_heimB, {u"--abgleichen"_s});
        QCOMPARE(a2.value(u"fehler"_s).toString(), QString());
        QCOMPARE(b2.value(u"fehler"_s).toString(), QString());
        QCOMPARE(a2.value(u"vokabular"_s), b2.value(u"vokabular"_s));
        QCOMPARE(a2.value(u"regeln"_s), b2.value(u"regeln"_s));
        QCOMPARE(a2.value(u"vokabular"_s).toString(), u"Kubernetes, Claude"_s);
        const std::optional<WortschatzDatensatz> server =
            WortschatzDatensatz::dekodieren(*m_server->datei(WortschatzDatensatz::dateiName()));
        QVERIFY(server);
        QCOMPARE(server->vokabularText, std::optional<QString>(u"Kubernetes, Claude"_s));
        QCOMPARE(server->ersetzungenJSON, std::optional<QString>(a2.value(u"regeln"_s).toString()));
    }

    // Three devices, one a day ahead and one a day behind (libfaketime), on lighttpd, which tells its
    // time: each joins with terms of its own, the fast one loses its stand as after an update from a
    // version that kept none, and two change one rule a few seconds apart. Nothing anyone typed is
    // lost, the newer change of the rule stays, and the device whose change was replaced says so; the
    // device without stand keeps the version of the rule it held, after the newer one, and says so.
    void dreiGeraeteMitFalschenUhren()
    {
        if (!QFileInfo::exists(faketime))
            QSKIP("libfaketime is not installed (scripts/einrichten.sh --tests installs it)");
        const QProcessEnvironment voraus = uhrVersetzt(u"+1d"_s);
        const QProcessEnvironment zurueck = uhrVersetzt(u"-1d"_s);
        const auto a = [this](const QStringList& arg) { return geraet(*m_heimA, arg); };
        const auto f = [this, &voraus](const QStringList& arg) { return geraet(*m_heimB, arg, voraus); };
        const auto b = [this, &zurueck](const QStringList& arg) { return geraet(*m_heimC, arg, zurueck); };
        const QString ab = u"--abgleichen"_s;
        const QString begriff = u"--begriff"_s;

        QCOMPARE(a(einrichten() + QStringList{begriff, u"Alpha"_s, begriff, u"Beta"_s, begriff, u"Gamma"_s, ab})
                     .value(u"fehler"_s)
                     .toString(),
                 QString());
        QCOMPARE(f(einrichten() + QStringList{begriff, u"Schnell"_s, ab}).value(u"fehler"_s).toString(),
                 vereintHinweis(1, 3));
        QCOMPARE(
            b(einrichten() + QStringList{begriff, u"Neu1"_s, begriff, u"Neu2"_s, ab}).value(u"fehler"_s).toString(),
            vereintHinweis(2, 4));
        QCOMPARE(a({u"--regel"_s, u"kuber netis"_s, u"Kubernetes"_s, ab}).value(u"fehler"_s).toString(), QString());
        QVERIFY(!f({ab}).isEmpty());
        QVERIFY(!b({ab}).isEmpty());

        // Offline edits: the fast device after an update without stand, the slow one changes the rule;
        // a few seconds later (more than the server's clock can blur) A changes it too and syncs.
        QVERIFY(!f({u"--stand-vergessen"_s, begriff, u"Epsilon"_s}).isEmpty());
        QVERIFY(!b({u"--regel"_s, u"kuber netis"_s, u"K8s"_s}).isEmpty());
        QThread::sleep(5);
        QCOMPARE(a({u"--regel"_s, u"kuber netis"_s, u"Kubernetes Engine"_s, ab}).value(u"fehler"_s).toString(),
                 QString());
        const QJsonObject bErsetzt = b({ab});
        QCOMPARE(bErsetzt.value(u"fehler"_s).toString(),
                 u"Ersetzung auf zwei Geräten geändert — die neuere Änderung gilt, „kuber netis“ → „K8s“ ist "
                 "ersetzt"_s);

        const QJsonObject fOhneStand = f({ab});
        QCOMPARE(fOhneStand.value(u"fehler"_s).toString(),
                 vereintHinweis(2, 3) +
                     u" · Ersetzungen kamen von zwei Geräten verschieden — beide stehen in der Liste, die neuere gilt; "
                     "auch da: „kuber netis“ → „Kubernetes“"_s);
        QList<QJsonObject> ende;
        for (int runde = 0; runde < 2; ++runde)
            ende = {a({ab}), f({ab}), b({ab})};
        QStringList erwartet{u"Alpha"_s, u"Beta"_s,    u"Gamma"_s,      u"Schnell"_s,           u"Neu1"_s,
                             u"Neu2"_s,  u"Epsilon"_s, u"Kubernetes"_s, u"Kubernetes Engine"_s, u"K8s"_s};
        erwartet.sort();
        for (const QJsonObject& zustand : ende) {
            QCOMPARE(begriffe(zustand), erwartet);
            QCOMPARE(zustand.value(u"regeln"_s), ende.first().value(u"regeln"_s));
        }
        QCOMPARE(ende.first().value(u"regeln"_s).toString(), u"[{\"von\":\"kuber netis\",\"zu\":\"Kubernetes Engine\"},"
                                                             "{\"von\":\"kuber netis\",\"zu\":\"Kubernetes\"}]"_s);
    }
};

WORTFANG_TEST_MAIN(TestWortschatzZweiGeraete)
#include "tst_WortschatzZweiGeraete.moc"
