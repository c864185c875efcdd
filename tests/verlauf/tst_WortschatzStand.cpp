// The sync's stand file "wortschatz-abgleich.json": what can stand at its name (a link of the user's
// or of another user, a dangling link, a FIFO, a directory, another user's file), read without
// waiting and trusted only as the user's own; a stand that cannot be written, told once and kept in
// memory; and the file read under generated damage (random bytes, cut at every length, values of
// the wrong type, huge numbers), after which a run still ends normally.
#include "AufgabeAbwarten.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "TestWolke.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzStand.h"
#include "verlauf/WortschatzSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Teil = WortschatzSync::Teil;

namespace {

UserDefaults& s()
{
    return UserDefaults::standard();
}

QByteArray name(const QString& pfad)
{
    return QFile::encodeName(pfad);
}

bool schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

const QList<Ersetzungsregel> regeln{{u"kuber netis"_s, u"Kubernetes"_s, QStringList{u"cuber netes"_s}},
                                    {u"at zeichen"_s, u"@"_s, std::nullopt}};

// A stand as a device keeps it after a run: the base of both parts, the rules' times and seeds.
WortschatzStand gueltigerStand()
{
    WortschatzStand stand;
    stand.ersetzungen = QString::fromUtf8(Ersetzungsregel::kodieren(regeln));
    stand.vokabular = u"Alpha, Beta"_s;
    for (const Ersetzungsregel& r : regeln)
        stand.regelZeiten.insert(WortschatzDatensatz::regelKennung(r),
                                 {QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC), true});
    stand.saatRegeln = {regeln.first()};
    stand.saatBegriffe = {u"Beta"_s};
    return stand;
}

QByteArray gueltigeBytes(const QTemporaryDir& ordner)
{
    const QString pfad = ordner.filePath(u"vorlage.json"_s);
    if (gueltigerStand().sichern(pfad))
        return {};
    return lesen(pfad);
}

// Runs `arbeit`, which must not wait on what stands at `pfad`; after 5 s the name is opened from the
// other end (a FIFO's), so that a regression fails instead of hanging. False when it had to be.
template <typename F>
bool ohneWarten(const QString& pfad, F arbeit)
{
    auto lauf = std::async(std::launch::async, arbeit);
    if (lauf.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return true;
    const int andereSeite = ::open(name(pfad).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    lauf.wait();
    if (andereSeite >= 0)
        ::close(andereSeite);
    return false;
}

// Every value of a JSON tree replaced, one at a time, by each value of another type.
void falscheTypen(const QJsonValue& wert, const std::function<QJsonValue(const QJsonValue&)>& einsetzen,
                  QList<QByteArray>& faelle)
{
    const QList<QJsonValue> andere{QJsonValue(QJsonValue::Null),
                                   QJsonValue(true),
                                   QJsonValue(1e308),
                                   QJsonValue(-9.2e18),
                                   QJsonValue(u"x"_s),
                                   QJsonValue(u"99999999-12-31T23:59:59.999Z"_s),
                                   QJsonValue(QJsonArray{1, u"a"_s}),
                                   QJsonValue(QJsonObject{{u"von"_s, 7}})};
    for (const QJsonValue& a : andere) {
        if (a.type() != wert.type())
            faelle.append(QJsonDocument(einsetzen(a).toObject()).toJson(QJsonDocument::Compact));
    }
    if (wert.isObject()) {
        const QJsonObject o = wert.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString k = it.key();
            falscheTypen(
                it.value(),
                [&, k](const QJsonValue& neu) {
                    QJsonObject kopie = o;
                    kopie.insert(k, neu);
                    return einsetzen(kopie);
                },
                faelle);
        }
    } else if (wert.isArray()) {
        const QJsonArray a = wert.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            falscheTypen(
                a.at(i),
                [&, i](const QJsonValue& neu) {
                    QJsonArray kopie = a;
                    kopie.replace(i, neu);
                    return einsetzen(kopie);
                },
                faelle);
        }
    }
}

} // namespace

