// The Diktat tab's state and rules on doubles: the status rows and the missing rights, the mode and
// its inverse keys, the dependent switches, the transcript folder and its status, the test sound and
// the start at login, and how the tab follows the store, the phase and the key-changed notice.
#include "EinstellungsPruefstand.h"
#include "TestMain.h"

#include "einstellungen/DiktatTab.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/SchluesselNachricht.h"
#include "verlauf/Mitschrift.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>

using Stand = Statuszeile::Stand;
using Zeile = DiktatTab::Zeile;

// Lets whole expected rows be a column type in a QTest table: politurZeile_data() fills the column
// and politurZeile() compares against it.
Q_DECLARE_METATYPE(Zeile)

class TestDiktatTab : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    // The standard store is shared by all test functions in the process. Checks that expect a key
    // to be missing, such as the one in ordnerWaehlen(), count on init() having started them
    // afresh.
    UserDefaults& s = UserDefaults::standard();

    // Builds a tab on the doubles as they stand now, reads the rights once and runs pending work
    // before handing it over. A test therefore sets up rights, secrets and starting values before
    // this call; what it changes later has to reach the tab through the store, a notice, a signal
    // or a refresh.
    std::unique_ptr<DiktatTab> tab()
    {
        auto t = std::make_unique<DiktatTab>(p.umgebung());
        t->rechteAktualisieren();
        p.abarbeiten();
        return t;
    }

