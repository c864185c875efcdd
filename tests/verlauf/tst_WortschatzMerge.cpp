#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "TestWolke.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/WortschatzSync.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using Teil = WortschatzSync::Teil;

namespace {

UserDefaults& s()
{
    return UserDefaults::standard();
}

const QDateTime t1(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
const QDateTime t2(QDate(2026, 3, 2), QTime(10, 0, 0, 250), Qt::UTC);

QString regelnText(const QList<Ersetzungsregel>& regeln)
{
    return QString::fromUtf8(Ersetzungsregel::kodieren(regeln));
}

const QList<Ersetzungsregel> lokaleRegeln{{u"at-Zeichen"_s, u"@"_s, std::nullopt}};
const QList<Ersetzungsregel> serverRegeln{{u"kuber netis"_s, u"Kubernetes"_s, QStringList{u"cuber netes"_s}}};

// Rules whose JSON is exactly `bytes` long.
QString regelnMitLaenge(qint64 bytes)
{
    const QString rahmen = regelnText({{u"v"_s, QString(), std::nullopt}});
    return regelnText({{u"v"_s, QString(bytes - rahmen.size(), u'x'), std::nullopt}});
}

} // namespace

// The record and the merge: per part, the newer change time wins, the size limit of the rules, the
// change times a device fills in and resets.
class TestWortschatzMerge : public QObject {
    Q_OBJECT

    TestUhr m_uhr{QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC)};

    std::unique_ptr<WortschatzSync> neuerSync()
    {
        return std::make_unique<WortschatzSync>(s(), m_uhr, std::make_unique<TestWolke>());
    }

    void lokal(std::optional<QDateTime> regelnZeit, std::optional<QDateTime> vokabularZeit)
    {
        Ersetzungsregel::speichern(lokaleRegeln, s());
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
        if (regelnZeit)
            s().set(WortschatzSync::tsSchluesselErsetzungen, *regelnZeit);
        if (vokabularZeit)
            s().set(WortschatzSync::tsSchluesselVokabular, *vokabularZeit);
    }

