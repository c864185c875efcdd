/*
 * Checks the tray menu at three levels: the model's list of items, the QMenu built from it, and
 * the windows that share its actions. A test describes a state with lageIn() or lets the
 * controller of DiktatPruefstand reach one, then compares the items at fixed positions by text,
 * state, shortcut and command. init() makes the controller first and the menu last, since the menu
 * is built on all the rest; cleanup() takes the menu down first. Settings and the overlay are
 * shared by the process. The MenueLeiste tests compare QAction pointers as well, because an action
 * has to survive a rebuild.
 */
#include "../kurzbefehle/TestTastenGreifer.h"
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "aktualisierung/WortfangUpdater.h"
#include "app/WortfangMenue.h"
#include "app/ansicht/MenueLeiste.h"
#include "einstellungen/Fenstermenue.h"
#include "einstellungen/UeberTab.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "verlauf/MacVerlaufStore.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Fall = MacDiktatPhase::Fall;
using Punkt = WortfangMenue::Punkt;
using Befehl = WortfangMenue::Befehl;
using Lage = WortfangMenue::Lage;
using LaufModus = MacDiktatController::LaufModus;
using Quelle = ModusWahl::Quelle;

// QTest columns and QFETCH need their types known to Qt's meta-type system. The macro has to stand
// outside of namespaces, as it specialises a template of Qt's.
Q_DECLARE_METATYPE(MacDiktatPhase::Fall)
Q_DECLARE_METATYPE(WortfangMenue::Befehl)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ModusWahl::Quelle)

namespace {

// A state made by hand, without a controller. Fields not set here keep their defaults, and a test
// adds those it is about, such as the running engine or the run's mode.
Lage lageIn(Fall fall, bool bearbeitung = false)
{
    Lage l;
    // An error carries a message and is made by its own function; the other phases get an empty
    // second field.
    l.phase = fall == Fall::fehler ? MacDiktatPhase::fehler(u"Nichts verstanden"_s) : MacDiktatPhase{fall, {}};
    l.auftrag = bearbeitung ? DiktatAuftrag::bearbeitung(u"Auswahl"_s) : DiktatAuftrag::diktat();
    l.mikrofonTitel = u"Systemstandard"_s;
    return l;
}

// A separator adds an empty string instead of being left out, so an index in the result is also
// the item's index in the menu.
QStringList texte(const QList<Punkt>& punkte)
{
    QStringList t;
    for (const Punkt& p : punkte)
        t.append(p.text);
    return t;
}

// Joins the values of the checked entries, so two checks at once would give "noteemail" and fail
// the comparison. An empty result means that nothing is checked; a checked entry without a value
// reads "<keiner>" to tell the two apart.
QString gewaehlt(const Punkt& menue)
{
    QString w;
    for (const Punkt& p : menue.eintraege) {
        if (p.gewaehlt)
            w += p.wert.value_or(u"<keiner>"_s);
    }
    return w;
}

} // namespace