private Q_SLOTS:
    // The default locale is process-wide, so setting it once ahead of the first test covers every
    // tab built later and keeps the German texts independent of the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    // QTest calls this before each row of a data-driven test too, so every row begins with a reset
    // bench.
    void init() { p.neu(); }

    // Takes one tab through four states of the dictation shortcut: the default, none, one without
    // effect, and the same one working again. The tab is never rebuilt, so the title has to follow
    // the shortcuts' current state.
    void statusTitelNenntDasKuerzel()
    {
        auto t = tab();
        QCOMPARE(t->statusTitel(), QStringLiteral("Was beim Drücken von Alt+Space passiert"));
        // Setting nullopt removes the shortcut. That differs from never having set one, where the
        // title above names the default Alt+Space.
        p.kurzbefehle->setzen(QStringLiteral("diktat"), std::nullopt);
        QCOMPARE(t->statusTitel(), QStringLiteral("Kein Diktat-Kürzel gesetzt — hier unten festlegen"));
        // One this display cannot hold ("Ctrl+@" with the German layout) does nothing when pressed,
        // whatever the rows say of the rest.
        p.greifer.ohneSymbol.append(Qt::Key_At);
        p.kurzbefehle->setzen(QStringLiteral("diktat"), QKeyCombination(Qt::ControlModifier, Qt::Key_At));
        // The handler is empty because only the registration matters; no key press is simulated
        // here.
        p.kurzbefehle->beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        // Emptying the list is not enough by itself: the next check still expects the shortcut to
        // have no effect. Only belegungWechseln(), which reports a new layout, brings it back.
        p.greifer.ohneSymbol.clear();
        QCOMPARE(t->statusTitel(), QStringLiteral("Ctrl+@ wirkt nicht — hier unten ein anderes Kürzel festlegen"));
        // Held again after a change of the keyboard layout.
        p.greifer.belegungWechseln();
        QCOMPARE(t->statusTitel(), QStringLiteral("Was beim Drücken von Ctrl+@ passiert"));
    }

    // Each row gives the stored mode, automation, way of polishing, login, key, reason and server,
    // then the exact row the tab has to show. An empty key or reason means that politurZeile()
    // sets none.
    void politurZeile_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<bool>("automatik");
        QTest::addColumn<QString>("weg");
        QTest::addColumn<bool>("verbunden");
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<bool>("server"); // a local language-model server is set up
        QTest::addColumn<Zeile>("zeile");
        const QString t = QStringLiteral("Politur");
        QTest::addRow("Transkript, Automatik an")
            << "raw" << true << "key" << false << QString() << QString() << false
            << Zeile{t, QStringLiteral("aus — außer in Mail-, Messenger- und Notiz-Apps (Modus folgt der App)"),
                     Stand::offen};
        // In transcript mode the way of polishing is not judged: ChatGPT is chosen here without a
        // login, yet the expected mark is "offen" and not "problem".
        QTest::addRow("Transkript, Automatik aus, Weg egal")
            << "raw" << false << "chatgpt" << false << QString() << QString() << false
            << Zeile{t, QStringLiteral("aus — Modus „Nur Transkript“"), Stand::offen};
        QTest::addRow("ChatGPT verbunden") << "message" << true << "chatgpt" << true << QString() << QString() << false
                                           << Zeile{t, QStringLiteral("ChatGPT-Abo"), Stand::gut};
        QTest::addRow("ChatGPT nicht angemeldet")
            << "note" << true << "chatgpt" << false << QString() << QString() << false
            << Zeile{t, QStringLiteral("ChatGPT-Abo — nicht angemeldet (Tab „Politur“)"), Stand::problem};
        QTest::addRow("eigener Schlüssel vorhanden")
            << "email" << true << "key" << false << QStringLiteral("sk-abc") << QString() << false
            << Zeile{t, QStringLiteral("Eigener Schlüssel"), Stand::gut};
        QTest::addRow("eigener Schlüssel fehlt")
            << "email" << true << "key" << false << QString() << QString() << false
            << Zeile{t, QStringLiteral("Eigener Schlüssel — kein Schlüssel (Tab „Erkennung“)"), Stand::problem};
        // This key lies under the same account as "sk-abc" two rows up, but the expected row is
        // the one for no key at all: having an entry is not enough, it must be a key that can
        // polish.
        QTest::addRow("ElevenLabs-Schlüssel poliert nicht")
            << "email" << true << "key" << false << QStringLiteral("sk_eleven") << QString() << false
            << Zeile{t, QStringLiteral("Eigener Schlüssel — kein Schlüssel (Tab „Erkennung“)"), Stand::problem};
        QTest::addRow("lokales Modell bereit") << "message" << true << "fm" << false << QString() << QString() << false
                                               << Zeile{t, QStringLiteral("Lokales Sprachmodell"), Stand::gut};
        // Covers two rules at once. A stored way that is not known, "unbekannt", counts as the
        // local model, and a reason that speaks of "iOS-Einstellungen" is shown with
        // "Systemeinstellungen" instead. As a server is set up, the reason makes the row a
        // problem; in the last row, without one, the rules step in and the mark stays good.
        QTest::addRow("lokales Modell mit Grund")
            << "message" << true << "unbekannt" << false << QString()
            << QStringLiteral("In den iOS-Einstellungen abgeschaltet") << true
            << Zeile{t, QStringLiteral("Lokales Sprachmodell — In den Systemeinstellungen abgeschaltet"),
                     Stand::problem};
        // The default: no server set up, and the rules polish.
        QTest::addRow("kein lokales Modell eingerichtet")
            << "message" << true << "fm" << false << QString()
            << QStringLiteral("Kein lokales Sprachmodell eingerichtet — Adresse eintragen.") << false
            << Zeile{t, QStringLiteral("Regeln — kein lokales Sprachmodell eingerichtet (Tab „Politur“)"), Stand::gut};
    }
    void politurZeile()
    {
        QFETCH(QString, modus);
        QFETCH(bool, automatik);
        QFETCH(QString, weg);
        QFETCH(bool, verbunden);
        QFETCH(QString, schluessel);
        QFETCH(QString, grund);
        QFETCH(bool, server);
        s.set(Einstellung::dictationMode.name(), modus);
        // The key stores the opposite of the column: automation on (true) is written as false.
        s.set(Einstellung::modusAutomatikAus.name(), !automatik);
        s.set(Einstellung::macPolitur.name(), weg);
        p.chatgptVerbunden = verbunden;
        // Without a key no entry is made at all, so the row tests a missing secret and not an
        // empty one.
        if (!schluessel.isEmpty())
            p.tresor.eintraege.insert(Keychain::cloudKonto(), schluessel.toUtf8());
        if (!grund.isEmpty())
            p.lokalerGrund = grund;
        if (server)
            s.set(Einstellung::lokalesModellAdresse.name(), QStringLiteral("http://127.0.0.1:8080"));
        // Built only after everything is in place, because the tab does not look up the key again
        // while drawing; a secret inserted after this line would need the key-changed notice.
        auto t = tab();
        QTEST(t->politurZeile(), "zeile");
    }

    // Follows one tab through three states. The change of engine shows as soon as the setting is
    // written, while the new key shows only after the notice.
    void erkennungZeile()
    {
        s.set(Einstellung::macMotor.name(), QStringLiteral("gibt-es-nicht"));
        auto t = tab();
        // An engine value none of the three counts as the device's.
        QCOMPARE(t->erkennungZeile(),
                 (Zeile{QStringLiteral("Erkennung"), QStringLiteral("Geräte-Erkennung — Modellstatus wird geprüft …"),
                        Stand::laeuft}));
        s.set(Einstellung::macMotor.name(), QStringLiteral("cloud"));
        QCOMPARE(
            t->erkennungZeile(),
            (Zeile{QStringLiteral("Erkennung"),
                   QStringLiteral("Cloud (eigener Schlüssel) — kein Schlüssel (Tab „Erkennung“)"), Stand::problem}));
        // A key saved in the engine tab turns the row at the notice, without reopening.
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-neu1234");
        SchluesselNachricht::shared().senden();
        QCOMPARE(t->erkennungZeile(),
                 (Zeile{QStringLiteral("Erkennung"), QStringLiteral("Cloud (eigener Schlüssel)"), Stand::gut}));
    }

    // Pins down when the secret is read. Between the insert and the notice the row must still say
    // "problem", so code that stores a key has to send the notice as well, or an open tab keeps
    // showing the old state.
    void schluesselRegelNachDerNachricht()
    {
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        auto t = tab();
        QCOMPARE(t->politurZeile().stand, Stand::problem);
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-neu1234");
        QCOMPARE(t->politurZeile().stand, Stand::problem); // read on the notice, not while drawing
        SchluesselNachricht::shared().senden();
        QCOMPARE(t->politurZeile().stand, Stand::gut);
    }

    void rechte_data()
    {
        QTest::addColumn<bool>("mikrofon");
        QTest::addColumn<bool>("ax");
        // The number of sentences expected in the hint, one for each missing right. With 0 there
        // must be no hint at all, not an empty one.
        QTest::addColumn<int>("saetze");
        QTest::addRow("beide fehlen") << false << false << 2;
        QTest::addRow("nur Mikrofon fehlt") << false << true << 1;
        QTest::addRow("nur Bedienungshilfen fehlen") << true << false << 1;
        QTest::addRow("alles da") << true << true << 0;
    }
    void rechte()
    {
        QFETCH(bool, mikrofon);
        QFETCH(bool, ax);
        QFETCH(int, saetze);
        // Both rights are set before tab(), which reads them; changed afterwards they would go
        // unnoticed until the next reading.
        p.mikrofone.recht = mikrofon ? Mikrofonzugang::Erlaubnis::erlaubt : Mikrofonzugang::Erlaubnis::verweigert;
        p.hilfen.recht = ax;
        auto t = tab();
        const QList<Zeile> zeilen = t->statusZeilen();
        QCOMPARE(zeilen.size(), 4);
        const Zeile mikrofonZeile =
            mikrofon ? Zeile{QStringLiteral("Mikrofon"), QStringLiteral("Systemstandard"), Stand::gut}
                     : Zeile{QStringLiteral("Mikrofon"), QStringLiteral("fehlt"), Stand::problem};
        const Zeile axZeile = ax ? Zeile{QStringLiteral("Bedienungshilfen"), QStringLiteral("erteilt"), Stand::gut}
                                 : Zeile{QStringLiteral("Bedienungshilfen"),
                                         QStringLiteral("fehlt — nur Zwischenablage"), Stand::problem};
        // The rights are the third and fourth rows. Their order is part of what is tested, since
        // the rows are fetched by position.
        QCOMPARE(zeilen.at(2), mikrofonZeile);
        QCOMPARE(zeilen.at(3), axZeile);
        // Without the bus the row says on hover what that means for a password field.
        const std::optional<QString> erklaerung =
            ax ? std::nullopt
               : std::optional<QString>(QStringLiteral("Ohne den Bedienungshilfen-Bus erkennt Wortfang kein "
                                                       "Passwortfeld: Ein Diktat wird dann auch in ein Passwortfeld "
                                                       "eingefügt."));
        QCOMPARE(t->bedienungshilfenErklaerung(), erklaerung);
        const std::optional<QString> hinweis = t->rechteHinweis();
        QCOMPARE(hinweis.has_value(), saetze > 0);
        // With both rights granted there is no hint, and the checks below would dereference an
        // empty optional.
        if (!hinweis)
            return;
        // The microphone sentence has to open the hint, while the accessibility sentence is only
        // searched for, because it comes second when both rights are missing.
        const bool mikrofonSatz = hinweis->startsWith(QStringLiteral("Mikrofon-Recht: "));
        const bool axSatz = hinweis->contains(QStringLiteral("Bedienungshilfen-Recht: "));
        QCOMPARE(mikrofonSatz, !mikrofon);
        QCOMPARE(axSatz, !ax);
        QVERIFY(!hinweis->contains(QStringLiteral("⌘")));
        // With both missing, the two sentences are joined by one space: the first ends in "neu
        // starten." and the second follows directly.
        if (saetze == 2)
            QVERIFY(hinweis->contains(QStringLiteral("neu starten. Bedienungshilfen-Recht")));
    }

    // The tab keeps the rights it read last. The double changes twice here, and axVertraut()
    // follows only once a dictation has completed or the application has become active.
    void rechteNachFertigemDiktatUndAktivierung()
    {
        p.hilfen.recht = false;
        auto t = tab();
        QVERIFY(!t->axVertraut());
        p.hilfen.recht = true;
        // Another phase does nothing; a completed dictation reads the rights again.
        p.controller->endphase(MacDiktatPhase::fehler(QStringLiteral("x")), 4);
        // Pending work runs before the negative check as well; otherwise a reading that was merely
        // late would pass as none.
        p.abarbeiten();
        QVERIFY(!t->axVertraut());
        p.controller->endphase(MacDiktatPhase::fertig(), 0.8);
        p.abarbeiten();
        QVERIFY(t->axVertraut());
        p.hilfen.recht = false;
        // The application's own signal is emitted by hand, so the tab reacts without a window
        // really being activated.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        p.abarbeiten();
        QVERIFY(!t->axVertraut());
    }

    void modusUndUmgekehrteSchluessel()
    {
        // A custom mode is active from the start, so that choosing a built-in one below has
        // something to switch off.
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("eigen-1"));
        auto t = tab();
        QCOMPARE(DiktatTab::modusAuswahl().size(), 5);
        // The custom mode is kept out of the picker's five entries; it is tracked under its own
        // key, eigenerModusAktiv.
        QVERIFY(!DiktatTab::modusAuswahl().contains(DictationMode(DictationMode::custom)));
        t->modusSetzen(DictationMode::note);
        QCOMPARE(s.string(Einstellung::dictationMode.name()), std::optional<QString>(QStringLiteral("note")));
        QCOMPARE(s.string(Einstellung::eigenerModusAktiv.name()), std::optional<QString>(QString()));

        QVERIFY(t->modusAutomatik()); // missing key: on
        // The keys ending in "Aus" hold the inverse of the switch: setting the automation to false
        // stores true, and setting the transcript to true further down stores false.
        t->setModusAutomatik(false);
        QCOMPARE(s.switchValue(Einstellung::modusAutomatikAus.name()), std::optional<bool>(true));
        t->setMitschriftAktiv(true);
        QCOMPARE(s.switchValue(Einstellung::mitschriftAus.name()), std::optional<bool>(false));
        QVERIFY(t->mitschriftHinweis());
        t->setMitschriftHerkunft(true);
        QCOMPARE(s.switchValue(Einstellung::mitschriftHerkunftAus.name()), std::optional<bool>(false));
        t->setAutoSendPrompt(true);
        // This is a static call, so the answer cannot come from the state of this tab object; the
        // setter must have stored the value.
        QVERIFY(DiktatTab::autoSendAktiv(DictationMode::aiPrompt));
    }

    void folgtDemSpeicher()
    {
        auto t = tab();
        // The spy is attached after tab(), so changes announced while the tab was being built are
        // not counted.
        QSignalSpy neu(t.get(), &DiktatTab::geaendert);
        // Written elsewhere (another window, another process): the tab shows it at once.
        s.set(Einstellung::modusAutomatikBrowser.name(), true);
        s.set(Einstellung::toeneAktiv.name(), true);
        s.set(Einstellung::toeneLautstaerke.name(), 7.5);
        p.abarbeiten();
        // At least one signal, not exactly three: the three writes above may be announced
        // together.
        QVERIFY(neu.count() >= 1);
        QVERIFY(t->modusAutomatikBrowser());
        QVERIFY(t->toeneAktiv());
        // The 7.5 written from outside is above the range, and the tab reads it as the maximum,
        // 1.0.
        QCOMPARE(t->toeneLautstaerke(), 1.0);
        // Reopened, the transcript notice starts hidden again.
        t->setMitschriftAktiv(true);
        auto wieder = tab();
        QVERIFY(!wieder->mitschriftHinweis());
        QVERIFY(wieder->mitschriftAktiv());
    }

    // The dialog double answers at once, and an answer left unset counts as a cancel. waitFor()
    // runs each coroutine to its end, so the store can be checked on the next line.
    void ordnerWaehlen()
    {
        auto t = tab();
        const QString vorher = t->mitschriftOrdner();
        // Cancelled: nothing changes.
        QCoro::waitFor(t->ordnerWaehlen());
        // Proves that the dialog was asked. Without this, a method that returned early would look
        // just like a cancel.
        QCOMPARE(p.dialoge.fragen.size(), 1);
        QVERIFY(!s.contains(Einstellung::mitschriftOrdner.name()));

        const QString neu = p.ordner.filePath(QStringLiteral("Neu angelegt"));
        // The folder must exist before it is chosen, since a path that is not there is refused, as
        // the row "verschwunden" below shows.
        QVERIFY(QDir().mkpath(neu));
        p.dialoge.ordner = neu;
        QCoro::waitFor(t->ordnerWaehlen());
        QCOMPARE(s.string(Einstellung::mitschriftOrdner.name()), std::optional<QString>(neu));
        QCOMPARE(t->mitschriftOrdner(), neu);
        // The file name takes its day from the bench's clock in the system's time zone, so the
        // expected text is put together the same way. No file exists yet, hence 0 entries.
        QCOMPARE(t->mitschriftStand(), QStringLiteral("Heute: 0 Einträge in ") +
                                           Mitschrift::tagesSchluessel(p.uhr.jetzt(), QTimeZone::systemTimeZone()) +
                                           QStringLiteral("-mac.md"));
        QVERIFY(!t->mitschriftFehler());
        // The dialog opens in the folder in use.
        QCoro::waitFor(t->ordnerWaehlen());
        // Only the last question counts: the third call must open in the folder chosen by the
        // second.
        QCOMPARE(p.dialoge.fragen.last(), QStringLiteral("ordner ") + neu);
        Q_UNUSED(vorher);
    }

    void nichtBeschreibbarerOrdnerWirdNichtGenommen_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addRow("Datei statt Ordner") << QStringLiteral("datei");
        QTest::addRow("schreibgeschützt") << QStringLiteral("nurlesen");
        QTest::addRow("verschwunden") << QStringLiteral("weg");
    }
    // Starts from a good stored folder and offers a bad one. The old setting has to survive, and
    // the status line has to give the reason for the refusal.
    void nichtBeschreibbarerOrdnerWirdNichtGenommen()
    {
        QFETCH(QString, art);
        const QString alt = p.ordner.filePath(QStringLiteral("alt"));
        QVERIFY(QDir().mkpath(alt));
        s.set(Einstellung::mitschriftOrdner.name(), alt);
        // The row's value serves as the file name too. "weg" has no branch below, so nothing is
        // created at that path.
        const QString ziel = p.ordner.filePath(art);
        if (art == u"datei") {
            QFile f(ziel);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (art == u"nurlesen") {
            QVERIFY(QDir().mkpath(ziel));
            // The owner may still list and enter the folder but not write to it, so its mere
            // existence must not be enough.
            QFile::setPermissions(ziel, QFile::ReadOwner | QFile::ExeOwner);
            if (QFileInfo(ziel).isWritable())
                QSKIP("runs as a user who may write anywhere");
        }
        auto t = tab();
        p.dialoge.ordner = ziel;
        QCoro::waitFor(t->ordnerWaehlen());
        QCOMPARE(s.string(Einstellung::mitschriftOrdner.name()), std::optional<QString>(alt));
        QVERIFY(t->mitschriftFehler());
        QVERIFY(t->mitschriftStand().contains(QStringLiteral("kein beschreibbarer Ordner")));
        QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void ordnerOeffnenLegtIhnWiederAn()
    {
        // Two levels are missing, so opening has to create the parent as well as the folder
        // itself.
        const QString ordner = p.ordner.filePath(QStringLiteral("verschwunden/tief"));
        s.set(Einstellung::mitschriftOrdner.name(), ordner);
        auto t = tab();
        t->ordnerOeffnen();
        QVERIFY(QFileInfo(ordner).isDir());
        QCOMPARE(p.flaeche.geoeffnet, QList<QUrl>{QUrl::fromLocalFile(ordner)});
        // Private, as the transcript writer makes it: the files hold the user's own words.
        const QFile::Permissions andere = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // The parent is checked too, because a folder made on the way could easily get wider
        // rights than the last one. The result must be zero: no bit for the group or for others.
        for (const QString& stufe : {ordner, p.ordner.filePath(QStringLiteral("verschwunden"))})
            QCOMPARE(QFile::permissions(stufe) & andere, QFile::Permissions());
    }

    void mitschriftFehlerUndZaehlung()
    {
        const QString ordner = p.ordner.filePath(QStringLiteral("mitschrift"));
        s.set(Einstellung::mitschriftOrdner.name(), ordner);
        s.set(Einstellung::mitschriftAus.name(), false);
        auto t = tab();
        // A write that failed shows at the next refresh.
        const QString kaputt = p.ordner.filePath(QStringLiteral("eine-datei"));
        // A plain file stands where a folder is needed. Writing below it fails for every user,
        // even one whom permissions would not stop.
        QFile f(kaputt);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The failed write goes to a different path than the tab's own folder and still has to
        // appear in its status: the last failure is not tied to the folder in the settings.
        Mitschrift::anhaengen(kaputt, kaputt + QStringLiteral("/x.md"), QStringLiteral("# k\n"),
                              QStringLiteral("## e\n"));
        p.abarbeiten();
        t->mitschriftStandAktualisieren();
        QVERIFY(t->mitschriftFehler());
        QVERIFY(t->mitschriftStand().startsWith(QStringLiteral("Zuletzt fehlgeschlagen: ")));
        // The next good write clears it; one entry still reads "Einträge".
        const QString datei = ordner + u'/' + Mitschrift::tagesSchluessel(p.uhr.jetzt(), QTimeZone::systemTimeZone()) +
                              QStringLiteral("-mac.md");
        // Writes a head and one "## " entry. The status must then count 1, so the "# Kopf" line is
        // not taken for an entry.
        Mitschrift::anhaengen(ordner, datei, QStringLiteral("# Kopf\n"), QStringLiteral("## 10:00 · Notiz\n\nText\n"));
        p.abarbeiten();
        t->mitschriftStandAktualisieren();
        QVERIFY(!t->mitschriftFehler());
        QVERIFY2(t->mitschriftStand().startsWith(QStringLiteral("Heute: 1 Einträge in ")),
                 qPrintable(t->mitschriftStand()));
    }

    // Three steps: sounds off plays nothing whatever the volume, a volume above the range is
    // limited, and the sound then plays at the limited value.
    void probeton()
    {
        auto t = tab();
        t->setToeneLautstaerke(0.3);
        t->probeton();
        QVERIFY(p.klang.gespielt.isEmpty()); // sounds off: silence
        t->setToeneAktiv(true);
        t->setToeneLautstaerke(2.0);
        // The setter limits 2.0 to 1.0 before storing it. In folgtDemSpeicher() the value bypasses
        // the setter and is limited on reading, so both ends keep the range.
        QCOMPARE(s.number(Einstellung::toeneLautstaerke.name()), std::optional<double>(1.0));
        t->probeton();
        QCOMPARE(p.klang.gespielt.size(), 1);
        QCOMPARE(p.klang.gespielt.first().second, 1.0);
    }

    void autostart()
    {
        auto t = tab();
        QVERIFY(!t->autostart());
        t->autostartSetzen(true);
        QVERIFY(t->autostart());
        QVERIFY(!t->autostartFehler());
        // The switch is checked against the entry on disk and not only against the tab's own
        // answer, both when it is set and when it is removed.
        QVERIFY(QFile::exists(p.autostart->eintrag()));
        t->autostartSetzen(false);
        QVERIFY(!t->autostart());
        QVERIFY(!QFile::exists(p.autostart->eintrag()));

        // A copy outside the installed places: the switch springs back and says why, emphasised.
        p.autostart = std::make_unique<XdgAutostart>(p.ordner.filePath(QStringLiteral("konfig")), QStringList{},
                                                     QStringLiteral("/work/bau/wortfang"), QDir::homePath());
        // Replacing the bench's autostart destroyed the object the first tab was built with, so
        // that tab is not used again; a new one picks up the replacement.
        auto bau = tab();
        bau->autostartSetzen(true);
        QVERIFY(!bau->autostart());
        // The expected text comes from the same function the application uses, so this checks
        // which error is reported, not its wording.
        QCOMPARE(bau->autostartFehler(), std::optional(Autostart::fehlerText(Autostart::Fehler::nichtInstalliert)));
    }

    // A changed shortcut must start exactly one conflict check. The conflict itself is read from
    // its source: once the double reports the shortcut as taken, the same tab shows the hint
    // without a refresh.
    void kuerzelAenderungPrueftKonflikte()
    {
        auto t = tab();
        t->kuerzelGeaendert();
        QCOMPARE(p.kuerzelPruefungen, 1);
        QCOMPARE(t->konfliktHinweis(), std::nullopt);
        p.konflikt->setzeDiktatBelegt(true);
        // Has to come before the next line, which dereferences the hint; a failing QVERIFY leaves
        // the function here.
        QVERIFY(t->konfliktHinweis().has_value());
        QVERIFY(t->konfliktHinweis()->contains(QStringLiteral("Alt+Space")));
    }
};

// The test class with its Q_OBJECT is defined in this .cpp, so its moc file has to be included
// after the class.
WORTFANG_TEST_GUI_MAIN(TestDiktatTab)
#include "tst_DiktatTab.moc"
