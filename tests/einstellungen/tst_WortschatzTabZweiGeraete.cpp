// Edits made in the vocabulary tab while the sync is off are kept: two devices with separate homes,
// each a process of its own on the tab and the application's entry points, the password in the
// session's real Secret Service, one real WebDAV folder. After switching on, the first run merges
// the edits, whether the other device changed the record meanwhile or not: what both added stays.
#include "GeraeteProbe.h"
#include "TestMain.h"
#include "WebDavServer.h"

#include "grund/Keychain.h"
#include "grund/WebDavPasswort.h"
#include "verlauf/WortschatzDatensatz.h"

#include <QDBusConnection>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestWortschatzTabZweiGeraete : public QObject {
    Q_OBJECT

    static QJsonObject geraet(const QTemporaryDir& heim, const QStringList& argumente)
    {
        return geraetLaufen(QStringLiteral(WORTSCHATZTABPROBE), heim.path(), argumente);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!WebDavServer::verfuegbar())
            QSKIP("lighttpd with mod_webdav is not installed (scripts/einrichten.sh installs it)");
        if (!QDBusConnection::sessionBus().isConnected() ||
            Keychain::nachschauen(QStringLiteral("gibt-es-nicht")) != TresorStatus::nichtGefunden)
            QSKIP("needs scripts/testumgebung.sh (session bus and keyring)");
    }
    void cleanupTestCase() { Keychain::loeschen(Keychain::webdavKonto()); }

    void aenderungenWaehrendAusBleiben_data()
    {
        // What B does while A's sync is off, and whether A then edits the rules too (besides the
        // vocabulary, which it always edits).
        QTest::addColumn<QStringList>("drueben");
        QTest::addColumn<bool>("aRegel");
        QTest::addColumn<QString>("vokabular"); // on both after the merge
        QTest::addRow("drüben nichts geändert") << QStringList() << true << u"Alpha, Beta"_s;
        // Both added a term: both stay.
        QTest::addRow("drüben das Wörterbuch geändert")
            << QStringList{u"--vokabular"_s, u"Alpha, Gamma"_s, u"--abgleichen"_s} << true << u"Alpha, Gamma, Beta"_s;
        // Each side changed a rule or a term: all edits survive (learning a rule adds its term).
        QTest::addRow("drüben die Ersetzungen geändert")
            << QStringList{u"--regel"_s, u"wort fang"_s, u"Wortfang"_s, u"--abgleichen"_s} << false
            << u"Alpha, Wortfang, Beta"_s;
    }
    void aenderungenWaehrendAusBleiben()
    {
        QFETCH(QStringList, drueben);
        QFETCH(bool, aRegel);
        QFETCH(QString, vokabular);
        WebDavServer server;
        QVERIFY2(server.starten(), server.protokoll().constData());
        // The password both devices use, saved for this folder and user.
        Keychain::speichern(
            WebDavPasswort::gebunden(server.passwort(),
                                     WebDavPasswort::bindung(server.ordner().toString(), server.benutzer())),
            Keychain::webdavKonto());
        QTemporaryDir heimA;
        QTemporaryDir heimB;
        const QStringList einrichten{u"--einrichten"_s, server.ordner().toString(), server.benutzer()};

        // Both devices in step: A makes the record, B takes it.
        const QJsonObject a1 = geraet(heimA, einrichten + QStringList{u"--regel"_s, u"kuber netis"_s, u"Kubernetes"_s,
                                                                      u"--vokabular"_s, u"Alpha"_s, u"--abgleichen"_s});
        QCOMPARE(a1.value(u"fehler"_s).toString(), QString());
        QVERIFY(a1.value(u"abgeglichen"_s).toBool());
        const QJsonObject b1 = geraet(heimB, einrichten + QStringList{u"--abgleichen"_s});
        QCOMPARE(b1.value(u"regeln"_s), a1.value(u"regeln"_s));
        QCOMPARE(b1.value(u"vokabular"_s).toString(), u"Alpha"_s);

        // A switches its sync off; B goes on meanwhile.
        geraet(heimA, {u"--aus"_s});
        if (!drueben.isEmpty()) {
            const QJsonObject b2 = geraet(heimB, drueben);
            QCOMPARE(b2.value(u"fehler"_s).toString(), QString());
        }
        const QJsonObject bVorher = geraet(heimB, {});

        // A edits while off, then switches on.
        QStringList bearbeiten;
        if (aRegel)
            bearbeiten += QStringList{u"--regel"_s, u"jason"_s, u"JSON"_s};
        bearbeiten += QStringList{u"--vokabular"_s, u"Alpha, Beta"_s};
        const QJsonObject aAus = geraet(heimA, bearbeiten);
        QVERIFY(!aAus.value(u"abgeglichen"_s).toBool()); // no run while off
        const QJsonObject a2 = geraet(heimA, {u"--an"_s});
        QCOMPARE(a2.value(u"fehler"_s).toString(), QString());
        QVERIFY(a2.value(u"abgeglichen"_s).toBool());

        // A's edits survive the switch and reach the record.
        QCOMPARE(a2.value(u"vokabular"_s).toString(), vokabular);
        const QString regelnA = a2.value(u"regeln"_s).toString();
        if (aRegel) {
            QCOMPARE(regelnA, aAus.value(u"regeln"_s).toString());
            QVERIFY(regelnA.contains(u"jason"_s));
        } else {
            // The part A left alone came from B.
            QCOMPARE(regelnA, bVorher.value(u"regeln"_s).toString());
        }
        const std::optional<QByteArray> datei = server.datei(WortschatzDatensatz::dateiName());
        QVERIFY(datei);
        const std::optional<WortschatzDatensatz> record = WortschatzDatensatz::dekodieren(*datei);
        QVERIFY(record);
        QCOMPARE(record->vokabularText, std::optional<QString>(vokabular));
        QCOMPARE(record->ersetzungenJSON, std::optional<QString>(regelnA));

        // B's next run takes them.
        const QJsonObject b3 = geraet(heimB, {u"--abgleichen"_s});
        QCOMPARE(b3.value(u"fehler"_s).toString(), QString());
        QCOMPARE(b3.value(u"vokabular"_s).toString(), vokabular);
        QCOMPARE(b3.value(u"regeln"_s).toString(), regelnA);
    }
};

WORTFANG_TEST_MAIN(TestWortschatzTabZweiGeraete)
#include "tst_WortschatzTabZweiGeraete.moc"
