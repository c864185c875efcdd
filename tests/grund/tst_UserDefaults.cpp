/*
 * Checks a settings store kept in a JSON file by changing values through one store object and then
 * opening a second one on the same path, or reading the raw bytes, to see what reached the disk.
 * Failures are staged with a full disk, a helper process that holds or leaves a lock, a broken
 * file and an unreadable one. They are judged by the file, the values in memory, and the log lines
 * and storage warnings. Log and warnings outlive a single test, so they are emptied before each.
 * The order of the test slots matters, because the first and the last depend on the state of the
 * process.
 */
#include "KleinesDateisystem.h"
#include "LogLeser.h"
#include "OhneDateiSonderrechte.h"
#include "SpeicherwarnungLeser.h"
#include "TestMain.h"

#include "grund/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>

// Qt Test runs the slots in the order they are declared here, so a new test belongs between the
// first and the last one.
class TestUserDefaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    // The folder lives as long as the test object and is not emptied between tests, so a new test
    // needs a file name of its own or it starts with another test's values.
    QString datei(const char* name) const { return m_ordner.filePath(QString::fromLatin1(name)); }

    // A file that cannot be opened yields a marker text instead of empty bytes, so a comparison
    // can tell a lost file from an emptied one.
    static QByteArray lesen(const QString& pfad)
    {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Tests that count log lines
    // or warnings rely on starting from zero.
    void init()
    {
        LogLeser::leeren();
        Speicherwarnung::shared().vergessen();
    }

    // First: without root a user namespace is only granted while the process has one thread.
    void vollePlatteBehaeltDieDatei()
    {
        KleinesDateisystem platte;
        // Where the small file system cannot be set up the test is skipped with the reason, since
        // that says nothing about the store.
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString pfad = platte.pfad() + QStringLiteral("/einstellungen.json");
        UserDefaults s(pfad);
        s.set(QStringLiteral("customVocabulary"), QStringLiteral("Wortfang, Nextcloud"));
        s.set(QStringLiteral("onboardingErledigt"), true);
        // Taken before the disk is filled: the failed saves below must leave exactly these bytes,
        // not a shortened or empty file.
        const QByteArray vorher = lesen(pfad);
        QVERIFY(platte.fuellen());

        // Two changes of different kinds, one set and one remove, each trying to save. That is why
        // two equal log lines are expected below, but a single warning.
        s.set(QStringLiteral("languageCode"), QStringLiteral("fr-FR"));
        s.remove(QStringLiteral("onboardingErledigt"));
        QCOMPARE(lesen(pfad), vorher);
        // The text for the error comes from the same system call table the store's message draws
        // on, so the comparison does not depend on the language of the system.
        const QString grund = qt_error_string(ENOSPC);
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("Einstellungen: einstellungen.json nicht geschrieben: ") +
                                              grund),
                 (QStringList(2, QStringLiteral("Einstellungen: einstellungen.json nicht geschrieben: ") + grund)));
        // Told once, with the reason, however often it failed.
        QCOMPARE(Speicherwarnung::shared().gemeldet().size(), 1);
        // The optional is tested before it is read, so a missing warning fails the check instead
        // of reading an empty value.
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::einstellungenNichtGesichert);
        QVERIFY(warnung && warnung->contains(grund));
        // This process goes on with the changes, and a fresh reader sees the file as it was.
        QCOMPARE(s.string(QStringLiteral("languageCode")), std::optional<QString>(QStringLiteral("fr-FR")));
        QVERIFY(!s.contains(QStringLiteral("onboardingErledigt")));
        // The temporary store knows only the file, where the remove never arrived, so it still
        // finds true while the store above no longer has the key.
        QCOMPARE(UserDefaults(pfad).switchValue(QStringLiteral("onboardingErledigt")), std::optional<bool>(true));

        // With room again the next save carries the earlier changes too.
        platte.freigeben();
        // Only macMotor changes here, yet languageCode must appear and onboardingErledigt must be
        // gone in the file: the failed changes were kept and not dropped.
        s.set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        const UserDefaults danach(pfad);
        QCOMPARE(danach.string(QStringLiteral("languageCode")), std::optional<QString>(QStringLiteral("fr-FR")));
        QVERIFY(!danach.contains(QStringLiteral("onboardingErledigt")));
        QCOMPARE(danach.string(QStringLiteral("macMotor")), std::optional<QString>(QStringLiteral("whisper")));
        QCOMPARE(danach.string(QStringLiteral("customVocabulary")),
                 std::optional<QString>(QStringLiteral("Wortfang, Nextcloud")));
    }

    // The writing store is destroyed at the end of the inner block, so what the second one returns
    // can only come from the file. Both the value and its type have to survive.
    void typenUeberstehenNeustart()
    {
        const QString pfad = datei("typen.json");
        // The odd milliseconds show up a format that cuts the time to whole seconds: 678 would
        // come back as 0.
        const QDateTime zeitpunkt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
        {
            UserDefaults s(pfad);
            s.set(QStringLiteral("schalter"), false);
            s.set(QStringLiteral("ganz"), 42);
            // This is 9007199254740992, far beyond 32 bits and the end of the range in which a
            // double can hold each whole number.
            s.set(QStringLiteral("gross"), qint64(1) << 53);
            s.set(QStringLiteral("bruch"), 1.5);
            // Without a fraction, 2.0 could be written as a plain 2 and return as an integer. The
            // type check below demands a double.
            s.set(QStringLiteral("rund"), 2.0);
            s.set(QStringLiteral("text"), QStringLiteral("Grüße „zitiert“"));
            // A null QString is stored as text, so the key must come back with type String and not
            // as missing.
            s.set(QStringLiteral("leer"), QString());
            // The length is given because the data starts with a zero byte, where a C string would
            // end. The 0xff byte is not valid UTF-8, so the bytes cannot pass through the file as
            // plain text.
            s.set(QStringLiteral("bytes"), QByteArray("\x00\xff[]", 4));
            s.set(QStringLiteral("datum"), zeitpunkt);
            s.set(QStringLiteral("liste"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
            // Types have to hold inside a map as well: pid stays an integer and zeit keeps its
            // fraction of 0.25.
            s.set(QStringLiteral("herzschlag"),
                  QVariantMap{{QStringLiteral("pid"), 123}, {QStringLiteral("zeit"), 1765700000.25}});
            // This map looks like a type mark itself. It must return as an ordinary map with both
            // entries, and wert must still be the integer 1, not a double.
            s.set(QStringLiteral("falle"),
                  QVariantMap{{QStringLiteral("@typ"), QStringLiteral("double")}, {QStringLiteral("wert"), 1}});
        }
        UserDefaults s(pfad);
        using T = UserDefaults::Type;
        QCOMPARE(s.type(QStringLiteral("schalter")), T::Bool);
        QCOMPARE(s.switchValue(QStringLiteral("schalter")), std::optional<bool>(false));
        QCOMPARE(s.type(QStringLiteral("ganz")), T::Integer);
        QCOMPARE(s.integerValue(QStringLiteral("gross")), std::optional<qint64>(qint64(1) << 53));
        QCOMPARE(s.type(QStringLiteral("bruch")), T::Double);
        QCOMPARE(s.type(QStringLiteral("rund")), T::Double);
        QCOMPARE(s.number(QStringLiteral("rund")), std::optional<double>(2.0));
        QCOMPARE(s.string(QStringLiteral("text")), std::optional<QString>(QStringLiteral("Grüße „zitiert“")));
        QCOMPARE(s.type(QStringLiteral("leer")), T::String);
        QCOMPARE(s.data(QStringLiteral("bytes")), std::optional<QByteArray>(QByteArray("\x00\xff[]", 4)));
        QCOMPARE(s.date(QStringLiteral("datum")), std::optional<QDateTime>(zeitpunkt));
        QCOMPARE(s.stringArray(QStringLiteral("liste")),
                 std::optional<QStringList>({QStringLiteral("a"), QStringLiteral("b")}));
        const auto herz = s.dictionary(QStringLiteral("herzschlag"));
        QVERIFY(herz);
        QCOMPARE(UserDefaults::typeOf(herz->value(QStringLiteral("pid"))), T::Integer);
        QCOMPARE(herz->value(QStringLiteral("zeit")).toDouble(), 1765700000.25);
        const auto falle = s.dictionary(QStringLiteral("falle"));
        QVERIFY(falle);
        QCOMPARE(falle->value(QStringLiteral("@typ")).toString(), QStringLiteral("double"));
        QCOMPARE(UserDefaults::typeOf(falle->value(QStringLiteral("wert"))), T::Integer);
    }

    // Strict reads return an empty optional when the type does not fit, while boolean() converts.
    // Negating an optional asks whether it is empty, so the switchValue check means "no switch",
    // not "switch is off".
    void fehltUndFalscherTyp()
    {
        UserDefaults s(datei("typ.json"));
        s.set(QStringLiteral("zahl"), 1);
        QCOMPARE(s.type(QStringLiteral("nichts")), UserDefaults::Type::Missing);
        QVERIFY(!s.contains(QStringLiteral("nichts")));
        QVERIFY(!s.switchValue(QStringLiteral("zahl"))); // wrong type: no switch
        QVERIFY(s.contains(QStringLiteral("zahl")));     // but present
        QVERIFY(!s.string(QStringLiteral("zahl")));
        QVERIFY(s.boolean(QStringLiteral("zahl"))); // lenient read converts
        QVERIFY(!s.boolean(QStringLiteral("nichts")));
    }

    // One value per row with what the two lenient reads make of it. Text is judged separately for
    // each: "true" is a true switch but the number 0, "12" is true and 12. The fraction 2.9 is cut
    // to 2, not rounded to 3, and a list gives false and 0.
    void nachsichtigesLesen_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<bool>("alsSchalter");
        QTest::addColumn<qint64>("alsGanzzahl");
        QTest::addRow("YES") << QVariant(QStringLiteral("YES")) << true << qint64(0);
        QTest::addRow("true") << QVariant(QStringLiteral("true")) << true << qint64(0);
        QTest::addRow("0") << QVariant(QStringLiteral("0")) << false << qint64(0);
        QTest::addRow("12 als Text") << QVariant(QStringLiteral("12")) << true << qint64(12);
        QTest::addRow("2.9") << QVariant(2.9) << true << qint64(2);
        QTest::addRow("nein") << QVariant(QStringLiteral("nein")) << false << qint64(0);
        QTest::addRow("Liste") << QVariant(QVariantList{1}) << false << qint64(0);
    }
    void nachsichtigesLesen()
    {
        QFETCH(QVariant, wert);
        QFETCH(bool, alsSchalter);
        QFETCH(qint64, alsGanzzahl);
        // The rows share this file. Each run overwrites k before reading it, so nothing from the
        // row before shows through.
        UserDefaults s(datei("nachsicht.json"));
        s.set(QStringLiteral("k"), wert);
        QCOMPARE(s.boolean(QStringLiteral("k")), alsSchalter);
        QCOMPARE(s.integer(QStringLiteral("k")), alsGanzzahl);
    }

    // A registered default answers reads in this process but must not count as stored or reach the
    // file.
    void registrierteVorgabenWerdenNichtGeschrieben()
    {
        const QString pfad = datei("registriert.json");
        UserDefaults s(pfad);
        s.registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), true}});
        QVERIFY(s.boolean(QStringLiteral("NSApplicationCrashOnExceptions")));
        QVERIFY(!s.isStored(QStringLiteral("NSApplicationCrashOnExceptions")));
        // Forces a save. Without it the file might not exist, and the check that the default is
        // absent would prove nothing.
        s.set(QStringLiteral("x"), 1);
        // The fresh store has no registered defaults of its own, so it could find the key only if
        // it had been written.
        QVERIFY(!UserDefaults(pfad).contains(QStringLiteral("NSApplicationCrashOnExceptions")));
    }

    // Five calls, three signals: the first 1, the change to 2 and the first remove. Setting an
    // equal value and removing an absent key stay silent.
    void aenderungsSignal()
    {
        UserDefaults s(datei("signal.json"));
        QSignalSpy spion(&s, &UserDefaults::changed);
        s.set(QStringLiteral("a"), 1);
        s.set(QStringLiteral("a"), 1); // same value: no signal
        s.set(QStringLiteral("a"), 2);
        s.remove(QStringLiteral("a"));
        s.remove(QStringLiteral("a"));
        QCOMPARE(spion.count(), 3);
        for (const auto& aufruf : spion)
            QCOMPARE(aufruf.at(0).toString(), QStringLiteral("a"));
    }

    void andererProzessWirdBemerkt()
    {
        const QString pfad = datei("fremd.json");
        UserDefaults hier(pfad);
        hier.set(QStringLiteral("eigen"), 1);
        // Attached after eigen was set, so the count covers only what comes from the other writer.
        QSignalSpy spion(&hier, &UserDefaults::changed);
        {
            UserDefaults dort(pfad); // another writer on the same file
            dort.set(QStringLiteral("fremd"), QStringLiteral("x"));
        }
        // The test does not run the event loop in between, so the foreign value has to be there on
        // a plain read, and the signal has to be out by the time the read returns.
        QCOMPARE(hier.string(QStringLiteral("fremd")), std::optional<QString>(QStringLiteral("x")));
        QCOMPARE(spion.count(), 1);
        QCOMPARE(spion.at(0).at(0).toString(), QStringLiteral("fremd"));
    }

    // Three processes write 60 keys each into one file at the same time. If one saved its own
    // state over a key another had just added, fewer than 3 * 60 = 180 keys would remain.
    void zweiProzesseVerlierenKeinenSchluessel()
    {
        const QString pfad = datei("wettlauf.json");
        constexpr int jeProzess = 60;
        QList<QProcess*> prozesse;
        for (const char* praefix : {"a", "b", "c"}) {
            // The test object is the parent, so the processes are cleaned up even if a failed
            // check leaves the function early.
            auto* p = new QProcess(this);
            p->start(QStringLiteral(VORGABEN_SCHREIBER),
                     {pfad, QString::fromLatin1(praefix), QString::number(jeProzess)});
            prozesse.append(p);
        }
        // Waiting starts only once all three are running. Waiting inside the first loop would run
        // them one after another, with nothing to compete for.
        for (QProcess* p : prozesse) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        UserDefaults s(pfad);
        QCOMPARE(s.storedKeys().size(), 3 * jeProzess);
        QCOMPARE(s.integerValue(QStringLiteral("b59")), std::optional<qint64>(59));
    }

    // A writer that holds the lock longer than any wait here: nothing is written beside it, and the
    // change goes in once it lets go, beside what it wrote.
    void gehalteneSperreWirdAbgewartet()
    {
        const QString pfad = datei("gehalten.json");
        // The temporary store is gone before the helper starts, so the only thing it leaves is a
        // file with alt in it.
        UserDefaults(pfad).set(QStringLiteral("alt"), 1);
        QProcess halter;
        halter.start(QStringLiteral(VORGABEN_SCHREIBER),
                     {QStringLiteral("--halten"), pfad, QStringLiteral("6000"), QStringLiteral("dort")});
        // The helper's first output is the sign to go on. Setting the value before that could win
        // the lock ahead of the helper, and nothing would be tested.
        QVERIFY(halter.waitForReadyRead(20000));
        UserDefaults hier(pfad);
        hier.set(QStringLiteral("hier"), 2);
        // In effect in this process at once, though not yet on disk.
        QCOMPARE(hier.integerValue(QStringLiteral("hier")), std::optional<qint64>(2));
        QVERIFY(halter.waitForFinished(30000));
        QCOMPARE(halter.exitCode(), 0);
        // The macro runs the event loop while it polls, which gives the postponed save a chance to
        // happen. waitForFinished above only blocks.
        QTRY_VERIFY_WITH_TIMEOUT(lesen(pfad).contains("\"hier\""), 10000);
        const UserDefaults danach(pfad);
        // All three keys must be there: alt from before, dort from the helper and hier from this
        // process. A late save that wrote only its own older view would lose dort.
        QCOMPARE(danach.switchValue(QStringLiteral("dort")), std::optional<bool>(true));
        QCOMPARE(danach.integerValue(QStringLiteral("hier")), std::optional<qint64>(2));
        QCOMPARE(danach.integerValue(QStringLiteral("alt")), std::optional<qint64>(1));
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("gehalten.json hält ein anderer Prozess")).size(), 1);
    }

    // The lock of a writer that died holding it is taken over at once.
    void verwaisteSperreWirdUebernommen()
    {
        const QString pfad = datei("verwaist.json");
        QProcess verstorben;
        verstorben.start(QStringLiteral(VORGABEN_SCHREIBER), {QStringLiteral("--liegenlassen"), pfad});
        QVERIFY(verstorben.waitForFinished(20000));
        QCOMPARE(verstorben.exitCode(), 0);
        // Makes sure the case is real: the helper has ended and its lock file is still lying
        // there.
        QVERIFY(QFile::exists(pfad + QStringLiteral(".lock")));
        UserDefaults s(pfad);
        s.set(QStringLiteral("k"), 1);
        QCOMPARE(UserDefaults(pfad).integerValue(QStringLiteral("k")), std::optional<qint64>(1));
        // The lock left behind is gone after the save, and the log line about another process
        // holding the file must not appear.
        QVERIFY(!QFile::exists(pfad + QStringLiteral(".lock")));
        QVERIFY(LogLeser::meldungen().filter(QStringLiteral("verwaist.json hält")).isEmpty());
    }

    void unlesbareDateiWirdBeiseitegelegt()
    {
        const QString pfad = datei("kaputt.json");
        {
            // The block closes the file, so the broken text is on disk before the store opens it.
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{ \"a\": 1, kaputt");
        }
        UserDefaults s(pfad);
        QVERIFY(!s.contains(QStringLiteral("a")));
        s.set(QStringLiteral("neu"), true);
        // The end of the new name varies, hence the wildcard. Exactly one copy is expected, even
        // though the store was read and then written.
        const QStringList beiseite = QDir(m_ordner.path()).entryList({QStringLiteral("kaputt.json.defekt-*")});
        QCOMPARE(beiseite.size(), 1);
        QFile alt(m_ordner.filePath(beiseite.first()));
        QVERIFY(alt.open(QIODevice::ReadOnly));
        // The copy must hold the broken text byte for byte, so that the user can still rescue
        // something from it.
        QCOMPARE(alt.readAll(), QByteArray("{ \"a\": 1, kaputt"));
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::einstellungenBeiseite);
        // The warning has to name the copy, otherwise the user could not find it.
        QVERIFY(warnung && warnung->contains(beiseite.first()));
        // The heartbeat is the program's own business: put aside, but not worth a word to the user.
        Speicherwarnung::shared().vergessen();
        const QString herz = datei("herz-kaputt.json");
        {
            QFile f(herz);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kaputt");
        }
        // Opening the store is enough here: the broken file is put aside without a read or a
        // change being asked for.
        UserDefaults fluechtig(herz, UserDefaults::Haltbarkeit::fluechtig);
        QCOMPARE(QDir(m_ordner.path()).entryList({QStringLiteral("herz-kaputt.json.defekt-*")}).size(), 1);
        QVERIFY(Speicherwarnung::shared().gemeldet().isEmpty());
    }

    // An accepted name becomes the name of a file in the settings folder, as the next test shows.
    // Names with a slash could point outside it, such as "../x", so they are refused, as are an
    // empty name and one with a leading dot.
    void suitenNamen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("gueltig");
        QTest::addRow("Herzschlag") << QStringLiteral("de.lorvanke.tondeck.mac.herzschlag") << true;
        QTest::addRow("leer") << QString() << false;
        QTest::addRow("Pfad") << QStringLiteral("../x") << false;
        QTest::addRow("Schrägstrich") << QStringLiteral("a/b") << false;
        QTest::addRow("Punkt vorn") << QStringLiteral(".versteckt") << false;
    }
    void suitenNamen()
    {
        QFETCH(QString, name);
        QFETCH(bool, gueltig);
        // A refused name gives a null pointer, so callers with a name from elsewhere have to check
        // the result.
        QCOMPARE(UserDefaults::suite(name) != nullptr, gueltig);
    }

    void suiteLiegtImKonfigOrdner()
    {
        UserDefaults* s = UserDefaults::suite(QStringLiteral("de.lorvanke.tondeck.mac.herzschlag"));
        QVERIFY(s);
        // Asking twice yields the same object, so its users share one state and its change signal.
        // The name of the standard domain likewise leads to the standard store and not to a second
        // one on the same data.
        QCOMPARE(s, UserDefaults::suite(QStringLiteral("de.lorvanke.tondeck.mac.herzschlag")));
        QVERIFY(s->filePath().endsWith(QStringLiteral("/Wortfang/de.lorvanke.tondeck.mac.herzschlag.json")));
        QCOMPARE(UserDefaults::suite(UserDefaults::standardDomainName()), &UserDefaults::standard());
    }

    // The short-lived kind of store is written twice, and afterwards neither a lock nor a
    // temporary file may lie beside it.
    void fluechtigOhneSperreUndPrivat()
    {
        const QString pfad = datei("herz.json");
        UserDefaults herz(pfad, UserDefaults::Haltbarkeit::fluechtig);
        herz.set(QStringLiteral("schlag"), QVariantMap{{QStringLiteral("pid"), 7}, {QStringLiteral("zeit"), 1.5}});
        herz.set(QStringLiteral("schlag"), QVariantMap{{QStringLiteral("pid"), 8}, {QStringLiteral("zeit"), 2.5}});
        QVERIFY(!QFile::exists(pfad + QStringLiteral(".lock")));
        QCOMPARE(QDir(m_ordner.path()).entryList({QStringLiteral("herz.json*")}),
                 QStringList{QStringLiteral("herz.json")});
        // The mask covers Qt's permission bits for group and others. A file with owner rights
        // alone leaves 0, while one that everybody may read would leave 0x0044.
        QCOMPARE(QFile::permissions(pfad) & 0x0077, QFileDevice::Permissions());
        // Another process reads it as any settings file.
        const UserDefaults leser(pfad);
        // The second write replaces the whole map, so the reader sees pid 8.
        QCOMPARE(leser.dictionary(QStringLiteral("schlag"))->value(QStringLiteral("pid")).toLongLong(), 8);
    }

    // Last: it gives up root's file overrides for the rest of the process.
    void lesegeschuetzteDateiBleibtUnangetastet()
    {
        // Root may read a file whatever its mode says, so the unreadable file below would be no
        // obstacle without this step.
        QVERIFY(dateiSonderrechteAblegen());
        const QString pfad = datei("gesperrt.json");
        const QByteArray inhalt = "{\n    \"languageCode\": \"fr-FR\"\n}\n";
        {
            QFile f(pfad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(inhalt);
        }
        // The owner may still write the file and the folder, so a careless save would succeed and
        // destroy contents the store never saw.
        QVERIFY(QFile::setPermissions(pfad, QFileDevice::WriteOwner));
        LogLeser::leeren();

        UserDefaults s(pfad);
        // Read twice, and set twice below, to show that each of the two log messages appears only
        // once.
        QVERIFY(!s.contains(QStringLiteral("languageCode")));
        QVERIFY(!s.contains(QStringLiteral("languageCode")));
        // This value counts only while the file cannot be read. Once it is readable again, fr-FR
        // from the file wins.
        s.set(QStringLiteral("languageCode"), QStringLiteral("de-DE"));
        s.set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        // This process goes on with what it set; the file is neither replaced nor put aside.
        QCOMPARE(s.string(QStringLiteral("macMotor")), std::optional<QString>(QStringLiteral("cloud")));
        // The pattern also matches a copy put aside, a lock or a temporary file, so finding just
        // the one name rules them all out.
        QCOMPARE(QDir(m_ordner.path()).entryList({QStringLiteral("gesperrt.json*")}),
                 QStringList{QStringLiteral("gesperrt.json")});
        // The rights have to come back before the test itself can compare the contents.
        QVERIFY(QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile f(pfad);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), inhalt);

        // Said once each, however often it was read and written.
        const QStringList zeilen = LogLeser::meldungen();
        QCOMPARE(zeilen.filter(QStringLiteral("gesperrt.json nicht lesbar")).size(), 1);
        QCOMPARE(zeilen
                     .filter(QStringLiteral("nicht gespeichert — gesperrt.json ist nicht lesbar und wird nicht "
                                            "überschrieben"))
                     .size(),
                 1);
        const std::optional<QString> warnung = speicherwarnung(Speicherwarnung::Art::einstellungenNichtLesbar);
        // section with -1 takes the part after the last slash, here gesperrt.json.
        QVERIFY(warnung && warnung->contains(pfad.section(u'/', -1)));
        // Readable again: its values count, and the next change is written.
        QCOMPARE(s.string(QStringLiteral("languageCode")), std::optional<QString>(QStringLiteral("fr-FR")));
        s.set(QStringLiteral("macMotor"), QStringLiteral("whisper"));
        QCOMPARE(UserDefaults(pfad).string(QStringLiteral("macMotor")),
                 std::optional<QString>(QStringLiteral("whisper")));

        // A folder the user made read-only: the save is refused, the file stays, the user is told.
        const QByteArray vorher = lesen(pfad);
        // Without write permission on the folder no file can be created or renamed in it, although
        // the settings file itself stays writable.
        QVERIFY(QFile::setPermissions(m_ordner.path(), QFile::ReadOwner | QFile::ExeOwner));
        s.set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        // Restored before the checks, since a failing check leaves the function at once and the
        // temporary folder could then not be cleaned up.
        QVERIFY(QFile::setPermissions(m_ordner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(lesen(pfad), vorher);
        QVERIFY(speicherwarnung(Speicherwarnung::Art::einstellungenNichtGesichert));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included below it or its meta-object code is missing.
WORTFANG_TEST_MAIN(TestUserDefaults)
#include "tst_UserDefaults.moc"