class TestWortschatzStand : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

    QString standDatei() const { return m_ordner.filePath(u"wortschatz-abgleich.json"_s); }

    // One run of a sync on the stand at `pfad` against a record the device matched before, with
    // the fingerprints of the valid stand in the settings: whether it ended and completed.
    bool laufMitStand(const QString& pfad) const
    {
        // Settings of their own, not synced to disk: hundreds of cases write them.
        const QString datei = m_ordner.filePath(u"einstellungen.json"_s);
        QFile::remove(datei);
        UserDefaults e(datei, UserDefaults::Haltbarkeit::fluechtig);
        TestUhr uhr;
        auto wolke = std::make_unique<TestWolke>();
        const std::shared_ptr<TestWolke::Zustand> z = wolke->z;
        e.set(WortschatzSync::schalterSchluessel, true);
        const WortschatzStand stand = gueltigerStand();
        Einstellung::wortschatzAbgleichErsetzungen.schreiben(
            e, WortschatzSync::fingerabdruck(Teil::ersetzungen, *stand.ersetzungen));
        Einstellung::wortschatzAbgleichVokabular.schreiben(
            e, WortschatzSync::fingerabdruck(Teil::vokabular, *stand.vokabular));
        Ersetzungsregel::speichern(regeln, e);
        e.set(Einstellung::customVocabulary.name(), u"Alpha, Beta, Hier"_s);
        WortschatzDatensatz d;
        d.ersetzungenJSON = QString::fromUtf8(Ersetzungsregel::kodieren({regeln.last()}));
        d.vokabularText = u"Alpha, Dort"_s;
        d.vokabularGeaendertAm = uhr.jetzt().addSecs(-60);
        z->fremdSichern(d);
        WortschatzSync sync(e, uhr, std::move(wolke), pfad);
        const bool geendet = abwarten(sync.abgleichen());
        return geendet && sync.letzterAbgleich().has_value();
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        QFile::remove(standDatei());
        QDir(standDatei()).removeRecursively();
    }

    void wasAmStandnamenSteht_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("alsRoot"); // another user's file or link: made only by root
        QTest::addColumn<bool>("gelesen"); // the stand behind it counts
        QTest::addColumn<bool>("geschrieben");
        QTest::addRow("eigene Verknüpfung") << u"verknuepfung"_s << false << true << true;
        QTest::addRow("baumelnde Verknüpfung") << u"baumelnd"_s << false << false << true;
        QTest::addRow("Verknüpfung eines anderen") << u"fremdeVerknuepfung"_s << true << false << true;
        QTest::addRow("FIFO") << u"fifo"_s << false << false << true;
        QTest::addRow("Verzeichnis") << u"ordner"_s << false << false << false;
        QTest::addRow("Datei eines anderen") << u"fremd"_s << true << false << true;
    }

    // Read at every start on the window's thread: nothing there is waited on, and only the
    // user's own file (also through the user's own link) counts. Written through the user's own
    // link; anything else is replaced where it can be, and what a link pointed to stays.
    void wasAmStandnamenSteht()
    {
        QFETCH(QString, art);
        QFETCH(bool, alsRoot);
        QFETCH(bool, gelesen);
        QFETCH(bool, geschrieben);
        if (alsRoot && ::geteuid() != 0)
            QSKIP("another user's file or link can only be made as root");
        const QString pfad = standDatei();
        const QString ziel = m_ordner.filePath(u"anderswo.json"_s);
        const QByteArray gueltig = gueltigeBytes(m_ordner);
        QVERIFY(!gueltig.isEmpty());
        QVERIFY(schreiben(ziel, gueltig));
        if (art == u"verknuepfung" || art == u"fremdeVerknuepfung")
            QVERIFY(QFile::link(ziel, pfad));
        if (art == u"fremdeVerknuepfung")
            QCOMPARE(::lchown(name(pfad).constData(), 65534, 65534), 0);
        if (art == u"baumelnd") {
            QVERIFY(QFile::remove(ziel));
            QVERIFY(QFile::link(ziel, pfad));
        }
        if (art == u"fifo")
            QCOMPARE(::mkfifo(name(pfad).constData(), 0600), 0);
        if (art == u"ordner")
            QVERIFY(QDir().mkdir(pfad));
        if (art == u"fremd") {
            QVERIFY(schreiben(pfad, gueltig));
            QCOMPARE(::chown(name(pfad).constData(), 65534, 65534), 0);
        }

        WortschatzStand stand;
        QVERIFY2(ohneWarten(pfad, [&] { stand = WortschatzStand::laden(pfad); }), "the read waits");
        QCOMPARE(stand == gueltigerStand(), gelesen);
        if (!gelesen)
            QCOMPARE(stand, WortschatzStand());

        WortschatzStand neu;
        neu.vokabular = u"Neu"_s;
        const std::optional<AtomareDatei::Fehler> fehler = neu.sichern(pfad);
        QCOMPARE(!fehler, geschrieben);
        if (geschrieben)
            QCOMPARE(WortschatzStand::laden(pfad), neu);
        // Through the user's own link the file it points to is written; another user's link is
        // replaced, and the file it pointed to stays as it was.
        if (art == u"verknuepfung" || art == u"baumelnd")
            QVERIFY(QFileInfo(pfad).isSymLink());
        if (art == u"fremdeVerknuepfung") {
            QVERIFY(!QFileInfo(pfad).isSymLink());
            QCOMPARE(lesen(ziel), gueltig);
        }
    }

    // A stand that cannot be written is told once, with the run's verdict, and logged once; the one
    // in memory holds while the program runs, so a later run still knows the base.
    void nichtZuSchreibenWirdEinmalGesagt()
    {
        QVERIFY(QDir().mkdir(standDatei()));
        TestUhr uhr;
        auto wolke = std::make_unique<TestWolke>();
        const std::shared_ptr<TestWolke::Zustand> z = wolke->z;
        s().set(WortschatzSync::schalterSchluessel, true);
        s().set(Einstellung::customVocabulary.name(), u"Alpha, Beta"_s);
        WortschatzSync sync(s(), uhr, std::move(wolke), standDatei());
        QVERIFY(abwarten(sync.abgleichen()));
        QVERIFY(sync.letzterFehler());
        QVERIFY2(sync.letzterFehler()->startsWith(u"Abgleichstand nicht gespeichert ("_s),
                 qPrintable(*sync.letzterFehler()));
        QVERIFY(sync.letzterFehler()->endsWith(
            u") — nach einem Neustart vereint dieses Gerät beide Listen ohne gemeinsamen Stand"_s));
        const auto geloggt = [] {
            return LogLeser::meldungen().filter(u"Wortschatz: wortschatz-abgleich.json nicht geschrieben: "_s).size();
        };
        QCOMPARE(geloggt(), 1);

        // Another device removes a term; this one adds one. The base in memory says which is which.
        uhr.vorspulen(std::chrono::minutes(1));
        WortschatzDatensatz d = *z->server;
        d.vokabularText = u"Alpha"_s;
        d.vokabularGeaendertAm = uhr.jetzt();
        z->fremdSichern(d);
        uhr.vorspulen(std::chrono::minutes(1));
        s().set(Einstellung::customVocabulary.name(), u"Alpha, Beta, Gamma"_s);
        sync.lokaleAenderung(Teil::vokabular);
        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(z->server->vokabularText, std::optional<QString>(u"Alpha, Gamma"_s));
        QCOMPARE(s().string(Einstellung::customVocabulary.name()), std::optional<QString>(u"Alpha, Gamma"_s));
        QCOMPARE(geloggt(), 1);
        QCOMPARE(sync.letzterFehler(), std::nullopt);

        // Writable again: the next write keeps it.
        QVERIFY(QDir(standDatei()).removeRecursively());
        s().set(Einstellung::customVocabulary.name(), u"Alpha, Gamma, Delta"_s);
        sync.lokaleAenderung(Teil::vokabular);
        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(WortschatzStand::laden(standDatei()).vokabular, std::optional<QString>(u"Alpha, Gamma, Delta"_s));
        QCOMPARE(geloggt(), 1);
    }

    // Damage of every kind: reading never fails or ends the program, and a run on what was read
    // ends normally.
    void beschaedigt_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTemporaryDir vorlage;
        const QByteArray gueltig = gueltigeBytes(vorlage);
        QVERIFY(!gueltig.isEmpty());
        QTest::addRow("gültig") << gueltig;
        for (qsizetype laenge = 0; laenge < gueltig.size(); ++laenge)
            QTest::addRow("abgeschnitten bei %lld", qlonglong(laenge)) << gueltig.left(laenge);
        std::mt19937 zufall(85);
        for (int fall = 0; fall < 60; ++fall) {
            QByteArray bytes(std::uniform_int_distribution<int>(1, 3000)(zufall), '\0');
            for (char& c : bytes)
                c = char(std::uniform_int_distribution<int>(0, 255)(zufall));
            // Half of them look like a stand at first.
            if (fall % 2 == 1)
                bytes = gueltig.left(std::uniform_int_distribution<qsizetype>(0, gueltig.size())(zufall)) + bytes;
            QTest::addRow("Zufall %d", fall) << bytes;
        }
        QList<QByteArray> faelle;
        const QJsonObject wurzel = QJsonDocument::fromJson(gueltig).object();
        falscheTypen(
            wurzel, [](const QJsonValue& neu) { return neu; }, faelle);
        for (qsizetype i = 0; i < faelle.size(); ++i)
            QTest::addRow("falscher Typ %lld", qlonglong(i)) << faelle[i];
        const QString kennung = WortschatzDatensatz::regelKennung(regeln.first());
        for (const char* zeit :
             {"275760-09-13T00:00:00.000Z", "-271821-04-20T00:00:00.000Z", "9999-12-31T23:59:59.999Z",
              "0000-01-01T00:00:00.000Z", "2026-02-30T25:61:61.999Z", "1e308"}) {
            QJsonObject o = wurzel;
            QJsonObject zeiten = o.value(u"regelZeiten"_s).toObject();
            zeiten.insert(kennung, QJsonObject{{u"zeit"_s, QString::fromLatin1(zeit)}, {u"serveruhr"_s, false}});
            o.insert(u"regelZeiten"_s, zeiten);
            QTest::addRow("Zeit %s", zeit) << QJsonDocument(o).toJson(QJsonDocument::Compact);
        }
        QTest::addRow("tief verschachtelt") << QByteArray(100000, '[') + QByteArray(100000, ']');
        QTest::addRow("riesige Zahlen") << QByteArray("{\"basis\":{\"vokabularText\":1e999999},\"regelZeiten\":{\"x\":"
                                                      "{\"zeit\":\"2026-01-01T00:00:00Z\",\"serveruhr\":"
                                                      "-1e400}},\"saat\":{\"begriffe\":[1e309,-1e309]}}");
    }

    void beschaedigt()
    {
        QFETCH(QByteArray, inhalt);
        QVERIFY(schreiben(standDatei(), inhalt));
        const WortschatzStand stand = WortschatzStand::laden(standDatei());
        // What was read is a stand that can be written again.
        QVERIFY(!stand.sichern(m_ordner.filePath(u"wieder.json"_s)));
        QVERIFY(schreiben(standDatei(), inhalt));
        QVERIFY(laufMitStand(standDatei()));
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzStand)
#include "tst_WortschatzStand.moc"
