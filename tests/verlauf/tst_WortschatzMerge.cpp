#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "TestWolke.h"
#include "VereintHinweis.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/StarterWortschatz.h"
#include "verlauf/WortschatzSync.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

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

    QTemporaryDir m_ordner;

    QString standDatei() const { return m_ordner.filePath(u"wortschatz-abgleich.json"_s); }

    std::unique_ptr<WortschatzSync> neuerSync()
    {
        return std::make_unique<WortschatzSync>(s(), m_uhr, std::make_unique<TestWolke>(), standDatei());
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
        QFile::remove(standDatei());
    }

    // Without a base (a new device, another folder, a stand lost) the two sides are joined, whatever
    // the change times say: a clock a day ahead, a record from 2099 or no times at all drop nothing.
    void ohneStandWirdVereint_data()
    {
        QTest::addColumn<QVariant>("lokalZeit");
        QTest::addColumn<QVariant>("serverZeit");

        const QVariant fehlt;
        QTest::addRow("Server neuer") << QVariant(t1) << QVariant(t2);
        QTest::addRow("lokal neuer") << QVariant(t2) << QVariant(t1);
        QTest::addRow("Server ohne Zeiten") << QVariant(t1) << fehlt;
        QTest::addRow("beide ohne Zeiten") << fehlt << fehlt;
        QTest::addRow("Datensatz aus der Zukunft")
            << QVariant(m_uhr.jetzt().addSecs(-3)) << QVariant(QDateTime(QDate(2099, 1, 1), QTime(0, 0), Qt::UTC));
        QTest::addRow("lokal einen Tag voraus") << QVariant(m_uhr.jetzt().addDays(1)) << QVariant(t2);
    }

    void ohneStandWirdVereint()
    {
        QFETCH(QVariant, lokalZeit);
        QFETCH(QVariant, serverZeit);
        const auto zeit = [](const QVariant& v) {
            return v.isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
        };
        lokal(zeit(lokalZeit), zeit(lokalZeit));
        auto sync = neuerSync();
        WortschatzDatensatz d = datensatz(zeit(serverZeit), zeit(serverZeit));
        const WortschatzDatensatz vorher = d;

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);

        const QList<Ersetzungsregel> beide = ::serverRegeln + lokaleRegeln;
        QCOMPARE(Ersetzungsregel::laden(s()), beide);
        QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(beide)));
        QCOMPARE(s().string(Einstellung::customVocabulary.name()),
                 std::optional<QString>(u"Kubernetes\nClaude\nDocker"_s));
        QCOMPARE(d.vokabularText, std::optional<QString>(u"Kubernetes\nClaude\nDocker"_s));
        QVERIFY(e.pushen);
        QCOMPARE(e.gepushtesErsetzungenJSON, d.ersetzungenJSON);
        QCOMPARE(e.gepushtesVokabular, d.vokabularText);
        QCOMPARE(e.fehler, std::nullopt);
        // The user hears how many entries came each way: one another device removed may be among them.
        QCOMPARE(e.vereintHier, 2);
        QCOMPARE(e.vereintDort, 3);
        QCOMPARE(e.hinweis, std::optional(vereintHinweis(2, 3)));
        QVERIFY(LogLeser::meldungen().contains(
            u"Wortschatz: ohne gemeinsamen Stand vereint — 2 nur von hier, 3 nur vom Server"_s));
        // Dated after what it joins, and never ahead of the server's clock.
        QVERIFY(*d.vokabularGeaendertAm <= m_uhr.jetzt());
        if (vorher.vokabularGeaendertAm && *vorher.vokabularGeaendertAm <= m_uhr.jetzt())
            QVERIFY(*d.vokabularGeaendertAm > *vorher.vokabularGeaendertAm);
        // Each rule goes up with the time it came in.
        QCOMPARE(d.ersetzungenZeiten.size(), 2);
        // The record as read is the base at once: should the save fail, what came from it is no
        // addition of this device's at the next run.
        QCOMPARE(sync->basis(Teil::ersetzungen), vorher.ersetzungenJSON);
        QCOMPARE(sync->basis(Teil::vokabular), vorher.vokabularText);
        // The merge never names the device; the driver does before it saves.
        QCOMPARE(d.geraet, vorher.geraet);
        QCOMPARE(d.etag, vorher.etag);
    }

    // With a base, what each side did since: added on either side stays, removed on either side
    // goes; a rule both sides changed goes by the newer change, and the user is told which one was
    // replaced; the log counts it without naming it.
    void mitStandNachEintraegen_data()
    {
        QTest::addColumn<QStringList>("hier");     // the vocabulary here, the base being "A, B, C"
        QTest::addColumn<QStringList>("dort");     // ... in the record
        QTest::addColumn<QStringList>("ergebnis"); // ... after the merge, on both sides
        QTest::addColumn<QString>("regelHier");    // the zu of the rule "kuber netis" here; empty: removed
        QTest::addColumn<QString>("regelDort");    // ... in the record
        QTest::addColumn<int>("dortMinuten");      // when the record's change was made, after the one here
        QTest::addColumn<QString>("regelDanach");  // ... after the merge; empty: gone
        QTest::addColumn<bool>("erzaehlt");

        const QStringList basis{u"A"_s, u"B"_s, u"C"_s};
        QTest::addRow("beide fügen hinzu")
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"Hier"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s, u"Dort"_s}
            << QStringList{u"A"_s, u"B"_s, u"C"_s, u"Dort"_s, u"Hier"_s} << u"Kubernetes"_s << u"Kubernetes"_s << 1
            << u"Kubernetes"_s << false;
        QTest::addRow("hier entfernt, dort hinzugefügt")
            << QStringList{u"A"_s, u"C"_s} << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}
            << QStringList{u"A"_s, u"C"_s, u"D"_s} << u"Kubernetes"_s << u"Kubernetes"_s << 1 << u"Kubernetes"_s
            << false;
        QTest::addRow("beide entfernen Verschiedenes")
            << QStringList{u"B"_s, u"C"_s, u"X"_s} << QStringList{u"A"_s, u"C"_s} << QStringList{u"C"_s, u"X"_s}
            << u"Kubernetes"_s << u"Kubernetes"_s << 1 << u"Kubernetes"_s << false;
        QTest::addRow("Regel beidseits geändert, hier neuer")
            << basis + QStringList{u"Hier"_s} << basis << basis + QStringList{u"Hier"_s} << u"K8s hier"_s
            << u"K8s dort"_s << -10 << u"K8s hier"_s << true;
        QTest::addRow("Regel beidseits geändert, dort neuer")
            << basis + QStringList{u"Hier"_s} << basis << basis + QStringList{u"Hier"_s} << u"K8s hier"_s
            << u"K8s dort"_s << 10 << u"K8s dort"_s << true;
        QTest::addRow("Regel hier entfernt, dort geändert: die Änderung bleibt")
            << basis + QStringList{u"Hier"_s} << basis << basis + QStringList{u"Hier"_s} << QString() << u"K8s dort"_s
            << 1 << u"K8s dort"_s << false;
        QTest::addRow("Regel hier geändert, dort entfernt: die Änderung bleibt")
            << basis << basis + QStringList{u"Dort"_s} << basis + QStringList{u"Dort"_s} << u"K8s hier"_s << QString()
            << 1 << u"K8s hier"_s << false;
    }

    void mitStandNachEintraegen()
    {
        QFETCH(QStringList, hier);
        QFETCH(QStringList, dort);
        QFETCH(QStringList, ergebnis);
        QFETCH(QString, regelHier);
        QFETCH(QString, regelDort);
        QFETCH(int, dortMinuten);
        QFETCH(QString, regelDanach);
        QFETCH(bool, erzaehlt);
        const Ersetzungsregel at{u"at-Zeichen"_s, u"@"_s, std::nullopt};
        const auto regeln = [&at](const QString& zu) {
            QList<Ersetzungsregel> r{at};
            if (!zu.isEmpty())
                r.append({u"kuber netis"_s, zu, std::nullopt});
            return r;
        };
        // Both sides matched: "A, B, C" and the two rules.
        s().set(Einstellung::customVocabulary.name(), u"A, B, C"_s);
        Ersetzungsregel::speichern(regeln(u"Kubernetes"_s), s());
        auto sync = neuerSync();
        sync->lokaleAenderung(Teil::ersetzungen);
        WortschatzDatensatz gleich;
        gleich.ersetzungenJSON = sync->ersetzungenJsonText();
        gleich.vokabularText = u"A, B, C"_s;
        QCOMPARE(sync->mergen(gleich), WortschatzSync::MergeErgebnis{});
        QCOMPARE(sync->basis(Teil::vokabular), std::optional<QString>(u"A, B, C"_s));

        // Then each side does its part, the record's rule `dortMinuten` after the one here.
        m_uhr.vorspulen(std::chrono::minutes(5));
        s().set(Einstellung::customVocabulary.name(), hier.join(u", "_s));
        sync->lokaleAenderung(Teil::vokabular);
        Ersetzungsregel::speichern(regeln(regelHier), s());
        sync->lokaleAenderung(Teil::ersetzungen);
        const QDateTime dortZeit = m_uhr.jetzt().addSecs(60 * dortMinuten);
        m_uhr.vorspulen(std::chrono::minutes(30));
        WortschatzDatensatz d = gleich;
        d.vokabularText = dort.join(u", "_s);
        d.vokabularGeaendertAm = dortZeit;
        d.ersetzungenJSON = regelnText(regeln(regelDort));
        d.ersetzungenGeaendertAm = dortZeit;
        for (const Ersetzungsregel& r : regeln(regelDort))
            d.ersetzungenZeiten.insert(WortschatzDatensatz::regelKennung(r), dortZeit);

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);

        QCOMPARE(
            Einstellungen::wortschatzBegriffe(s().string(Einstellung::customVocabulary.name()).value_or(QString())),
            ergebnis);
        QCOMPARE(Einstellungen::wortschatzBegriffe(d.vokabularText.value_or(QString())), ergebnis);
        QCOMPARE(Ersetzungsregel::laden(s()), regeln(regelDanach));
        QCOMPARE(Ersetzungsregel::dekodieren(d.ersetzungenJSON.value_or(QString()).toUtf8()).regeln,
                 regeln(regelDanach));
        QCOMPARE(e.fehler, std::nullopt);
        QCOMPARE(e.hinweis.has_value(), erzaehlt);
        if (!erzaehlt)
            return;
        const QString ersetzt = regelDanach == regelHier ? regelDort : regelHier;
        QCOMPARE(*e.hinweis, u"Ersetzung auf zwei Geräten geändert — die neuere Änderung gilt, „kuber netis“ → „%1“ "
                             u"ist ersetzt"_s.arg(ersetzt));
        QVERIFY(LogLeser::meldungen().contains(
            u"Wortschatz: 1 Ersetzung(en) auf zwei Geräten geändert — die neuere Änderung gilt, die ältere ist ersetzt"_s));
        for (const QString& zeile : LogLeser::meldungen())
            QVERIFY2(!zeile.contains(u"kuber"_s) && !zeile.contains(u"K8s"_s), qPrintable(zeile));
    }

    // Two versions of a rule that differ only in a spoken variant: the one that went is told with
    // its variants, so that the user can tell it from the one that stays.
    void ersetzteVarianteWirdGenannt()
    {
        const Ersetzungsregel basis{u"kuber netis"_s, u"Kubernetes"_s, std::nullopt};
        Ersetzungsregel::speichern({basis}, s());
        s().set(Einstellung::customVocabulary.name(), u"Kubernetes"_s);
        auto sync = neuerSync();
        sync->lokaleAenderung(Teil::ersetzungen);
        WortschatzDatensatz gleich;
        gleich.ersetzungenJSON = sync->ersetzungenJsonText();
        gleich.vokabularText = u"Kubernetes"_s;
        QCOMPARE(sync->mergen(gleich), WortschatzSync::MergeErgebnis{});

        m_uhr.vorspulen(std::chrono::minutes(5));
        const Ersetzungsregel hier{u"kuber netis"_s, u"Kubernetes"_s, QStringList{u"kuber nettes"_s}};
        Ersetzungsregel::speichern({hier}, s());
        sync->lokaleAenderung(Teil::ersetzungen);
        const Ersetzungsregel dort{u"kuber netis"_s, u"Kubernetes"_s, QStringList{u"cuber netes"_s}};
        WortschatzDatensatz d = gleich;
        d.ersetzungenJSON = regelnText({dort});
        d.ersetzungenGeaendertAm = m_uhr.jetzt().addSecs(60);
        d.ersetzungenZeiten.insert(WortschatzDatensatz::regelKennung(dort), m_uhr.jetzt().addSecs(60));
        m_uhr.vorspulen(std::chrono::minutes(2));

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        QCOMPARE(Ersetzungsregel::laden(s()), QList<Ersetzungsregel>{dort});
        QCOMPARE(e.hinweis, std::optional<QString>(u"Ersetzung auf zwei Geräten geändert — die neuere Änderung gilt, "
                                                   u"„kuber netis, kuber nettes“ → „Kubernetes“ ist ersetzt"_s));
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

        const WortschatzDatensatz vorher = d;
        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        // Local rules and their time stay; the record's rules stay; the vocabulary goes on.
        QCOMPARE(Ersetzungsregel::laden(s()), lokaleRegeln);
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), t1);
        QCOMPARE(d.ersetzungenGeaendertAm, std::optional<QDateTime>(t2));
        QCOMPARE(d.ersetzungenJSON, vorher.ersetzungenJSON);
        QCOMPARE(e.gepushtesErsetzungenJSON, std::nullopt);
        QCOMPARE(s().string(Einstellung::customVocabulary.name()),
                 std::optional<QString>(u"Kubernetes\nClaude\nDocker"_s));
        QCOMPARE(e.fehler, std::optional<QString>(meldung));
        QVERIFY(LogLeser::meldungen().contains(u"Wortschatz: Server-Ersetzungen nicht dekodierbar — übersprungen"_s) ||
                LogLeser::meldungen().contains(u"Wortschatz: Server-Ersetzungen über 512000 Bytes — übersprungen"_s));
    }

    // A record without rules (made where they were too large) holds nothing to merge: this
    // device's rules go up.
    void regelnFehlenImDatensatz()
    {
        lokal(t1, t1);
        auto sync = neuerSync();
        WortschatzDatensatz d = datensatz(t2, t2);
        d.ersetzungenJSON.reset();
        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        QCOMPARE(e.fehler, std::nullopt);
        QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(lokaleRegeln)));
        QCOMPARE(Ersetzungsregel::laden(s()), lokaleRegeln);
        QVERIFY(*d.ersetzungenGeaendertAm > t2);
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
        // Matched with the record, then both parts changed here.
        lokal(t1, t1);
        auto sync = neuerSync();
        WortschatzDatensatz d = datensatz(t1, t1);
        d.ersetzungenJSON = regelnText(lokaleRegeln);
        d.vokabularText = u"Docker"_s;
        QCOMPARE(sync->mergen(d), WortschatzSync::MergeErgebnis{});
        s().set(Ersetzungsregel::schluessel, text.toUtf8());
        s().set(Einstellung::customVocabulary.name(), u"Docker, Claude"_s);

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        // The vocabulary is pushed either way.
        QVERIFY(e.pushen);
        QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker, Claude"_s));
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
        QCOMPARE(neu.vokabularText, std::optional<QString>(u"Docker, Claude"_s));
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

        // Reset (after seeding): both times go back to 1970.
        sync->zeitstempelZuruecksetzen();
        QCOMPARE(sync->lokalerZeitstempel(Teil::ersetzungen), QDateTime::fromSecsSinceEpoch(1, Qt::UTC));
        QCOMPARE(s().date(WortschatzSync::tsSchluesselVokabular),
                 std::optional<QDateTime>(QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC)));
    }

    // What the starter vocabulary seeds is no change of the user's: the record decides whether it
    // stays (a seed the user deleted on another device stays deleted), while the user's own rule and
    // term, not synced yet, go up. With a base and without.
    void saatEntscheidetDerDatensatz_data()
    {
        QTest::addColumn<bool>("mitStand");
        QTest::addRow("ohne Stand") << false;
        QTest::addRow("mit Stand") << true;
    }

    void saatEntscheidetDerDatensatz()
    {
        QFETCH(bool, mitStand);
        const QList<Ersetzungsregel>& saat = StarterWortschatz::saaten().first().regeln;
        QVERIFY(saat.size() >= 2);
        const Ersetzungsregel eigene{u"kuber netis"_s, u"Kubernetes"_s, std::nullopt};
        auto sync = neuerSync();
        WortschatzDatensatz d;
        d.ersetzungenJSON = regelnText({eigene});
        d.vokabularText = u"Docker"_s;
        if (mitStand) {
            Ersetzungsregel::speichern({eigene}, s());
            s().set(Einstellung::customVocabulary.name(), u"Docker"_s);
            QCOMPARE(sync->mergen(d), WortschatzSync::MergeErgebnis{});
        }
        // The record lost the first seed (deleted elsewhere) and has the second.
        d.ersetzungenJSON = regelnText({eigene, saat[1]});
        // Here: the user's rule and term, then the seeds.
        const Ersetzungsregel neueEigene{u"tilde zeichen"_s, u"~"_s, std::nullopt};
        Ersetzungsregel::speichern(QList<Ersetzungsregel>{eigene, neueEigene} + saat, s());
        s().set(Einstellung::customVocabulary.name(), u"Docker, Claude"_s);
        sync->zeitstempelZuruecksetzen();

        const WortschatzSync::MergeErgebnis e = sync->mergen(d);
        const QList<Ersetzungsregel> erwartet{eigene, saat[1], neueEigene};
        QCOMPARE(Ersetzungsregel::laden(s()), erwartet);
        QCOMPARE(d.ersetzungenJSON, std::optional<QString>(regelnText(erwartet)));
        QCOMPARE(d.vokabularText, std::optional<QString>(u"Docker, Claude"_s));
        // Without a base the user's own rule and term are told as joined; the seeds are not.
        QCOMPARE(e.vereintHier, mitStand ? 0 : 2);
        QCOMPARE(e.vereintDort, 0);
        QCOMPARE(e.hinweis.has_value(), !mitStand);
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

        // The times of single rules are one more field: the five that versions before read keep their
        // names and types, and a reader that does not know the new one keeps it as it is.
        WortschatzDatensatz mitZeiten = *d;
        const Ersetzungsregel regel{u"a"_s, u"b"_s, std::nullopt};
        mitZeiten.ersetzungenJSON = regelnText({regel});
        mitZeiten.ersetzungenGeaendertAm = t1;
        mitZeiten.ersetzungenZeiten.insert(WortschatzDatensatz::regelKennung(regel), t2);
        const QJsonObject neu = QJsonDocument::fromJson(mitZeiten.kodieren()).object();
        QVERIFY(neu.value(u"ersetzungenJSON"_s).isString());
        QCOMPARE(neu.value(u"ersetzungenGeaendertAm"_s).toString(), u"2026-03-01T10:00:00.000Z"_s);
        QVERIFY(neu.value(u"vokabularText"_s).isString());
        QVERIFY(neu.value(u"vokabularGeaendertAm"_s).isString());
        QVERIFY(neu.value(u"geraet"_s).isString());
        QCOMPARE(
            neu.value(u"ersetzungenZeiten"_s).toObject().value(WortschatzDatensatz::regelKennung(regel)).toString(),
            u"2026-03-02T10:00:00.250Z"_s);
        QCOMPARE(WortschatzDatensatz::dekodieren(mitZeiten.kodieren()), mitZeiten);
        QJsonObject falsch = neu;
        falsch.insert(u"ersetzungenZeiten"_s, 3);
        const std::optional<WortschatzDatensatz> trotzdem =
            WortschatzDatensatz::dekodieren(QJsonDocument(falsch).toJson());
        QVERIFY(trotzdem && trotzdem->ersetzungenZeiten.isEmpty());
        QCOMPARE(trotzdem->ersetzungenJSON, mitZeiten.ersetzungenJSON);

        QCOMPARE(WortschatzDatensatz::dekodieren("<html><body>Anmelden</body></html>"), std::nullopt);
        QCOMPARE(WortschatzDatensatz::dekodieren("[1, 2]"), std::nullopt);
    }
};

WORTFANG_TEST_MAIN(TestWortschatzMerge)
#include "tst_WortschatzMerge.moc"
