#include "GeraeteProbe.h"
#include "TestMain.h"
#include "WebDavServer.h"

#include "grund/Keychain.h"
#include "verlauf/WortschatzDatensatz.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Two devices with separate homes, each a process of its own on the application's vocabulary code,
// the password in the session's real Secret Service, one real WebDAV folder: they converge.
class TestWortschatzZweiGeraete : public QObject {
    Q_OBJECT

    WebDavServer m_server;
    QTemporaryDir m_heimA;
    QTemporaryDir m_heimB;

    static QJsonObject geraet(const QTemporaryDir& heim, const QStringList& argumente)
    {
        return geraetLaufen(QStringLiteral(WORTSCHATZPROBE), heim.path(), argumente);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!WebDavServer::verfuegbar())
            QSKIP("lighttpd with mod_webdav is not installed (scripts/einrichten.sh installs it)");
        if (!QDBusConnection::sessionBus().isConnected() ||
            Keychain::nachschauen(QStringLiteral("gibt-es-nicht")) != TresorStatus::nichtGefunden)
            QSKIP("needs scripts/testumgebung.sh (session bus and keyring)");
        QVERIFY(m_heimA.isValid() && m_heimB.isValid());
        QVERIFY2(m_server.starten(), m_server.protokoll().constData());
        Keychain::speichern(m_server.passwort(), Keychain::webdavKonto());
        QCOMPARE(Keychain::lesen(Keychain::webdavKonto()), std::optional<QString>(m_server.passwort()));
    }

    void cleanupTestCase() { Keychain::loeschen(Keychain::webdavKonto()); }

    void gleichenSichAn()
    {
        const QStringList einrichten{u"--einrichten"_s, m_server.ordner().toString(), m_server.benutzer()};

        // A learns a correction and creates the record.
        const QJsonObject a1 = geraet(
            m_heimA, einrichten + QStringList{u"--regel"_s, u"kuber netis"_s, u"Kubernetes"_s, u"--abgleichen"_s});
        QCOMPARE(a1.value(u"fehler"_s).toString(), QString());
        QVERIFY(a1.value(u"abgeglichen"_s).toBool());
        QCOMPARE(a1.value(u"vokabular"_s).toString(), u"Kubernetes"_s);
        QVERIFY(m_server.datei(WortschatzDatensatz::dateiName()));

        // B adds a term later: it takes A's rules, and its newer vocabulary goes up.
        const QJsonObject b1 =
            geraet(m_heimB, einrichten + QStringList{u"--begriff"_s, u"Claude"_s, u"--abgleichen"_s});
        QCOMPARE(b1.value(u"fehler"_s).toString(), QString());
        QCOMPARE(b1.value(u"regeln"_s).toString(), a1.value(u"regeln"_s).toString());
        QCOMPARE(b1.value(u"vokabular"_s).toString(), u"Claude"_s);

        // A's next run takes B's vocabulary; both now hold the same.
        const QJsonObject a2 = geraet(m_heimA, {u"--abgleichen"_s});
        const QJsonObject b2 = geraet(m_heimB, {u"--abgleichen"_s});
        QCOMPARE(a2.value(u"fehler"_s).toString(), QString());
        QCOMPARE(b2.value(u"fehler"_s).toString(), QString());
        QCOMPARE(a2.value(u"vokabular"_s), b2.value(u"vokabular"_s));
        QCOMPARE(a2.value(u"regeln"_s), b2.value(u"regeln"_s));
        QCOMPARE(a2.value(u"vokabular"_s).toString(), u"Claude"_s);
        const std::optional<WortschatzDatensatz> server =
            WortschatzDatensatz::dekodieren(*m_server.datei(WortschatzDatensatz::dateiName()));
        QVERIFY(server);
        QCOMPARE(server->vokabularText, std::optional<QString>(u"Claude"_s));
        QCOMPARE(server->ersetzungenJSON, std::optional<QString>(a2.value(u"regeln"_s).toString()));
    }
};

WORTFANG_TEST_MAIN(TestWortschatzZweiGeraete)
#include "tst_WortschatzZweiGeraete.moc"