    static WortschatzDatensatz datensatz(std::optional<QDateTime> regelnZeit, std::optional<QDateTime> vokabularZeit)
    {
        WortschatzDatensatz d;
        d.ersetzungenJSON = regelnText(serverRegeln);
        d.ersetzungenGeaendertAm = regelnZeit;
        d.vokabularText = u"Kubernetes\nClaude"_s;
        d.vokabularGeaendertAm = vokabularZeit;
        d.geraet = u"laptop"_s;
        d.etag = "\"7\"";
        return d;
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void jeTeilGewinntDieNeuereZeit_data()
    {
        QTest::addColumn<QVariant>("lokalRegeln");
        QTest::addColumn<QVariant>("serverRegeln");
        QTest::addColumn<QVariant>("lokalVokabular");
        QTest::addColumn<QVariant>("serverVokabular");
        QTest::addColumn<QString>("ausgang"); // per part: s = server wins, l = local wins, - = nothing

        const QVariant fehlt;
        QTest::addRow("gleich") << QVariant(t1) << QVariant(t1) << QVariant(t2) << QVariant(t2) << u"--"_s;
        QTest::addRow("Server neuer") << QVariant(t1) << QVariant(t2) << QVariant(t1) << QVariant(t2) << u"ss"_s;
        QTest::addRow("lokal neuer") << QVariant(t2) << QVariant(t1) << QVariant(t2) << QVariant(t1) << u"ll"_s;
        QTest::addRow("gemischt") << QVariant(t2) << QVariant(t1) << QVariant(t1) << QVariant(t2) << u"ls"_s;
        QTest::addRow("Server ohne Zeiten gegen lokale") << QVariant(t1) << fehlt << QVariant(t1) << fehlt << u"ll"_s;
        QTest::addRow("beide ohne Zeiten") << fehlt << fehlt << fehlt << fehlt << u"--"_s;
        QTest::addRow("lokal ohne Zeiten") << fehlt << QVariant(t1) << fehlt << QVariant(t1) << u"ss"_s;
        // Milliseconds count: a record written a quarter second later is newer.
        QTest::addRow("Millisekunden") << QVariant(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)) << QVariant(t2)
                                       << QVariant(t2) << QVariant(t2) << u"s-"_s;
        // A record from a clock that runs ahead (or garbled) does not overrule an edit of now: the
        // edit 3 s ago (the delay before a run) stays and goes up.
        const QVariant frisch(m_uhr.jetzt().addSecs(-3));
        const QVariant zukunft(QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
        QTest::addRow("Zukunft gegen frische Bearbeitung") << frisch << zukunft << frisch << zukunft << u"ll"_s;
        // A record a little ahead still wins: clocks differ by a few seconds.
        const QVariant knappVoraus(m_uhr.jetzt().addSecs(60));
        QTest::addRow("knapp voraus") << frisch << knappVoraus << frisch << knappVoraus << u"ss"_s;
    }

    void jeTeilGewinntDieNeuereZeit()
    {
        QFETCH(QVariant, lokalRegeln);
        QFETCH(QVariant, serverRegeln);
        QFETCH(QVariant, lokalVokabular);
        QFETCH(QVariant, serverVokabular);
        QFETCH(QString, ausgang);
        const auto zeit = [](const QVariant& v) {
            return v.isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
        };
        lokal(zeit(lokalRegeln), zeit(lokalVokabular));
        auto sync = neuerSync();
        WortschatzDatensatz d = datensatz(zeit(serverRegeln), zeit(serverVokabular));
        const WortschatzDatensatz vorher = d;

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);

        // Rules.
        if (ausgang[0] == u's') {
            QCOMPARE(Ersetzungsregel::laden(s()), ::serverRegeln);
            QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), *vorher.ersetzungenGeaendertAm);
            QCOMPARE(sync->zuletztAbgeglichen(Teil::ersetzungen), std::optional<QString>(regelnText(::serverRegeln)));
        } else {
            QCOMPARE(Ersetzungsregel::laden(s()), lokaleRegeln);
            QCOMPARE(sync->zuletztAbgeglichen(Teil::ersetzungen), std::nullopt);
        }
        if (ausgang[0] == u'l') {
            QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(lokaleRegeln)));
            QCOMPARE(d.ersetzungenGeaendertAm, zeit(lokalRegeln));
            QCOMPARE(e.gepushtesErsetzungenJSON, d.ersetzungenJSON);
        } else {
            QCOMPARE(d.ersetzungenJSON, vorher.ersetzungenJSON);
            QCOMPARE(d.ersetzungenGeaendertAm, vorher.ersetzungenGeaendertAm);
            QCOMPARE(e.gepushtesErsetzungenJSON, std::nullopt);
        }

        // Vocabulary.
        const QString lokalerText = s().string(Einstellung::customVocabulary.name()).value_or(QString());
        if (ausgang[1] == u's') {
            QCOMPARE(lokalerText, *vorher.vokabularText);
            QCOMPARE(sync->lokalerZeitstempel(Teil::vokabular), *vorher.vokabularGeaendertAm);
            QCOMPARE(sync->zuletztAbgeglichen(Teil::vokabular), vorher.vokabularText);
        } else {
            QCOMPARE(lokalerText, u"Docker"_s);
        }
        if (ausgang[1] == u'l') {
            QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker"_s));
            QCOMPARE(d.vokabularGeaendertAm, zeit(lokalVokabular));
            QCOMPARE(e.gepushtesVokabular, std::optional<QString>(u"Docker"_s));
        } else {
            QCOMPARE(d.vokabularText, vorher.vokabularText);
            QCOMPARE(e.gepushtesVokabular, std::nullopt);
        }

        QCOMPARE(e.pushen, ausgang.contains(u'l'));
        QCOMPARE(e.fehler, std::nullopt);
        // The merge never names the device; the driver does before it saves.
        QCOMPARE(d.geraet, vorher.geraet);
        QCOMPARE(d.etag, vorher.etag);
    }

    // Once a part matched the record, which side changed it since decides, not the times: a part
    // left alone here never overwrites the record, however late its time (a clock running ahead
    // stamped it); a part changed here goes up over an unchanged record, however early its time.
    void seitDemAbgleichGeaendert_data()
    {
        QTest::addColumn<bool>("hierGeaendert");
        QTest::addRow("hier unverändert, Zeit neuer: der Datensatz gilt") << false;
        QTest::addRow("hier geändert, Zeit älter: hoch damit") << true;
    }

    void seitDemAbgleichGeaendert()
    {
        QFETCH(bool, hierGeaendert);
        lokal(t2, t2);
        auto sync = neuerSync();
        // Both sides equal: they match, whatever the times say.
        WortschatzDatensatz gleich = datensatz(t1, t1);
        gleich.ersetzungenJSON = regelnText(lokaleRegeln);
        gleich.vokabularText = u"Docker"_s;
        QCOMPARE(sync->mergen(gleich), WortschatzSync::MergeErgebnis{});

        WortschatzDatensatz d = datensatz(t1, t1);
        if (hierGeaendert) {
            // Changed here; the record as it matched.
            Ersetzungsregel::speichern(serverRegeln, s());
            s().set(Einstellung::customVocabulary.name(), u"Docker, Claude"_s);
            d = gleich;
            d.ersetzungenGeaendertAm = t2.addDays(1);
            d.vokabularGeaendertAm = t2.addDays(1);
        }
        const WortschatzDatensatz vorher = d;
        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        QCOMPARE(e.pushen, hierGeaendert);
        if (hierGeaendert) {
            QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(serverRegeln)));
            QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker, Claude"_s));
            // Dated after what it replaces.
            QVERIFY(*d.vokabularGeaendertAm > *vorher.vokabularGeaendertAm);
            return;
        }
        QCOMPARE(d, vorher);
        QCOMPARE(Ersetzungsregel::laden(s()), serverRegeln);
        QCOMPARE(s().string(Einstellung::customVocabulary.name()), vorher.vokabularText);
    }

    void unlesbareServerRegelnWerdenGemeldet_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("meldung");
        const QString unlesbar = u"Ersetzungen auf dem Server unlesbar — nicht übernommen"_s;
        QTest::addRow("kein JSON") << QVariant(u"<html>"_s) << unlesbar;
        QTest::addRow("kein Array") << QVariant(u"{\"von\": \"a\", \"zu\": \"b\"}"_s) << unlesbar;
        QTest::addRow("ein Eintrag ohne zu")
            << QVariant(u"[{\"von\": \"a\", \"zu\": \"b\"}, {\"von\": \"c\"}]"_s) << unlesbar;
        QTest::addRow("Feld fehlt") << QVariant() << unlesbar;
        QTest::addRow("zu groß") << QVariant(regelnMitLaenge(WortschatzSync::ersetzungenGrenze + 1))
                                 << u"Ersetzungen auf dem Server zu groß — nicht übernommen"_s;
    }

    void unlesbareServerRegelnWerdenGemeldet()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, meldung);
        lokal(t1, t1);
        auto sync = neuerSync();
        WortschatzDatensatz d = datensatz(t2, t2);
        d.ersetzungenJSON = text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt;

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        // Local rules and their time stay; the record's rules stay; the vocabulary goes on.
        QCOMPARE(Ersetzungsregel::laden(s()), lokaleRegeln);
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), t1);
        QCOMPARE(d.ersetzungenGeaendertAm, std::optional<QDateTime>(t2));
        QCOMPARE(s().string(Einstellung::customVocabulary.name()), std::optional<QString>(u"Kubernetes\nClaude"_s));
        QVERIFY(!e.pushen);
        QCOMPARE(e.fehler, std::optional<QString>(meldung));
        QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Server-Ersetzungen nicht dekodierbar — übersprungen"_s) ||
                LogLeser::meldungen().contains(u"Wortschatz: Server-Ersetzungen über 512000 Bytes — übersprungen"_s));
    }

    void grenzeDerRegeln_data()
    {
        QTest::addColumn<qint64>("laenge");
        QTest::addColumn<bool>("hochgeladen");
        QTest::addRow("genau 512000") << WortschatzSync::ersetzungenGrenze << true;
        QTest::addRow("512001") << WortschatzSync::ersetzungenGrenze + 1 << false;
    }

    void grenzeDerRegeln()
    {
        QFETCH(qint64, laenge);
        QFETCH(bool, hochgeladen);
        const QString text = regelnMitLaenge(laenge);
        QCOMPARE(text.toUtf8().size(), laenge);
        s().set(Ersetzungsregel::schluessel, text.toUtf8());
        s().set(WortschatzSync::tsSchluesselErsetzungen, t2);
        s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
        s().set(WortschatzSync::tsSchluesselVokabular, t2);
        auto sync = neuerSync();

        WortschatzDatensatz d = datensatz(t1, t1);
        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        // The vocabulary is pushed either way.
        QVERIFY(e.pushen);
        QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker"_s));
        QCOMPARE(d.ersetzungenJSON == std::optional<QString>(text), hochgeladen);
        QCOMPARE(e.fehler.has_value(), !hochgeladen);
        if (!hochgeladen) {
            QCOMPARE(*e.fehler, u"Ersetzungsliste zu groß für den Abgleich"_s);
            QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Ersetzungen über 512000 Bytes — nicht hochgeladen"_s));
        }

        // A new record leaves the rules out the same way.
        std::optional<QString> problem;
        const WortschatzDatensatz neu = sync->neuerDatensatz(problem);
        QCOMPARE(neu.ersetzungenJSON.has_value(), hochgeladen);
        QCOMPARE(problem.has_value(), !hochgeladen);
        QCOMPARE(neu.vokabularText, std::optional<QString>(u"Docker"_s));
    }

    void neuerDatensatz()
    {
        lokal(t1, t2);
        auto sync = neuerSync();
        std::optional<QString> problem;
        const WortschatzDatensatz d = sync->neuerDatensatz(problem);
        QCOMPARE(problem, std::nullopt);
        QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(lokaleRegeln)));
        QCOMPARE(d.ersetzungenGeaendertAm, std::optional<QDateTime>(t1));
        QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker"_s));
        QCOMPARE(d.vokabularGeaendertAm, std::optional<QDateTime>(t2));
        QCOMPARE(d.geraet, std::optional<QString>(WortschatzSync::geraetName()));
        QVERIFY(!d.geraet->isEmpty());
        QVERIFY(d.etag.isEmpty());
    }

    void zeitenErgaenzenUndZuruecksetzen()
    {
        auto sync = neuerSync();
        // Nothing stored: nothing to date.
        sync->lokaleZeitstempelErgaenzen();
        QVERIFY(!s().isStored(WortschatzSync::tsSchluesselErsetzungen));
        QVERIFY(!s().isStored(WortschatzSync::tsSchluesselVokabular));
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), WortschatzSync::ferneVergangenheit());

        // Data without a time gets now, and so wins against the record.
        lokal(std::nullopt, std::nullopt);
        sync->lokaleZeitstempelErgaenzen();
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), m_uhr.jetzt());
        QCOMPARE(sync->lokalerZeitstempel(Teil::vokabular), m_uhr.jetzt());
        WortschatzDatensatz d = datensatz(t2, t2);
        QVERIFY(sync->mergen(d).pushen);

        // Reset (after seeding): any dated record wins both parts, and nothing is pushed.
        sync->zeitstempelZuruecksetzen();
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        QCOMPARE(s().date(WortschatzSync::tsSchluesselVokabular),
                 std::optional<QDateTime>(QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC)));
        WortschatzDatensatz aelter = datensatz(QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC),
                                               QDateTime(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC));
        const WortschatzSync::MergeErgebnis e = sync->mergen(aelter);
        QVERIFY(!e.pushen);
        QCOMPARE(Ersetzungsregel::laden(s()), serverRegeln);
        QCOMPARE(s().string(Einstellung::customVocabulary.name()), std::optional<QString>(u"Kubernetes\nClaude"_s));
    }

    void jsonTextDerRegeln()
    {
        auto sync = neuerSync();
        QCOMPARE(sync->ersetzungenJsonText(), u"[]"_s);
        s().set(Ersetzungsregel::schluessel, QByteArray("[{\"von\":\"\xff\"}]"));
        QCOMPARE(sync->ersetzungenJsonText(), u"[]"_s); // not UTF-8
        Ersetzungsregel::speichern(lokaleRegeln, s());
        QCOMPARE(sync->ersetzungenJsonText(), regelnText(lokaleRegeln));
    }

    void datensatzKodieren()
    {
        // Fields of another type are absent; keys of other writers are kept and written back.
        const QByteArray json = R"({"ersetzungenJSON": 5, "ersetzungenGeaendertAm": "kein Datum",
            "vokabularText": "A, B", "vokabularGeaendertAm": "2026-03-02T10:00:00.250Z",
            "geraet": ["x"], "zukunft": {"feld": 1}})";
        std::optional<WortschatzDatensatz> d = WortschatzDatensatz::dekodieren(json);
        QVERIFY(d);
        QCOMPARE(d->ersetzungenJSON, std::nullopt);
        QCOMPARE(d->ersetzungenGeaendertAm, std::nullopt);
        QCOMPARE(d->vokabularText, std::optional<QString>(u"A, B"_s));
        QCOMPARE(d->vokabularGeaendertAm, std::optional<QDateTime>(t2));
        QCOMPARE(d->geraet, std::nullopt);

        d->geraet = u"laptop"_s;
        const QJsonObject o = QJsonDocument::fromJson(d->kodieren()).object();
        QCOMPARE(o.value(u"zukunft"_s).toObject().value(u"feld"_s).toInt(), 1);
        QCOMPARE(o.value(u"vokabularGeaendertAm"_s).toString(), u"2026-03-02T10:00:00.250Z"_s);
        QCOMPARE(o.value(u"geraet"_s).toString(), u"laptop"_s);
        QVERIFY(!o.contains(u"ersetzungenJSON"_s));
        QCOMPARE(WortschatzDatensatz::dekodieren(d->kodieren()), d);

        QCOMPARE(WortschatzDatensatz::dekodieren("<html><body>Anmelden</body></html>"), std::nullopt);
        QCOMPARE(WortschatzDatensatz::dekodieren("[1, 2]"), std::nullopt);
    }
};

WORTFANG_TEST_MAIN(TestWortschatzMerge)
#include "tst_WortschatzMerge.moc"