// The tray menu's model on a dictation controller of doubles, with the shortcuts on a grabber
// without a display, a history in a temporary file and an updater that was never started; the
// controller's state comes either from the controller or as a value.
class TestWortfangMenue : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    // Lives as long as the test object; the history file in it is removed after a test.
    QTemporaryDir m_ordner;
    // Declared before m_kurz, which is built on it: members are destroyed in reverse order, so the
    // shortcuts go first.
    TestTastenGreifer m_greifer;
    std::unique_ptr<Kurzbefehle> m_kurz;
    std::unique_ptr<MacVerlaufStore> m_verlauf;
    std::unique_ptr<WortfangUpdater> m_updater;
    // Read by the lambda in quellen() when the menu asks, so a test sets it after init() without
    // building a new menu. The same holds for m_stoerung.
    std::optional<QString> m_bereitschaft;
    std::optional<QString> m_stoerung;
    std::unique_ptr<WortfangMenue> m;

    static UserDefaults& s() { return UserDefaults::standard(); }

    // Hands out plain pointers and lambdas on this object. It is to be called after init() has
    // filled the pointers, and a menu made from it must be gone before they are replaced.
    WortfangMenue::Quellen quellen()
    {
        return {m_verlauf.get(),
                m_updater.get(),
                m_kurz.get(),
                &p.uhr,
                [this](MacMotor) { return m_bereitschaft; },
                [this] { return m_stoerung; }};
    }
    // Asks the model for a fresh list on each call and returns a copy, so a changed setting shows
    // in the next call and nothing points into a list that is gone.
    Punkt punkt(const Lage& lage, int index) { return m->punkte(lage).at(index); }
    // Position 5 is the mode submenu. Positions are written as numbers throughout, so a new item
    // in the menu shifts those behind it.
    Punkt modusMenue(const Lage& lage) { return punkt(lage, 5); }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init()
    {
        // Comes first, because the menu at the end is built on the controller made here.
        p.neu();
        m_kurz = std::make_unique<Kurzbefehle>(s(), m_greifer);
        m_verlauf = std::make_unique<MacVerlaufStore>(m_ordner.filePath(u"verlauf.json"_s));
        m_updater = std::make_unique<WortfangUpdater>();
        m_bereitschaft.reset();
        m_stoerung.reset();
        m = std::make_unique<WortfangMenue>(*p.c, quellen(), WortfangMenue::Handlungen{});
    }
    void cleanup()
    {
        // The menu goes before the history and the controller it uses. The shortcuts and the
        // updater are replaced in the next init(), when no menu refers to them.
        m.reset();
        m_verlauf.reset();
        // Removed after the store is gone, so that the next test's store starts without these
        // entries.
        QFile::remove(m_ordner.filePath(u"verlauf.json"_s));
        p.c.reset();
    }

    // Fixes the positions on which the other tests rely: 0 and 1 are the text lines, 3 and 4 the
    // dictation items, 5 and 6 the submenus, 8 to 10 history and last result, 12 to 15 windows,
    // update and help, 17 the end.
    void aufbau()
    {
        const QList<Punkt> punkte = m->punkte();
        QCOMPARE(punkte.size(), 18);
        // The first eight texts depend on the state and have their own tests. From 8 on they are
        // fixed here, with separators at 11 and 16.
        QCOMPARE(texte(punkte).mid(8),
                 (QStringList{u"Verlauf …"_s, u"Letztes einfügen"_s, u"Letztes kopieren"_s, QString(),
                              u"Einrichtung …"_s, u"Einstellungen …"_s, u"Nach Updates suchen …"_s,
                              u"Hilfe & Kontakt …"_s, QString(), u"Beenden"_s}));
        // The two lines on top inform and cannot be chosen.
        QVERIFY(punkte.at(0).art == Punkt::Art::zeile && !punkte.at(0).aktiv);
        QVERIFY(punkte.at(1).art == Punkt::Art::zeile && !punkte.at(1).aktiv);
        QVERIFY(punkte.at(2).art == Punkt::Art::trenner);
        QCOMPARE(punkte.at(9).kuerzel, std::optional(QKeySequence(u"Ctrl+Meta+V"_s)));
        QCOMPARE(punkte.at(10).kuerzel, std::optional(QKeySequence(u"Ctrl+Meta+C"_s)));
        // Never started: no check possible.
        QVERIFY(!punkte.at(14).aktiv);
    }

    // motor is the stored setting, while the test makes Whisper the engine of the run. A row that
    // ends in "Whisper lokal" with another setting therefore shows the run's engine.
    void statusZeile_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<QString>("motor");
        QTest::addColumn<std::optional<QString>>("bereitschaft");
        QTest::addColumn<QString>("zeile");
        const std::optional<QString> keine;
        const std::optional<QString> pruefen(u"Modellstatus wird geprüft …"_s);
        QTest::addRow("bereit") << Fall::bereit << u"apple"_s << keine << u"Bereit · Geräte-Erkennung"_s;
        QTest::addRow("bereit, Whisper") << Fall::bereit << u"whisper"_s << keine << u"Bereit · Whisper lokal"_s;
        QTest::addRow("wird geprüft") << Fall::bereit << u"apple"_s << pruefen
                                      << u"Modellstatus wird geprüft … · Geräte-Erkennung"_s;
        QTest::addRow("fertig") << Fall::fertig << u"cloud"_s << keine << u"Bereit · Cloud (eigener Schlüssel)"_s;
        // A failed run counts as ended: the line is the same as in the ready state, with the
        // readiness and the stored engine.
        QTest::addRow("fehler") << Fall::fehler << u"apple"_s << pruefen
                                << u"Modellstatus wird geprüft … · Geräte-Erkennung"_s;
        // A run names the engine it runs on, whatever the setting now says.
        QTest::addRow("laedt") << Fall::laedt << u"apple"_s << pruefen << u"Startet … · Whisper lokal"_s;
        QTest::addRow("nimmtAuf") << Fall::nimmtAuf << u"cloud"_s << keine << u"Nimmt auf … · Whisper lokal"_s;
        QTest::addRow("verarbeitet") << Fall::verarbeitet << u"apple"_s << keine
                                     << u"Wird verarbeitet … · Whisper lokal"_s;
        // A dictation key held by another program is named first while it lasts; a run still shows
        // its phase.
        const std::optional<QString> belegt(u"Alt+Space belegt — anderes Kürzel wählen"_s);
        QTest::addRow("Kürzel belegt") << Fall::bereit << u"apple"_s << belegt << *belegt;
        QTest::addRow("Kürzel belegt, Aufnahme")
            << Fall::nimmtAuf << u"apple"_s << belegt << u"Nimmt auf … · Whisper lokal"_s;
    }
    void statusZeile()
    {
        QFETCH(Fall, fall);
        QFETCH(QString, motor);
        QFETCH(std::optional<QString>, bereitschaft);
        QFETCH(QString, zeile);
        s().set(Einstellung::macMotor.name(), motor);
        // The rows of a taken dictation key carry the conflict's line in place of a readiness.
        const bool belegt = bereitschaft && bereitschaft->contains(u"belegt"_s);
        // The column serves two sources. A text with "belegt" in it goes to the conflict and
        // leaves the readiness empty; other text goes the opposite way.
        m_bereitschaft = belegt ? std::nullopt : bereitschaft;
        m_stoerung = belegt ? bereitschaft : std::nullopt;
        Lage l = lageIn(fall);
        // Set in all rows, so those with an ended run also show that this engine is left out once
        // the run is over.
        l.laufenderMotor = MacMotor::whisperLokal;
        QCOMPARE(m->statusZeile(l), zeile);
        // These lines are short enough to reach the menu uncut, so the item's text is the whole
        // line.
        QCOMPARE(punkt(l, 0).text, zeile);
    }

    // The readiness of the cloud engine as the application reads it, from the secret store.
    // A long status would stretch the whole menu: the menu shows its head and the engine, the item's
    // tooltip and the tray icon's tooltip the whole line.
    void langeStatusZeile_data()
    {
        // The readiness text is cut, while the engine's name stays whole. The cut falls before a
        // dash or an opening bracket; without either, the text breaks off with an ellipsis.
        QTest::addColumn<QString>("bereitschaft");
        QTest::addColumn<QString>("gezeigt");
        QTest::addRow("kurz genug") << u"Modellstatus wird geprüft …"_s
                                    << u"Modellstatus wird geprüft … · Geräte-Erkennung"_s;
        QTest::addRow("Gedankenstrich")
            << u"Sprachmodell nicht bereit — Wortfang versucht es beim ersten Diktat erneut."_s
            << u"Sprachmodell nicht bereit · Geräte-Erkennung"_s;
        QTest::addRow("Klammer") << u"Modell wird vorbereitet (nach Start oder Update ~2–3 Minuten)"_s
                                 << u"Modell wird vorbereitet · Geräte-Erkennung"_s;
        // Cut within a word: 36 characters of the text and the ellipsis, then 19 for the separator
        // and the engine, 56 together.
        QTest::addRow("ohne Einschnitt") << u"Ein ungewöhnlich langer Bereitschaftstext ohne jeden Einschnitt darin"_s
                                         << u"Ein ungewöhnlich langer Bereitschaft… · Geräte-Erkennung"_s;
    }
    void langeStatusZeile()
    {
        QFETCH(QString, bereitschaft);
        QFETCH(QString, gezeigt);
        s().set(Einstellung::macMotor.name(), u"apple"_s);
        m_bereitschaft = bereitschaft;
        const Lage l = lageIn(Fall::bereit);
        // The model still gives the whole line; the shortening belongs to the menu's item.
        const QString ganz = bereitschaft + u" · Geräte-Erkennung"_s;
        QCOMPARE(m->statusZeile(l), ganz);
        const Punkt zeile = punkt(l, 0);
        QCOMPARE(zeile.text, gezeigt);
        QVERIFY(zeile.text.size() <= WortfangMenue::statusGrenze);
        // A tooltip appears just where the item shows less than the whole line. The first row is
        // uncut and expects none.
        QCOMPARE(zeile.tipp, gezeigt == ganz ? QString() : ganz);
        // The icon's tooltip has the whole line in each case, under the program's name.
        QCOMPARE(m->symbolTipp(l), u"Wortfang\n"_s + ganz);
    }

    // konto is the account under which a key is put into the store; empty means that the store
    // gets none.
    void cloudBereitschaft_data()
    {
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QByteArray>("schluessel");
        QTest::addColumn<QString>("zeile");
        QTest::addRow("Erkennungsschlüssel")
            << u"cloud-asr-api-key"_s << QByteArray("sk-proj-abc") << u"Bereit · Cloud (eigener Schlüssel)"_s;
        QTest::addRow("nur Politur")
            << u"cleanup-api-key"_s << QByteArray("AIzaSyabc")
            << u"Schlüssel bedient nur die Politur (Tab „Erkennung“) · Cloud (eigener Schlüssel)"_s;
        QTest::addRow("keiner") << QString() << QByteArray()
                                << u"kein Schlüssel (Tab „Erkennung“) · Cloud (eigener Schlüssel)"_s;
    }
    void cloudBereitschaft()
    {
        QFETCH(QString, konto);
        QFETCH(QByteArray, schluessel);
        QFETCH(QString, zeile);
        // Entered before the menu is asked, since the line is worked out from what the store holds
        // at that time.
        if (!konto.isEmpty())
            p.tresor.eintraege.insert(konto, schluessel);
        s().set(Einstellung::macMotor.name(), u"cloud"_s);
        WortfangMenue::Quellen q = quellen();
        // Replaces the double with the function the application uses. The other sources stay those
        // of the test.
        q.bereitschaft = WortfangMenue::Quellen::system().bereitschaft;
        WortfangMenue menue(*p.c, q, {});
        QCOMPARE(menue.statusZeile(lageIn(Fall::bereit)), zeile);
    }

    // verlaufVorSekunden is the age of the newest history entry; -1 stands for an empty history.
    // The message, where there is one, decides the line.
    void ergebnisZeile_data()
    {
        QTest::addColumn<std::optional<QString>>("meldung");
        QTest::addColumn<qint64>("verlaufVorSekunden");
        QTest::addColumn<QString>("zeile");
        // As long as the status line above it at most: a panel that keeps its menu narrow (610 px)
        // cut a line of 70 characters.
        const QString grenze = QString(WortfangMenue::statusGrenze - 10, u'x') + u"0123456789"_s;
        // The text is the limit less ten, filled with x, plus ten digits: exactly the limit, and
        // so left whole.
        QTest::addRow("so lang wie die Statuszeile") << std::optional(grenze) << qint64(-1) << grenze;
        // One more character is too many. The ellipsis needs a place of its own, so nine of the
        // ten digits remain and the result is again as long as the limit.
        QTest::addRow("ein Zeichen mehr") << std::optional<QString>(grenze + u'!') << qint64(-1)
                                          << QString(WortfangMenue::statusGrenze - 10, u'x') + u"012345678…"_s;
        // Characters as people count them: decomposed umlauts are two code units each.
        const QString umlaute = QString(WortfangMenue::statusGrenze, u'a').replace(u"a"_s, u"a\u0308"_s);
        // Twice the limit in code units but just the limit in visible characters, so a cut by
        // QString's size() would fail here.
        QTest::addRow("zusammengesetzte") << std::optional(umlaute) << qint64(-1) << umlaute;
        // Too long as a whole, but its head before the dash fits and says enough, so no ellipsis
        // is added.
        QTest::addRow("Gedankenstrich")
            << std::optional(u"Nichts verstanden — die Cloud-Erkennung ist nicht erreichbar (Netz prüfen), die "
                             u"Aufnahme ist gesichert"_s)
            << qint64(-1) << u"Nichts verstanden"_s;
        QTest::addRow("Meldung vor Verlauf")
            << std::optional(u"Geräte-Erkennung verwendet"_s) << qint64(300) << u"Geräte-Erkennung verwendet"_s;
        QTest::addRow("kein Diktat") << std::optional<QString>() << qint64(-1) << u"Noch kein Diktat"_s;
        // 300 seconds are 5 minutes, taken from the newer of the two entries.
        QTest::addRow("Verlauf") << std::optional<QString>() << qint64(300) << u"Zuletzt vor 5 Minuten"_s;
    }
    void ergebnisZeile()
    {
        QFETCH(std::optional<QString>, meldung);
        QFETCH(qint64, verlaufVorSekunden);
        QFETCH(QString, zeile);
        if (verlaufVorSekunden >= 0) {
            // Ages are counted back from the test clock, the same one the menu is given, so real
            // time does not enter the result.
            const QDateTime jetzt = p.uhr.jetzt();
            // The newer entry comes first and the older is three days old. A line made from the
            // wrong one would speak of days.
            m_verlauf->setEintraege(
                {{QUuid::createUuid(),
                  jetzt.addSecs(-verlaufVorSekunden),
                  u"neu"_s,
                  {},
                  u"Geräte-Erkennung"_s,
                  u"message"_s,
                  {}},
                 {QUuid::createUuid(), jetzt.addDays(-3), u"alt"_s, {}, u"Geräte-Erkennung"_s, u"message"_s, {}}});
        }
        Lage l = lageIn(Fall::bereit);
        l.letzteMotorMeldung = meldung;
        QCOMPARE(m->ergebnisZeile(l), zeile);
        // The menu's row, with the whole message in its tooltip when it shows less.
        const Punkt reihe = punkt(l, 1);
        QCOMPARE(reihe.text, zeile);
        // A message that is shown whole gets no tooltip, and neither does a line made from the
        // history.
        QCOMPARE(reihe.tipp, meldung && *meldung != zeile ? *meldung : QString());
    }

    // sekunden counts back from the fixed present, so a negative number is a time to come. Units
    // are cut off, not rounded.
    void relativesDatum_data()
    {
        QTest::addColumn<qint64>("sekunden");
        QTest::addColumn<QString>("text");
        const qint64 tag = 86400;
        QTest::addRow("jetzt") << qint64(0) << u"jetzt"_s;
        QTest::addRow("Sekunden") << qint64(30) << u"vor 30 Sekunden"_s;
        QTest::addRow("eine Minute") << qint64(60) << u"vor 1 Minute"_s;
        // 3599 seconds, one short of an hour: still 59 minutes and not rounded up.
        QTest::addRow("Minuten") << qint64(59 * 60 + 59) << u"vor 59 Minuten"_s;
        // 5400 seconds are one and a half hours and read as one.
        QTest::addRow("eine Stunde") << qint64(90 * 60) << u"vor 1 Stunde"_s;
        QTest::addRow("Stunden") << qint64(23 * 3600) << u"vor 23 Stunden"_s;
        // From one full day on, the words count days instead of hours; the row above with 23 hours
        // lies just below that.
        QTest::addRow("gestern") << qint64(tag + 60) << u"gestern"_s;
        QTest::addRow("vorgestern") << 2 * tag << u"vorgestern"_s;
        QTest::addRow("Tage") << 6 * tag << u"vor 6 Tagen"_s;
        // Eight days hold one full week, which has words of its own. The 15 days of the next row
        // hold two and are counted.
        QTest::addRow("letzte Woche") << 8 * tag << u"letzte Woche"_s;
        QTest::addRow("Wochen") << 15 * tag << u"vor 2 Wochen"_s;
        QTest::addRow("letzter Monat") << 40 * tag << u"letzten Monat"_s;
        QTest::addRow("Monate") << 100 * tag << u"vor 3 Monaten"_s;
        QTest::addRow("letztes Jahr") << 400 * tag << u"letztes Jahr"_s;
        QTest::addRow("Jahre") << 800 * tag << u"vor 2 Jahren"_s;
        // A clock set back since the entry was written.
        QTest::addRow("Zukunft") << qint64(-5 * 60) << u"in 5 Minuten"_s;
        QTest::addRow("morgen") << -tag << u"morgen"_s;
    }
    void relativesDatum()
    {
        QFETCH(qint64, sekunden);
        QFETCH(QString, text);
        // A fixed moment in UTC, so the result depends neither on the day of the run nor on the
        // machine's time zone. Summer time begins in Central Europe on this date, which would
        // matter with local times.
        const QDateTime jetzt(QDate(2026, 3, 29), QTime(12, 0), Qt::UTC);
        // Subtracts the column: -300 becomes a moment five minutes ahead and reads "in 5 Minuten".
        QCOMPARE(WortfangMenue::relativesDatum(jetzt.addSecs(-sekunden), jetzt), text);
    }

    void diktatPunkt_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<bool>("bearbeitung");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<Befehl>("befehl");
        QTest::addColumn<bool>("kuerzel");
        QTest::addColumn<bool>("bearbeitenAktiv");
        // After a run the item offers a new dictation, whether the last job was a dictation or an
        // edit. The loop gives both jobs the same three rows.
        for (const bool b : {false, true}) {
            const char* job = b ? "Bearbeitung" : "Diktat";
            QTest::addRow("bereit, %s", job)
                << Fall::bereit << b << u"Diktat starten"_s << true << Befehl::diktatStarten << true << true;
            QTest::addRow("fertig, %s", job)
                << Fall::fertig << b << u"Diktat starten"_s << true << Befehl::diktatStarten << true << true;
            QTest::addRow("fehler, %s", job)
                << Fall::fehler << b << u"Diktat starten"_s << true << Befehl::diktatStarten << true << true;
        }
        // While a run starts or is being processed, the item is a mere label: disabled, without a
        // command and without a shortcut.
        QTest::addRow("laedt, Diktat") << Fall::laedt << false << u"Startet …"_s << false << Befehl::keiner << false
                                       << false;
        QTest::addRow("laedt, Bearbeitung")
            << Fall::laedt << true << u"Auswahl wird gelesen …"_s << false << Befehl::keiner << false << false;
        // The one busy phase in which the item can be chosen. The same item and the same key that
        // started the recording now stop it.
        QTest::addRow("nimmtAuf, Diktat")
            << Fall::nimmtAuf << false << u"Diktat stoppen"_s << true << Befehl::diktatStoppen << true << false;
        QTest::addRow("nimmtAuf, Bearbeitung")
            << Fall::nimmtAuf << true << u"Bearbeiten stoppen"_s << true << Befehl::diktatStoppen << true << false;
        QTest::addRow("verarbeitet, Diktat")
            << Fall::verarbeitet << false << u"Wird verarbeitet …"_s << false << Befehl::keiner << false << false;
        QTest::addRow("verarbeitet, Bearbeitung")
            << Fall::verarbeitet << true << u"Auswahl wird bearbeitet …"_s << false << Befehl::keiner << false << false;
    }
    void diktatPunkt()
    {
        QFETCH(Fall, fall);
        QFETCH(bool, bearbeitung);
        QFETCH(QString, text);
        QFETCH(bool, aktiv);
        QFETCH(Befehl, befehl);
        QFETCH(bool, kuerzel);
        QFETCH(bool, bearbeitenAktiv);
        const Lage l = lageIn(fall, bearbeitung);
        // Position 3 is the dictation item and position 4, read below, the one that edits the
        // selection.
        const Punkt d = punkt(l, 3);
        QCOMPARE(d.text, text);
        QCOMPARE(d.aktiv, aktiv);
        QVERIFY(d.befehl == befehl);
        QCOMPARE(d.kuerzel, kuerzel ? std::optional(QKeySequence(u"Alt+Space"_s)) : std::optional<QKeySequence>());
        const Punkt b = punkt(l, 4);
        QCOMPARE(b.text, u"Auswahl bearbeiten …"_s);
        QCOMPARE(b.aktiv, bearbeitenAktiv);
        // Unlike the dictation item, this one keeps its shortcut while it is disabled.
        QCOMPARE(b.kuerzel, std::optional(QKeySequence(u"Ctrl+Alt+Space"_s)));
    }

    void kuerzelFolgenDenEinstellungen()
    {
        // Setting nothing removes the shortcut. The menu made in init() shows the change at the
        // next question, without being built anew.
        m_kurz->setzen(u"diktat"_s, std::nullopt);
        QCOMPARE(punkt(lageIn(Fall::bereit), 3).kuerzel, std::optional<QKeySequence>());
        m_kurz->setzen(u"bearbeiten"_s, QKeyCombination(Qt::MetaModifier, Qt::Key_E));
        QCOMPARE(punkt(lageIn(Fall::bereit), 4).kuerzel, std::optional(QKeySequence(u"Meta+E"_s)));
        // The paste-last and copy-last items show the keys the user chose, and none once removed.
        m_kurz->setzen(u"letztesEinfuegen"_s, QKeyCombination(Qt::AltModifier, Qt::Key_P));
        QCOMPARE(punkt(lageIn(Fall::bereit), 9).kuerzel, std::optional(QKeySequence(u"Alt+P"_s)));
        m_kurz->setzen(u"letztesKopieren"_s, std::nullopt);
        QCOMPARE(punkt(lageIn(Fall::bereit), 10).kuerzel, std::optional<QKeySequence>());
    }

    // A shortcut that does not work is not offered beside its item: one this keyboard layout cannot
    // make, or one another program holds; held again, it shows again.
    void kuerzelNurWennEsWirkt()
    {
        // Empty handlers are enough: the test looks at whether a key is held, not at what pressing
        // it does.
        m_kurz->beiTasteGedrueckt(u"diktat"_s, this, [] {});
        m_kurz->beiTasteGedrueckt(u"bearbeiten"_s, this, [] {});
        QCOMPARE(punkt(lageIn(Fall::bereit), 3).kuerzel, std::optional(QKeySequence(u"Alt+Space"_s)));
        // The space key is part of both shortcuts, so a layout that cannot make it takes both
        // items' keys away at once.
        m_greifer.ohneSymbol.append(Qt::Key_Space);
        // Reports the changed layout. The menu is asked after this call, here and below, when the
        // shortcuts have had the chance to look again.
        m_greifer.belegungWechseln();
        // The item itself stays and keeps its text; just the key beside it goes.
        QCOMPARE(punkt(lageIn(Fall::bereit), 3).text, u"Diktat starten"_s);
        QCOMPARE(punkt(lageIn(Fall::bereit), 3).kuerzel, std::optional<QKeySequence>());
        QCOMPARE(punkt(lageIn(Fall::bereit), 4).kuerzel, std::optional<QKeySequence>());
        m_greifer.ohneSymbol.clear();
        // The other program holds this one combination. Alt+Space uses the same key with other
        // modifiers and comes back.
        m_greifer.fremd.append(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space));
        m_greifer.belegungWechseln();
        QCOMPARE(punkt(lageIn(Fall::bereit), 3).kuerzel, std::optional(QKeySequence(u"Alt+Space"_s)));
        QCOMPARE(punkt(lageIn(Fall::bereit), 4).kuerzel, std::optional<QKeySequence>());
        m_greifer.fremd.clear();
        m_greifer.belegungWechseln();
        QCOMPARE(punkt(lageIn(Fall::bereit), 4).kuerzel, std::optional(QKeySequence(u"Ctrl+Alt+Space"_s)));
        // So do the paste-last and copy-last items.
        m_kurz->beiTasteGedrueckt(u"letztesEinfuegen"_s, this, [] {});
        m_kurz->beiTasteGedrueckt(u"letztesKopieren"_s, this, [] {});
        QCOMPARE(punkt(lageIn(Fall::bereit), 10).kuerzel, std::optional(QKeySequence(u"Ctrl+Meta+C"_s)));
        m_greifer.fremd.append(QKeyCombination(Qt::ControlModifier | Qt::MetaModifier, Qt::Key_V));
        // One item for each reason: V is held by another program and C cannot be made on this
        // layout. Both must lose their keys.
        m_greifer.ohneSymbol.append(Qt::Key_C);
        m_greifer.belegungWechseln();
        QCOMPARE(punkt(lageIn(Fall::bereit), 9).kuerzel, std::optional<QKeySequence>());
        QCOMPARE(punkt(lageIn(Fall::bereit), 10).kuerzel, std::optional<QKeySequence>());
    }

    // modus and eigenerAktiv are stored values, the own mode by its id. The title begins with
    // "Standard" while the automatic choice is on, since a run may then differ from it, and with
    // "Modus" when it is off.
    void modusMenueGespeichert_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("eigenerAktiv");
        QTest::addColumn<bool>("automatikAus");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("auswahl");
        QTest::addRow("Automatik an") << u"note"_s << QString() << false << u"Standard: Notiz"_s << u"note"_s;
        QTest::addRow("Automatik aus") << u"note"_s << QString() << true << u"Modus: Notiz"_s << u"note"_s;
        // Stored under its display name instead of its id; it is still recognised and the entry
        // "email" is checked.
        QTest::addRow("alter Name") << u"E-Mail"_s << QString() << false << u"Standard: E-Mail"_s << u"email"_s;
        // A value that no mode knows falls back to "message" instead of leaving the menu without a
        // check.
        QTest::addRow("unbekannt") << u"quatsch"_s << QString() << false << u"Standard: Nachricht"_s << u"message"_s;
        QTest::addRow("eigener Modus") << u"message"_s << u"team"_s << false << u"Standard: Team"_s << u"team"_s;
        // The own mode rests on "message", but the stored mode is now "email". The two no longer
        // fit together, so the own mode is passed over.
        QTest::addRow("eigener Modus, Grundlage gewechselt")
            << u"email"_s << u"team"_s << false << u"Standard: E-Mail"_s << u"email"_s;
        // The id has no entry in the stored list, so the mode below it counts.
        QTest::addRow("eigener Modus, nicht gespeichert")
            << u"message"_s << u"weg"_s << false << u"Standard: Nachricht"_s << u"message"_s;
    }
    void modusMenueGespeichert()
    {
        QFETCH(QString, modus);
        QFETCH(QString, eigenerAktiv);
        QFETCH(bool, automatikAus);
        QFETCH(QString, titel);
        QFETCH(QString, auswahl);
        // The one own mode that exists here has the id "team" and rests on "message".
        s().set(Einstellung::eigeneModi.name(),
                EigenerModus::alsJson({{u"team"_s, u"Team"_s, QString(), u"message"_s}}));
        s().set(Einstellung::dictationMode.name(), modus);
        s().set(Einstellung::eigenerModusAktiv.name(), eigenerAktiv);
        s().set(Einstellung::modusAutomatikAus.name(), automatikAus);
        // A finished run's mode no longer counts.
        Lage l = lageIn(Fall::bereit);
        // "Nur Transkript" would be checked if this mode counted. In the ready state the stored
        // one has to win.
        l.laufModus = LaufModus(DictationMode::raw, Quelle::manuell, true);
        const Punkt menue = modusMenue(l);
        QVERIFY(menue.art == Punkt::Art::untermenue);
        QCOMPARE(menue.text, titel);
        QCOMPARE(gewaehlt(menue), auswahl);
        // Own modes stand between the built-in ones and "Nur Transkript", which stays last.
        QCOMPARE(texte(menue.eintraege), (QStringList{u"Nachricht"_s, u"E-Mail"_s, u"Notiz"_s, u"KI-Prompt"_s,
                                                      u"Team"_s, u"Nur Transkript"_s}));
    }

    // The stored mode is "note" and the run's is "email", so title and check show which of the two
    // was used. A signal word and the automatic choice add a note on where the mode came from; a
    // manual or global one adds none.
    void modusMenueImLauf_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<bool>("bearbeitung");
        QTest::addColumn<Quelle>("quelle");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("auswahl");
        QTest::addRow("Signalwort") << Fall::nimmtAuf << false << Quelle::signalwort << u"Modus: E-Mail · per Stimme"_s
                                    << u"email"_s;
        QTest::addRow("Automatik") << Fall::verarbeitet << false << Quelle::automatik
                                   << u"Modus: E-Mail · automatisch"_s << u"email"_s;
        QTest::addRow("manuell") << Fall::laedt << false << Quelle::manuell << u"Modus: E-Mail"_s << u"email"_s;
        // A run that has just finished still shows its mode; in the plain ready state it no longer
        // counts.
        QTest::addRow("global, fertig") << Fall::fertig << false << Quelle::global << u"Modus: E-Mail"_s << u"email"_s;
        // An edit of the selection has no use for the run's mode, so the stored default shows even
        // while it records.
        QTest::addRow("Bearbeitung") << Fall::nimmtAuf << true << Quelle::signalwort << u"Standard: Notiz"_s
                                     << u"note"_s;
    }
    void modusMenueImLauf()
    {
        QFETCH(Fall, fall);
        QFETCH(bool, bearbeitung);
        QFETCH(Quelle, quelle);
        QFETCH(QString, titel);
        QFETCH(QString, auswahl);
        s().set(Einstellung::dictationMode.name(), u"note"_s);
        Lage l = lageIn(fall, bearbeitung);
        l.laufModus = LaufModus(DictationMode::email, quelle, true);
        const Punkt menue = modusMenue(l);
        QCOMPARE(menue.text, titel);
        QCOMPARE(gewaehlt(menue), auswahl);
    }

    void modusMenueEigenerLauf()
    {
        s().set(Einstellung::eigeneModi.name(),
                EigenerModus::alsJson({{u"team"_s, u"Team"_s, QString(), u"message"_s}}));
        Lage l = lageIn(Fall::nimmtAuf);
        l.laufModus = LaufModus(DictationMode::message, Quelle::manuell, true);
        // The id goes before the mode it rests on: without it the title would name "Nachricht".
        // The name shown comes from the stored list.
        l.laufModus->eigenerModusID = u"team"_s;
        const Punkt menue = modusMenue(l);
        QCOMPARE(menue.text, u"Modus: Team"_s);
        QCOMPARE(gewaehlt(menue), u"team"_s);
    }

    // The store keeps one list together with the stamp it was worked out for, and works it out
    // again when another stamp is passed.
    void speichenVorrat()
    {
        MenueSpeichenVorrat vorrat;
        int berechnet = 0;
        // The name carries the number of the calculation, so a repeated number means that the kept
        // list was returned.
        const auto berechnen = [&berechnet] {
            ++berechnet;
            return QList<ModusRad::Speiche>{{u"message"_s, QString::number(berechnet), false, QString()}};
        };
        QCOMPARE(vorrat.speichen(std::nullopt, berechnen).first().name, u"1"_s);
        QCOMPARE(vorrat.speichen(std::nullopt, berechnen).first().name, u"1"_s);
        QCOMPARE(vorrat.speichen(QByteArray("[]"), berechnen).first().name, u"2"_s);
        QCOMPARE(vorrat.speichen(QByteArray("[]"), berechnen).first().name, u"2"_s);
        // The same JSON with other bytes. The stamp is compared as it is, not parsed, so this
        // counts as a change.
        QCOMPARE(vorrat.speichen(QByteArray("[ ]"), berechnen).first().name, u"3"_s);
        // The first stamp again, yet a fourth calculation: an earlier list is not kept beside the
        // latest.
        QCOMPARE(vorrat.speichen(std::nullopt, berechnen).first().name, u"4"_s);
        // An empty list is never kept.
        MenueSpeichenVorrat leer;
        int leerBerechnet = 0;
        const auto nichts = [&leerBerechnet] {
            ++leerBerechnet;
            return QList<ModusRad::Speiche>();
        };
        // The same stamp twice, and still two calculations, because the first gave nothing worth
        // keeping.
        leer.speichen(std::nullopt, nichts);
        leer.speichen(std::nullopt, nichts);
        QCOMPARE(leerBerechnet, 2);
    }

    void neuerEigenerModusErscheint()
    {
        // Four built-in modes and "Nur Transkript". An own mode takes index 4 and moves the last
        // one down.
        QCOMPARE(modusMenue(lageIn(Fall::bereit)).eintraege.size(), 5);
        s().set(Einstellung::eigeneModi.name(),
                EigenerModus::alsJson({{u"team"_s, u"Team"_s, QString(), u"message"_s}}));
        QCOMPARE(texte(modusMenue(lageIn(Fall::bereit)).eintraege).at(4), u"Team"_s);
        // The id stays and the name changes. The stored bytes differ, so the kept entries are
        // replaced and the new name shows.
        s().set(Einstellung::eigeneModi.name(),
                EigenerModus::alsJson({{u"team"_s, u"Kunden"_s, QString(), u"message"_s}}));
        QCOMPARE(texte(modusMenue(lageIn(Fall::bereit)).eintraege).at(4), u"Kunden"_s);
        // The stamp is the stored setting itself, byte for byte.
        QCOMPARE(m->speichenVorrat().stempel(), s().data(Einstellung::eigeneModi.name()));
    }

    void mikrofonMenue_data()
    {
        QTest::addColumn<std::optional<QString>>("gewaehlt");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("auswahl");
        QTest::addRow("Systemstandard") << std::optional<QString>() << u"Systemstandard"_s << u"<keiner>"_s;
        QTest::addRow("Headset") << std::optional(u"b"_s) << u"Headset & Co"_s << u"b"_s;
        // The chosen device is not among those connected. The title says so, and no entry is
        // checked, not even the system default.
        QTest::addRow("nicht verbunden") << std::optional(u"weg"_s) << u"nicht verbunden"_s << QString();
    }
    void mikrofonMenue()
    {
        QFETCH(std::optional<QString>, gewaehlt);
        QFETCH(QString, titel);
        QFETCH(QString, auswahl);
        Lage l = lageIn(Fall::bereit);
        // The name holds a plain "&". The model leaves it as it is; doubling it for Qt is left to
        // the QMenu.
        l.mikrofone = {{u"a"_s, u"USB-Mikro"_s}, {u"b"_s, u"Headset & Co"_s}};
        l.gewaehltesMikrofon = gewaehlt;
        l.mikrofonTitel = titel;
        const Punkt menue = punkt(l, 6);
        QCOMPARE(menue.text, u"Mikrofon: "_s + titel);
        QCOMPARE(texte(menue.eintraege), (QStringList{u"Systemstandard"_s, u"USB-Mikro"_s, u"Headset & Co"_s}));
        // The leading colons are needed: QFETCH has made a local variable of the same name, which
        // hides the function.
        QCOMPARE(::gewaehlt(menue), auswahl);
    }

    void updatePunkt()
    {
        QCOMPARE(punkt(lageIn(Fall::bereit), 14).text, u"Nach Updates suchen …"_s);
        // Disabled items say why.
        QCOMPARE(punkt(lageIn(Fall::bereit), 14).tipp, u"In dieser Ausgabe ist keine Update-Adresse eingetragen."_s);
        const Punkt hilfe = punkt(lageIn(Fall::bereit), 15);
        // A build with a website enables the item and needs no reason; a build without one
        // disables it and says why.
        QCOMPARE(hilfe.tipp, hilfe.aktiv ? QString() : u"In dieser Ausgabe ist keine Website eingetragen."_s);
        m_updater->updateGefunden({u"2.1"_s, u"210"_s, {}, {}}, false);
        const Punkt u = punkt(lageIn(Fall::bereit), 14);
        QCOMPARE(u.text, u"Version 2.1 installieren …"_s);
        // Knowing a version changes the text but does not enable the item, since the updater was
        // still not started.
        QVERIFY(!u.aktiv);
        // Without a controller the action does nothing and fails nothing.
        m->ausfuehren(Befehl::update);
    }

    // Compared with the function that reads the build's address rather than with a fixed value, so
    // the test holds for builds with and without a website.
    void hilfeAdresse()
    {
        // This build's own site, if any, decides whether the item can be chosen.
        QCOMPARE(punkt(lageIn(Fall::bereit), 15).aktiv,
                 UeberTab::hilfeAdresse(QStringLiteral(WORTFANG_WEBSEITE)).has_value());
    }

    // A pick the running dictation cannot take changes only the default, and the overlay says so
    // even while the dictation is busy.
    void modusWahlMeldung_data()
    {
        // The three states differ in where the pick goes: into the default, into the run, or into
        // the default together with a note.
        QTest::addColumn<int>("zustand"); // 0 idle, 1 recording, 2 recording without a run mode
        QTest::addColumn<QStringList>("hinweise");
        QTest::addColumn<QString>("global");
        QTest::addRow("Leerlauf") << 0 << QStringList() << u"email"_s;
        // The run takes the mode, so the stored default stays "note" and the overlay has nothing
        // to explain.
        QTest::addRow("Lauf übernimmt") << 1 << QStringList() << u"note"_s;
        QTest::addRow("Lauf übernimmt nicht") << 2 << QStringList{u"Standard: E-Mail"_s} << u"email"_s;
    }
    void modusWahlMeldung()
    {
        QFETCH(int, zustand);
        QFETCH(QStringList, hinweise);
        QFETCH(QString, global);
        s().set(Einstellung::dictationMode.name(), u"note"_s);
        if (zustand > 0)
            QVERIFY(p.starten());
        // Takes the mode away from a recording that goes on, which leaves the pick nothing to
        // change in it.
        if (zustand == 2)
            p.c->setLaufModus(std::nullopt);
        // Emptied after the start of the dictation, so that the comparison covers what the pick
        // itself shows.
        OverlayFenster::shared().verlaufLeeren();
        m->ausfuehren(Befehl::modusWaehlen, u"email"_s);
        QCOMPARE(p.hinweise(), hinweise);
        QCOMPARE(s().string(Einstellung::dictationMode.name()), std::optional(global));
        if (zustand == 1)
            QCOMPARE(p.c->laufModus()->kennung, u"email"_s);
    }

    // Records the window actions in the order of their calls. The help address arrives as text in
    // the same list.
    void handlungen()
    {
        QStringList gerufen;
        WortfangMenue::Handlungen h;
        h.einstellungenOeffnen = [&] { gerufen.append(u"einstellungen"_s); };
        h.einrichtungOeffnen = [&] { gerufen.append(u"einrichtung"_s); };
        h.verlaufOeffnen = [&] { gerufen.append(u"verlauf"_s); };
        h.beenden = [&] { gerufen.append(u"beenden"_s); };
        h.adresseOeffnen = [&](const QUrl& u) { gerufen.append(u.toString()); };
        WortfangMenue menue(*p.c, quellen(), h);
        // keiner is in the list to show that it calls nothing. Help comes before the end, so its
        // address, where the build has one, stands between "verlauf" and "beenden".
        for (const Befehl b : {Befehl::einstellungen, Befehl::einrichtung, Befehl::verlauf, Befehl::hilfe,
                               Befehl::beenden, Befehl::keiner})
            menue.ausfuehren(b);
        QStringList erwartet{u"einstellungen"_s, u"einrichtung"_s, u"verlauf"_s};
        if (const auto hilfe = UeberTab::hilfeAdresse(QStringLiteral(WORTFANG_WEBSEITE)))
            erwartet.append(hilfe->toString());
        erwartet.append(u"beenden"_s);
        QCOMPARE(gerufen, erwartet);
        // Unset window actions only log.
        WortfangMenue ohne(*p.c, quellen(), {});
        // Must return without calling the empty function, which would throw.
        ohne.ausfuehren(Befehl::einstellungen);
        QVERIFY(DiktatPruefstand::imProtokoll(u"Menü: Einstellungen nicht verbunden"_s));
    }

    // ---- The QMenu ----

    void qmenuFolgtDemModell()
    {
        // An "&" in a name marks a shortcut letter in a QMenu unless it is doubled. This name
        // shows whether the menu does that.
        s().set(Einstellung::eigeneModi.name(),
                EigenerModus::alsJson({{u"team"_s, u"R&D"_s, QString(), u"message"_s}}));
        MenueLeiste leiste(*p.c, quellen());
        // Compares each action with the item at the same position, submenus included. A failing
        // QCOMPARE leaves just this lambda, so the callers ask currentTestFailed() before they go
        // on.
        const auto vergleichen = [this, &leiste] {
            // Taken from the bar's own model, not from m, so both sides come from the same object.
            const QList<Punkt> punkte = leiste.modell().punkte();
            const QList<QAction*> aktionen = leiste.menue().actions();
            QCOMPARE(aktionen.size(), punkte.size());
            for (int i = 0; i < punkte.size(); ++i) {
                const Punkt& pt = punkte.at(i);
                QAction* a = aktionen.at(i);
                QCOMPARE(a->isSeparator(), pt.art == Punkt::Art::trenner);
                // A separator has no text, state or shortcut worth comparing.
                if (pt.art == Punkt::Art::trenner)
                    continue;
                // Turns the doubled "&&" back into the "&" of the model before the two are
                // compared.
                QCOMPARE(QString(a->text()).replace(u"&&"_s, u"&"_s), pt.text);
                QCOMPARE(a->isEnabled(), pt.aktiv);
                // Without a tooltip of its own a QAction answers with its text, so an empty one in
                // the model cannot be compared.
                if (!pt.tipp.isEmpty())
                    QCOMPARE(a->toolTip(), pt.tipp);
                QCOMPARE(a->shortcut(), pt.kuerzel.value_or(QKeySequence()));
                QCOMPARE(a->menu() != nullptr, pt.art == Punkt::Art::untermenue);
                if (!a->menu())
                    continue;
                const QList<QAction*> eintraege = a->menu()->actions();
                QCOMPARE(eintraege.size(), pt.eintraege.size());
                for (int j = 0; j < eintraege.size(); ++j) {
                    QCOMPARE(QString(eintraege.at(j)->text()).replace(u"&&"_s, u"&"_s), pt.eintraege.at(j).text);
                    QVERIFY(eintraege.at(j)->isCheckable());
                    QCOMPARE(eintraege.at(j)->isChecked(), pt.eintraege.at(j).gewaehlt);
                }
            }
        };
        vergleichen();
        if (QTest::currentTestFailed())
            return;
        QAction* starten = leiste.menue().actions().at(3);
        QCOMPARE(starten->text(), u"Diktat starten"_s);
        starten->trigger();
        // The phase has changed by the time trigger() returns. The recording itself begins later
        // and is waited for.
        QVERIFY(!p.ist(Fall::bereit));
        QVERIFY(p.warten([this] { return p.ist(Fall::nimmtAuf); }));
        // Rebuilt after the action, not during it.
        QVERIFY(p.warten([&leiste] { return leiste.menue().actions().at(3)->text() == u"Diktat stoppen"_s; }));
        vergleichen();
        if (QTest::currentTestFailed())
            return;

        // A mode picked in the submenu reaches the running dictation.
        QMenu* modi = leiste.menue().actions().at(5)->menu();
        // Entry 1 is "E-Mail". The title then carries no note on its source, because the pick was
        // made by hand.
        modi->actions().at(1)->trigger();
        QCOMPARE(p.c->laufModus()->kennung, u"email"_s);
        QVERIFY(p.warten([&leiste] { return leiste.menue().actions().at(5)->text() == u"Modus: E-Mail"_s; }));
        vergleichen();
        if (QTest::currentTestFailed())
            return;

        leiste.menue().actions().at(3)->trigger();
        QVERIFY(p.warten([this] { return !p.ist(Fall::nimmtAuf); }));
        // Rebuilding leaves no submenus of earlier builds behind.
        QCOMPARE(leiste.menue().findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    }

    // A desktop panel names the items by their actions' ids: an item that stays keeps its action
    // through every rebuild, so a click sent for the menu the user saw still reaches that item.
    void bleibendePunkteBehaltenIhreAktion()
    {
        QStringList gerufen;
        MenueLeiste leiste(*p.c, quellen());
        leiste.setEinstellungenOeffnen([&] { gerufen.append(u"einstellungen"_s); });
        // Pointers, not texts: the comparisons below ask whether these are still the same objects.
        const QList<QAction*> vorher = leiste.menue().actions();
        QMenu* modi = vorher.at(5)->menu();
        QVERIFY(modi);
        const QList<QAction*> modusEintraege = modi->actions();

        // Opening the menu in a panel rebuilds it.
        leiste.neuAufbauen();
        QCOMPARE(leiste.menue().actions(), vorher);
        QCOMPARE(modi->actions(), modusEintraege);

        // A new text, another state, a dictation that runs: only the item whose command changed
        // ("Diktat starten" became "Diktat stoppen") is a new one.
        m_updater->updateGefunden({u"2.1"_s, u"210"_s, {}, {}}, false);
        // From here on the phase differs and, through the update found above, so does a text; the
        // rebuild has to cope with both at once.
        QVERIFY(p.starten());
        leiste.neuAufbauen();
        const QList<QAction*> nachher = leiste.menue().actions();
        QCOMPARE(nachher.size(), vorher.size());
        for (int i = 0; i < nachher.size(); ++i) {
            // Position 3 is left out because its command changed from start to stop. Position 14
            // got another text but kept its command, and so its action.
            if (i != 3)
                QCOMPARE(nachher.at(i), vorher.at(i));
        }
        // A late click on the old "Diktat starten" must not stop the recording, so the new command
        // needs a new object.
        QVERIFY(nachher.at(3) != vorher.at(3));
        QCOMPARE(nachher.at(3)->text(), u"Diktat stoppen"_s);
        QCOMPARE(nachher.at(14)->text(), u"Version 2.1 installieren …"_s);
        QCOMPARE(modi->actions(), modusEintraege);
        QCOMPARE(leiste.menue().findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);

        // The action the panel knew still does what it said.
        QCOMPARE(vorher.at(13)->text(), u"Einstellungen …"_s);
        // Triggered through the pointer taken before both rebuilds, as a panel with an older menu
        // would do.
        vorher.at(13)->trigger();
        QCOMPARE(gerufen, QStringList{u"einstellungen"_s});
        leiste.menue().actions().at(3)->trigger();
        QVERIFY(p.warten([this] { return !p.ist(Fall::nimmtAuf); }));
    }

    // The windows that stand in for the tray menu on a desktop without a tray host get the menu's own
    // action objects: one per item, the same in the tray menu and in the window, through every
    // rebuild, with the menu's text and the menu's effect.
    void fensterTeilenDieAktionenDesMenues()
    {
        using Eintrag = Fenstermenue::Eintrag;
        QStringList gerufen;
        MenueLeiste leiste(*p.c, quellen());
        leiste.setEinstellungenOeffnen([&] { gerufen.append(u"einstellungen"_s); });
        leiste.setVerlaufOeffnen([&] { gerufen.append(u"verlauf"_s); });
        leiste.setEinrichtungOeffnen([&] { gerufen.append(u"einrichtung"_s); });
        // The end has no setter on the bar here and is set on the model's own table of actions.
        leiste.modell().handlungen().beenden = [&] { gerufen.append(u"beenden"_s); };
        Fenstermenue fenster;
        leiste.anbieten(fenster);
        // Pairs an entry of the window with its position in the menu, the same positions that
        // aufbau() fixes.
        const QList<std::pair<Eintrag, int>> plaetze{{Eintrag::verlauf, 8},
                                                     {Eintrag::letztesEinfuegen, 9},
                                                     {Eintrag::einrichtung, 12},
                                                     {Eintrag::einstellungen, 13},
                                                     {Eintrag::beenden, 17}};
        // Compares pointers: an action with the same text but made a second time would fail.
        const auto gleich = [&] {
            const QList<QAction*> menue = leiste.menue().actions();
            for (const auto& [eintrag, platz] : plaetze) {
                QVERIFY(fenster.aktion(eintrag));
                QCOMPARE(fenster.aktion(eintrag), menue.at(platz));
            }
        };
        gleich();
        QCOMPARE(fenster.aktion(Eintrag::verlauf)->text(), u"Verlauf …"_s);
        QCOMPARE(fenster.aktion(Eintrag::einrichtung)->text(), u"Einrichtung …"_s);
        QCOMPARE(fenster.aktion(Eintrag::beenden)->text(), u"Beenden"_s);
        // A dictation that runs rebuilds the menu around them.
        QVERIFY(p.starten());
        leiste.neuAufbauen();
        gleich();
        // Ends the recording and rebuilds once more, so the actions are compared in the idle, the
        // running and the ended state.
        leiste.menue().actions().at(3)->trigger();
        QVERIFY(p.warten([this] { return !p.ist(Fall::nimmtAuf); }));
        leiste.neuAufbauen();
        gleich();

        // A window shows them only while no tray host shows the menu; clicked there, they do what
        // the menu's items do.
        QVERIFY(!fenster.zeigt(Eintrag::beenden));
        // Takes the tray away. The entries were there before, but the window did not show them.
        fenster.setOhneInfobereich(true);
        for (const auto& [eintrag, platz] : plaetze)
            QVERIFY(fenster.zeigt(eintrag));
        QVERIFY(fenster.ausloesen(Eintrag::verlauf));
        QVERIFY(fenster.ausloesen(Eintrag::einrichtung));
        QVERIFY(fenster.ausloesen(Eintrag::einstellungen));
        QVERIFY(fenster.ausloesen(Eintrag::beenden));
        // The end is triggered a second time, now from the menu. The two "beenden" at the end of
        // the list show that both ways have the same effect.
        leiste.menue().actions().at(17)->trigger();
        QCOMPARE(gerufen,
                 (QStringList{u"verlauf"_s, u"einrichtung"_s, u"einstellungen"_s, u"beenden"_s, u"beenden"_s}));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestWortfangMenue)
#include "tst_WortfangMenue.moc"
