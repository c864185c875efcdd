#include "KleinesDateisystem.h"
#include "LogLeser.h"
#include "OhneDateiSonderrechte.h"
#include "SpeicherwarnungLeser.h"
#include "TestMain.h"

#include "verlauf/MacVerlaufStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>

namespace {

MacVerlaufEintrag eintrag(const QString& roh, std::optional<QString> poliert = std::nullopt,
                          std::optional<QString> sprache = QStringLiteral("de-DE"))
{
    return MacVerlaufEintrag{QUuid::createUuid(),
                             QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250), Qt::UTC),
                             roh,
                             poliert,
                             QStringLiteral("Apple"),
                             QStringLiteral("message"),
                             sprache};
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void schreiben(const QString& pfad, const QByteArray& daten)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(daten);
}

} // namespace

class TestMacVerlaufStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    QString datei() const { return m_ordner.filePath(QStringLiteral("verlauf.json")); }

private Q_SLOTS:
    void init()
    {
        QDir(m_ordner.path()).removeRecursively();
        QDir().mkpath(m_ordner.path());
        LogLeser::leeren();
        Speicherwarnung::shared().vergessen();
    }

    // First: without root a user namespace is only granted while the process has one thread.
    void vollePlatteBehaeltDieDatei()
    {
        KleinesDateisystem platte;
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString pfad = platte.pfad() + QStringLiteral("/verlauf.json");
        // The store's writer thread starts after the mount, so it writes into the small file system.
        MacVerlaufStore store(pfad);
        store.setEintraege({eintrag(QStringLiteral("zwei")), eintrag(QStringLiteral("eins"))});
        store.sichern();
        store.abwarten();
        const QByteArray vorher = lesen(pfad);
        QCOMPARE(MacVerlaufEintrag::dekodieren(vorher)->size(), 2);
        QVERIFY(platte.fuellen());

        for (const char* roh : {"drei", "vier"}) {
            store.setEintraege(QList<MacVerlaufEintrag>{eintrag(QString::fromLatin1(roh))} + store.eintraege());
            store.sichern();
        }
        store.abwarten();
        QCOMPARE(lesen(pfad), vorher);
        QCOMPARE(store.eintraege().size(), 4);
        const QString zeile = QStringLiteral("MacVerlaufStore: Schreiben fehlgeschlagen — verlauf.json nicht "
                                             "geschrieben: ") +
                              qt_error_string(ENOSPC);
        QCOMPARE(LogLeser::meldungen().filter(zeile), QStringList(2, zeile));
        QCOMPARE(Speicherwarnung::shared().gemeldet().size(), 1);
        // The user reads the cause in German; the system's own words are in the log line above.
        QCOMPARE(speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert),
                 std::optional(QStringLiteral("Verlauf nicht gespeichert: Speicherplatz voll — die gespeicherten "
                                              "Einträge bleiben, wie sie waren.")));
        QCOMPARE(QDir(platte.pfad()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("fueller"), QStringLiteral("verlauf.json")}));

        // With room again the next save holds all of them.
        platte.freigeben();
        store.sichern();
        store.abwarten();
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(pfad)), std::optional(store.eintraege()));
    }

    void unlesbarerEintragAufVollerPlatte()
    {
        // No room for a side file: the whole file is moved aside (a rename needs none), the good
        // entries stay in the history.
        KleinesDateisystem platte;
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString pfad = platte.pfad() + QStringLiteral("/verlauf.json");
        const MacVerlaufEintrag gut = eintrag(QStringLiteral("gut"));
        const QByteArray inhalt =
            "[" + QJsonDocument(gut.alsJson()).toJson(QJsonDocument::Compact) + ",{\"id\":\"kaputt\"}]";
        schreiben(pfad, inhalt);
        QVERIFY(platte.fuellen());
        MacVerlaufStore store(pfad);
        store.abwarten();
        QCOMPARE(store.eintraege(), QList<MacVerlaufEintrag>{gut});
        QVERIFY(store.beiseite());
        QCOMPARE(lesen(*store.beiseite()), inhalt);
        QVERIFY(!QFile::exists(pfad));
        QVERIFY(speicherwarnung(Speicherwarnung::Art::verlaufBeiseite));
        QVERIFY(speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert));
    }

    void datumAbNullpunkt2001()
    {
        const QByteArray json = "[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":0,\"roh\":\"a\","
                                "\"motorLabel\":\"Apple\",\"modus\":\"raw\"}]";
        const auto gelesen = MacVerlaufEintrag::dekodieren(json);
        QVERIFY(gelesen);
        QCOMPARE(gelesen->first().datum, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(gelesen->first().id, QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")));
        QCOMPARE(gelesen->first().poliert, std::nullopt);
        QCOMPARE(gelesen->first().sprache, std::nullopt);
    }

    void kodierung()
    {
        const MacVerlaufEintrag mit = eintrag(QStringLiteral("roh"), QStringLiteral("Poliert."));
        const MacVerlaufEintrag bearbeitung{
            QUuid::createUuid(),     QDateTime::currentDateTimeUtc(),      QStringLiteral("x"), QStringLiteral("x"),
            QStringLiteral("Apple"), MacVerlaufEintrag::bearbeitenModus(), std::nullopt};
        const QByteArray json = MacVerlaufEintrag::kodieren({mit, eintrag(QStringLiteral("ohne")), bearbeitung});
        const QJsonArray liste = QJsonDocument::fromJson(json).array();
        QCOMPARE(liste.size(), 3);
        const QJsonObject erstes = liste[0].toObject();
        QCOMPARE(erstes.value(QStringLiteral("id")).toString(), mit.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(erstes.value(QStringLiteral("datum")).toDouble(),
                 double(MacVerlaufEintrag::nullpunkt().msecsTo(mit.datum)) / 1000.0);
        QVERIFY(!liste[1].toObject().contains(QStringLiteral("poliert")));
        QVERIFY(liste[2].toObject().contains(QStringLiteral("poliert")));
        QVERIFY(!liste[2].toObject().contains(QStringLiteral("sprache")));
        QVERIFY(!json.contains('\n'));
        const auto zurueck = MacVerlaufEintrag::dekodieren(json);
        QVERIFY(zurueck);
        QCOMPARE(zurueck->at(0), mit);
        QCOMPARE(zurueck->at(2), bearbeitung);
    }

    // What the delivered text came from: written under "politur" only when known, beside the keys
    // every reader knows (so older versions, which skip unknown keys, still read the file); read
    // back as written, and a kind this version does not know reads as unknown, not as a broken file.
    void politurArt_data()
    {
        QTest::addColumn<QByteArray>("feld");
        QTest::addColumn<std::optional<MacVerlaufEintrag::Politur>>("politur");
        using P = MacVerlaufEintrag::Politur;
        QTest::addRow("KI") << QByteArray(",\"politur\":\"ki\"") << std::optional<P>(P::ki);
        QTest::addRow("Regeln") << QByteArray(",\"politur\":\"regeln\"") << std::optional<P>(P::regeln);
        QTest::addRow("Roh") << QByteArray(",\"politur\":\"roh\"") << std::optional<P>(P::roh);
        QTest::addRow("aus älterer Fassung") << QByteArray() << std::optional<P>();
        QTest::addRow("null") << QByteArray(",\"politur\":null") << std::optional<P>();
        QTest::addRow("aus neuerer Fassung") << QByteArray(",\"politur\":\"zauber\"") << std::optional<P>();
    }
    void politurArt()
    {
        QFETCH(QByteArray, feld);
        QFETCH(std::optional<MacVerlaufEintrag::Politur>, politur);
        const QByteArray json = "[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":1,\"roh\":\"a\","
                                "\"poliert\":\"A.\",\"motorLabel\":\"Apple\",\"modus\":\"message\"" +
                                feld + "}]";
        const auto gelesen = MacVerlaufEintrag::dekodieren(json);
        QVERIFY(gelesen);
        QCOMPARE(gelesen->first().politur, politur);
        QCOMPARE(gelesen->first().poliert, std::optional<QString>(QStringLiteral("A.")));

        const QJsonObject geschrieben =
            QJsonDocument::fromJson(MacVerlaufEintrag::kodieren(*gelesen)).array().first().toObject();
        QCOMPARE(geschrieben.contains(QStringLiteral("politur")), politur.has_value());
        if (politur)
            QCOMPARE(geschrieben.value(QStringLiteral("politur")).toString(),
                     MacVerlaufEintrag::politurKennung(*politur));
        for (const char* schluessel : {"id", "datum", "roh", "poliert", "motorLabel", "modus"})
            QVERIFY2(geschrieben.contains(QLatin1String(schluessel)), schluessel);
        QCOMPARE(MacVerlaufEintrag::dekodieren(MacVerlaufEintrag::kodieren(*gelesen)), gelesen);
    }

    void neuesteZuerstInDateiUndStore()
    {
        // The history is newest first: in the file as in the store, after saving and after loading.
        MacVerlaufEintrag alt = eintrag(QStringLiteral("alt"));
        MacVerlaufEintrag mitte = eintrag(QStringLiteral("mitte"));
        MacVerlaufEintrag neu = eintrag(QStringLiteral("neu"));
        mitte.datum = alt.datum.addSecs(60);
        neu.datum = alt.datum.addSecs(120);
        {
            MacVerlaufStore store(datei());
            store.setEintraege({neu, mitte, alt});
            store.sichern();
            store.abwarten();
        }
        const QJsonArray liste = QJsonDocument::fromJson(lesen(datei())).array();
        QCOMPARE(liste.size(), 3);
        QCOMPARE(liste[0].toObject().value(QStringLiteral("roh")).toString(), QStringLiteral("neu"));
        QCOMPARE(liste[2].toObject().value(QStringLiteral("roh")).toString(), QStringLiteral("alt"));
        MacVerlaufStore geladen(datei());
        geladen.abwarten();
        QCOMPARE(geladen.eintraege(), (QList<MacVerlaufEintrag>{neu, mitte, alt}));
    }

    void sichernUndLaden()
    {
        QList<MacVerlaufEintrag> liste;
        for (int i = 0; i < 600; ++i)
            liste.append(eintrag(QString::number(i)));
        {
            MacVerlaufStore store(datei());
            QVERIFY(store.eintraege().isEmpty());
            // Saves run in order; the last one queued is what the file ends with.
            for (int n = 1; n <= 20; ++n) {
                store.setEintraege(liste.mid(0, n));
                store.sichern();
            }
            store.setEintraege(liste);
            store.sichern();
        } // the store's end waits for its writer
        MacVerlaufStore neu(datei());
        neu.abwarten();
        // A longer file is loaded whole; only an insertion cuts it.
        QCOMPARE(neu.eintraege().size(), 600);
        QCOMPARE(neu.eintraege(), liste);
    }

    void unbekannteSchluesselWerdenNichtZurueckgeschrieben()
    {
        schreiben(
            datei(),
            "[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":1.5,\"roh\":\"a\",\"motorLabel\":\"Apple\","
            "\"modus\":\"raw\",\"extra\":true,\"poliert\":null}]");
        MacVerlaufStore store(datei());
        store.abwarten();
        QCOMPARE(store.eintraege().size(), 1);
        store.sichern();
        store.abwarten();
        QVERIFY(!lesen(datei()).contains("extra"));
    }

    void aktualisieren()
    {
        MacVerlaufStore store(datei());
        const MacVerlaufEintrag e = eintrag(QStringLiteral("roh"));
        store.setEintraege({e});
        store.aktualisieren(QUuid::createUuid(), QStringLiteral("neu"), QStringLiteral("note"));
        store.abwarten();
        QVERIFY(!QFile::exists(datei()));
        store.aktualisieren(e.id, QStringLiteral("neu"), QStringLiteral("note"));
        store.abwarten();
        MacVerlaufEintrag erwartet = e;
        erwartet.poliert = QStringLiteral("neu");
        erwartet.modus = QStringLiteral("note");
        // Only a language model's text is stored by a re-polish.
        erwartet.politur = MacVerlaufEintrag::Politur::ki;
        QCOMPARE(store.eintraege().first(), erwartet);
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei()))->first(), erwartet);
    }

    // Entries that do not read are kept aside, the others stay in the history.
    void unlesbareEintraegeBleibenErhalten_data()
    {
        QTest::addColumn<QByteArrayList>("schlecht");
        QTest::addRow("ohne motorLabel") << QByteArrayList{
            "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":1,\"roh\":\"a\",\"modus\":\"raw\"}"};
        QTest::addRow("datum als Text") << QByteArrayList{
            "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":\"gestern\",\"roh\":\"a\","
            "\"motorLabel\":\"Apple\",\"modus\":\"raw\"}"};
        QTest::addRow("keine UUID") << QByteArrayList{
            "{\"id\":\"7\",\"datum\":1,\"roh\":\"a\",\"motorLabel\":\"Apple\",\"modus\":\"raw\"}"};
        QTest::addRow("politur als Zahl") << QByteArrayList{
            "{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":1,\"roh\":\"a\",\"motorLabel\":\"Apple\","
            "\"modus\":\"raw\",\"politur\":2}"};
        QTest::addRow("kein Objekt, zweimal") << QByteArrayList{"17", "[\"roh\"]"};
    }

    void unlesbareEintraegeBleibenErhalten()
    {
        QFETCH(QByteArrayList, schlecht);
        // Good and bad entries interleaved, newest first.
        const QList<MacVerlaufEintrag> gut{eintrag(QStringLiteral("neu")), eintrag(QStringLiteral("mitte")),
                                           eintrag(QStringLiteral("alt"))};
        QByteArrayList elemente;
        for (qsizetype i = 0; i < gut.size(); ++i) {
            elemente.append(QJsonDocument(gut[i].alsJson()).toJson(QJsonDocument::Compact));
            if (i < schlecht.size())
                elemente.append(schlecht[i]);
        }
        schreiben(datei(), '[' + elemente.join(',') + ']');

        MacVerlaufStore store(datei());
        store.abwarten();
        QCOMPARE(store.eintraege(), gut);
        QVERIFY(store.beiseite());
        QVERIFY(QFileInfo(*store.beiseite()).fileName().startsWith(QStringLiteral("verlauf.json.unlesbar-")));
        QJsonArray erwartet;
        for (const QByteArray& e : schlecht)
            erwartet.append(QJsonDocument::fromJson("[" + e + "]").array().first());
        QCOMPARE(QJsonDocument::fromJson(lesen(*store.beiseite())).array(), erwartet);
        // The file now holds the good ones only, so the next start finds nothing to set aside.
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei())), std::optional(gut));
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::verlaufBeiseite);
        QVERIFY(warnung);
        QVERIFY(warnung->startsWith(schlecht.size() == 1
                                        ? QStringLiteral("Ein Eintrag ")
                                        : QString::number(schlecht.size()) + QStringLiteral(" Einträge ")));
        QVERIFY(warnung->contains(QFileInfo(*store.beiseite()).fileName()));
        MacVerlaufStore wieder(datei());
        wieder.abwarten();
        QCOMPARE(wieder.eintraege(), gut);
        QCOMPARE(QDir(m_ordner.path()).entryList({QStringLiteral("verlauf.json.unlesbar-*")}).size(), 1);
    }

    void unlesbareDateiBleibtErhalten_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addRow("kein Array") << QByteArray("{\"roh\":\"a\"}");
        QTest::addRow("abgeschnitten") << QByteArray("[{\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"da");
    }

    // What is no array of entries at all is set aside whole; the next save must not replace it.
    void unlesbareDateiBleibtErhalten()
    {
        QFETCH(QByteArray, inhalt);
        schreiben(datei(), inhalt);
        MacVerlaufStore store(datei());
        store.abwarten();
        QVERIFY(store.eintraege().isEmpty());
        QVERIFY(store.beiseite());
        QCOMPARE(lesen(*store.beiseite()), inhalt);
        QVERIFY(QFileInfo(*store.beiseite()).fileName().startsWith(QStringLiteral("verlauf.json.unlesbar-")));
        bool geloggt = false;
        for (const QString& m : LogLeser::meldungen())
            geloggt |= m.startsWith(QStringLiteral("MacVerlaufStore: verlauf.json unlesbar ("));
        QVERIFY(geloggt);
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::verlaufBeiseite);
        QVERIFY(warnung && warnung->contains(QFileInfo(*store.beiseite()).fileName()));
        store.setEintraege({eintrag(QStringLiteral("neu"))});
        store.sichern();
        store.abwarten();
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei()))->size(), 1);
        QCOMPARE(lesen(*store.beiseite()), inhalt);
    }

    // One damaged entry costs that entry: the others are read and kept, the damaged one goes aside
    // byte for byte as it stood, and the user is told once. Damage that confuses where entries end
    // costs no more than the entries it touches.
    void beschaedigterEintrag_data()
    {
        QTest::addColumn<QByteArray>("kaputt"); // the damaged entry, placed second of four
        const QByteArray id = "\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"datum\":1,";
        QTest::addRow("ungültiges Byte im Text") << QByteArray("{" + id +
                                                               "\"roh\":\"Gr\xFC\xDF"
                                                               "e\",\"motorLabel\":\"Apple\",\"modus\":\"raw\"}");
        QTest::addRow("Anführungszeichen fehlt")
            << QByteArray("{" + id + "\"roh\":\"a, b},{c,\"motorLabel\":\"Apple\",\"modus\":\"raw\"}");
        QTest::addRow("schließende Klammer fehlt")
            << QByteArray("{" + id + "\"roh\":\"a\",\"motorLabel\":\"Apple\",\"modus\":\"raw\"");
    }

    void beschaedigterEintrag()
    {
        QFETCH(QByteArray, kaputt);
        const QList<MacVerlaufEintrag> gut{eintrag(QStringLiteral("neu")), eintrag(QStringLiteral("mitte")),
                                           eintrag(QStringLiteral("alt"))};
        const auto json = [](const MacVerlaufEintrag& e) {
            return QJsonDocument(e.alsJson()).toJson(QJsonDocument::Compact);
        };
        const QByteArray inhalt = '[' + json(gut[0]) + ',' + kaputt + ',' + json(gut[1]) + ',' + json(gut[2]) + ']';
        schreiben(datei(), inhalt);

        MacVerlaufStore store(datei());
        store.abwarten();
        QCOMPARE(store.eintraege(), gut);
        QVERIFY(store.beiseite());
        QVERIFY(QFileInfo(*store.beiseite()).fileName().startsWith(QStringLiteral("verlauf.json.unlesbar-")));
        // Nothing of the file is lost: the damaged bytes stand aside as they stood.
        QVERIFY(lesen(*store.beiseite()).contains(kaputt));
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei())), std::optional(gut));
        // Told once, not only in the log.
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::verlaufBeiseite);
        QVERIFY(warnung);
        QVERIFY(warnung->startsWith(QStringLiteral("Ein Eintrag des Verlaufs war unlesbar")));
        QCOMPARE(Speicherwarnung::shared().gemeldet().size(), 1);
        // The next start finds nothing to set aside.
        Speicherwarnung::shared().vergessen();
        MacVerlaufStore wieder(datei());
        wieder.abwarten();
        QCOMPARE(wieder.eintraege(), gut);
        QVERIFY(Speicherwarnung::shared().gemeldet().isEmpty());
    }

    // A long history is read beside the start, not before it: right after the store is made its
    // list is still empty, and what is added meanwhile comes first, with every entry of the file
    // after it, in the store and in the file.
    void langerVerlaufHaeltDenStartNicht()
    {
        QList<MacVerlaufEintrag> alt;
        for (int i = 0; i < 2000; ++i)
            alt.append(eintrag(QString::number(i)));
        schreiben(datei(), MacVerlaufEintrag::kodieren(alt));

        MacVerlaufStore store(datei());
        QVERIFY(store.eintraege().isEmpty());
        const MacVerlaufEintrag neu = eintrag(QStringLiteral("während des Lesens diktiert"));
        store.setEintraege(QList<MacVerlaufEintrag>{neu} + store.eintraege());
        store.sichern();
        QTRY_COMPARE(store.eintraege().size(), 2001);
        QCOMPARE(store.eintraege(), QList<MacVerlaufEintrag>{neu} + alt);
        store.abwarten();
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei())), std::optional(QList<MacVerlaufEintrag>{neu} + alt));
    }

    // The end comes before the event loop took the reading over: what was added meanwhile and the
    // file's entries are both written.
    void endeVorDerUebernahme()
    {
        const QList<MacVerlaufEintrag> alt{eintrag(QStringLiteral("alt"))};
        schreiben(datei(), MacVerlaufEintrag::kodieren(alt));
        const MacVerlaufEintrag neu = eintrag(QStringLiteral("neu"));
        {
            MacVerlaufStore store(datei());
            store.setEintraege({neu});
            store.sichern();
        }
        QCOMPARE(MacVerlaufEintrag::dekodieren(lesen(datei())), std::optional(QList<MacVerlaufEintrag>{neu} + alt));
    }

    // The application ends while a history of about 100 MB is still being read (the real quit, through
    // the event loop): the end does not wait for the reading, nor rewrites what it did not read.
    // What was dictated meanwhile goes in front of the file's entries, which stay byte for byte,
    // and the event loop turns all the while.
    void endeWaehrendDesLesensEinesLangenVerlaufs()
    {
        // Written by another hand (pretty-printed): a rewrite by this store would look otherwise.
        QByteArray alt = "[\n";
        const QByteArray text(100 * 1024, 'x');
        for (int i = 0; i < 1000; ++i) {
            if (i > 0)
                alt += ",\n";
            alt += "  {\"id\": \"" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
                   "\", \"datum\": " + QByteArray::number(i) + ", \"roh\": \"" + text +
                   "\", \"motorLabel\": \"Apple\", \"modus\": \"message\"}";
        }
        alt += "\n]\n";
        schreiben(datei(), alt);

        // Posted as the end begins, before the store's turn: handled only if the loop turns while
        // the store waits.
        QObject kontext;
        bool gedreht = false;
        connect(qApp, &QCoreApplication::aboutToQuit, &kontext, [&kontext, &gedreht] {
            QMetaObject::invokeMethod(
                &kontext, [&gedreht] { gedreht = true; }, Qt::QueuedConnection);
        });
        MacVerlaufStore store(datei());
        QVERIFY(store.laedt());
        const MacVerlaufEintrag neu = eintrag(QStringLiteral("beim Beenden diktiert"));
        store.setEintraege({neu});
        store.sichern();

        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();

        QVERIFY(gedreht);
        QCOMPARE(store.eintraege(), QList<MacVerlaufEintrag>{neu});
        const QByteArray vorne = MacVerlaufEintrag::kodieren({neu});
        QCOMPARE(lesen(datei()), vorne.chopped(1) + ',' + alt.sliced(1));
        MacVerlaufStore wieder(datei());
        wieder.abwarten();
        QCOMPARE(wieder.eintraege().size(), 1001);
        QCOMPARE(wieder.eintraege().first(), neu);
    }

    // Whatever stands at the side file's name (a symbolic link planted there, pointing nowhere or
    // at a file of the user's) is not written through nor replaced: the side file is made anew
    // under the next name.
    void beiseiteNieDurchEinenLink_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("ganzeDatei");
        const QByteArray gut = QJsonDocument(eintrag(QStringLiteral("gut")).alsJson()).toJson(QJsonDocument::Compact);
        QTest::addRow("ein unlesbarer Eintrag") << '[' + gut + ",{\"roh\":1}]" << false;
        QTest::addRow("unlesbare Datei") << QByteArray("kaputt") << true;
    }

    void beiseiteNieDurchEinenLink()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(bool, ganzeDatei);
        schreiben(datei(), inhalt);
        // Links at the names of this second and the next few, two of them at a file of the user's.
        const QString fremd = m_ordner.filePath(QStringLiteral("fremd.txt"));
        schreiben(fremd, "nicht überschreiben");
        const QDateTime jetzt = QDateTime::currentDateTime();
        QStringList links;
        for (int s = 0; s < 6; ++s) {
            const QString stempel = jetzt.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
            for (const QString& zusatz : {QString(), QStringLiteral("-2")}) {
                const QString link = datei() + QStringLiteral(".unlesbar-") + stempel + zusatz;
                const QString ziel = zusatz.isEmpty() ? m_ordner.filePath(QStringLiteral("nirgends-%1").arg(s)) : fremd;
                QVERIFY(QFile::link(ziel, link));
                links.append(link);
            }
        }

        MacVerlaufStore store(datei());
        store.abwarten();
        QVERIFY(store.beiseite());
        const QFileInfo seite(*store.beiseite());
        QVERIFY(!seite.isSymLink());
        QVERIFY(!links.contains(seite.filePath()));
        if (ganzeDatei)
            QCOMPARE(lesen(seite.filePath()), inhalt);
        else
            QCOMPARE(QJsonDocument::fromJson(lesen(seite.filePath())).array(),
                     QJsonDocument::fromJson("[{\"roh\":1}]").array());
        for (const QString& link : links)
            QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(lesen(fremd), QByteArray("nicht überschreiben"));
        QCOMPARE(QDir(m_ordner.path()).entryList({QStringLiteral("nirgends-*")}), QStringList());
    }

    void zweimalUnlesbarVerliertNichts()
    {
        schreiben(datei(), "kaputt 1");
        MacVerlaufStore erster(datei());
        erster.abwarten();
        schreiben(datei(), "kaputt 2");
        MacVerlaufStore zweiter(datei());
        zweiter.abwarten();
        QVERIFY(erster.beiseite() && zweiter.beiseite());
        QVERIFY(*erster.beiseite() != *zweiter.beiseite());
        QCOMPARE(lesen(*erster.beiseite()), QByteArray("kaputt 1"));
        QCOMPARE(lesen(*zweiter.beiseite()), QByteArray("kaputt 2"));
    }

    void schreibfehlerWirdGemeldet()
    {
        // The history's folder is a file: nothing can be written there.
        const QString blockiert = m_ordner.filePath(QStringLiteral("blockiert"));
        schreiben(blockiert, "datei");
        MacVerlaufStore store(blockiert + QStringLiteral("/verlauf.json"));
        store.setEintraege({eintrag(QStringLiteral("a"))});
        store.sichern();
        store.abwarten();
        bool geloggt = false;
        for (const QString& m : LogLeser::meldungen())
            geloggt |= m.startsWith(QStringLiteral("MacVerlaufStore: Schreiben fehlgeschlagen — verlauf.json nicht "
                                                   "geschrieben: "));
        QVERIFY(geloggt);
        QVERIFY(speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert));
        QCOMPARE(store.eintraege().size(), 1);
    }

    // What the user reads when the history cannot be saved: the cause in German for every kind of
    // failed write, each one made for real (the system's own words stay in the diagnose log). Last:
    // the row without the right to write gives up root's file overrides for the rest of the process.
    void schreibfehlerSagtDieUrsache_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("ursache");
        QTest::addRow("Platte voll") << "voll"
                                     << "Speicherplatz voll";
        QTest::addRow("schreibgeschützt") << "schreibgeschuetzt"
                                          << "der Speicherort ist schreibgeschützt";
        QTest::addRow("Ordner ist eine Datei") << "kein Ordner"
                                               << "Fehler beim Schreiben (Systemfehler 20)";
        QTest::addRow("ohne Schreibrecht") << "ohne Recht"
                                           << "keine Schreibberechtigung im Ordner";
    }
    void schreibfehlerSagtDieUrsache()
    {
        QFETCH(QString, fall);
        QFETCH(QString, ursache);
        KleinesDateisystem platte;
        QString ordner = m_ordner.filePath(QStringLiteral("ordner"));
        if (fall == QStringLiteral("voll") || fall == QStringLiteral("schreibgeschuetzt")) {
            if (!platte.bereit())
                QSKIP(qPrintable(platte.grund()));
            ordner = platte.pfad();
        } else if (fall == QStringLiteral("kein Ordner")) {
            schreiben(ordner, "datei");
        } else {
            QVERIFY(dateiSonderrechteAblegen());
            QVERIFY(QDir().mkpath(ordner));
            QVERIFY(QFile::setPermissions(ordner, QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto zurueck =
            qScopeGuard([&] { QFile::setPermissions(ordner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        // The writer thread starts with the store, after the mount and the rights.
        MacVerlaufStore store(ordner + QStringLiteral("/verlauf.json"));
        if (fall == QStringLiteral("voll"))
            QVERIFY(platte.fuellen());
        if (fall == QStringLiteral("schreibgeschuetzt"))
            QVERIFY(platte.schreibschuetzen());
        store.setEintraege({eintrag(QStringLiteral("a"))});
        store.sichern();
        store.abwarten();
        QCOMPARE(speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert),
                 std::optional(QStringLiteral("Verlauf nicht gespeichert: ") + ursache +
                               QStringLiteral(" — die gespeicherten Einträge bleiben, wie sie waren.")));
        QCOMPARE(store.eintraege().size(), 1);
    }
};

WORTFANG_TEST_MAIN(TestMacVerlaufStore)
#include "tst_MacVerlaufStore.moc"
