/*
 * Checks Mitschrift, which appends dictated texts to one Markdown file per day: its switches,
 * folder choice, permissions, escaping, entry format and behaviour when the day file cannot be
 * written. The text functions are compared directly with tables of expected strings. The writing
 * tests hand entries to schreiben, drain the writer, let its report arrive, and only then look at
 * the file, its mode, the entry count and the last error; without that order they would read too
 * early. init points the setting at an unused folder for each test row, so the rows share little
 * beyond the temporary base directory and the documents folder in it.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "verlauf/Mitschrift.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// QTest::addColumn and QFETCH pass values by meta type, so the optional strings in ort_data need
// this declaration.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMitschrift : public QObject {
    Q_OBJECT

    QTemporaryDir m_basis;
    // The folder configured for the running test. init only chooses the path and does not create
    // it, so a test can tell from its absence that nothing was written.
    QString m_ordner;
    // The documents folder named in user-dirs.dirs; the default transcript folder is expected
    // directly below it.
    QString m_dokumente;

    // Returns the permission bits including setuid, setgid and sticky, or -1 when stat fails, so a
    // missing file cannot pass for one with mode 0.
    static int modus(const QString& pfad)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    // A missing or unreadable file gives the same empty string as an empty one, so callers compare
    // against text that is not empty.
    static QString lesen(const QString& pfad)
    {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Rebuilds the name the writer has to use: the day in the system's time zone plus the device
    // suffix, for example 2026-03-02-mac.md.
    QString tagesDatei(const QDateTime& zeit) const
    {
        return QDir(m_ordner).filePath(Mitschrift::tagesSchluessel(zeit, QTimeZone::systemTimeZone()) +
                                       QStringLiteral("-mac.md"));
    }
    // Lets the writer finish and its report reach the main thread.
    static void fertig()
    {
        // A failing QVERIFY returns only from this helper; the calling test is marked as failed
        // but still runs its own checks.
        QVERIFY(Mitschrift::schreibwegLeeren(5));
        // Events posted to this thread are delivered only when it processes them; several rounds
        // also catch events posted while earlier ones are handled.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // The umask makes a plainly created file 0644 (0666 without 022), which rechte relies on for
    // its older day file. The folder record has to be written before a test first asks for the
    // default folder.
    void initTestCase()
    {
        ::umask(022);
        // The desktop's documents folder, as xdg-user-dirs records it (read once per process).
        m_dokumente = m_basis.filePath(QStringLiteral("Papiere"));
        // open does not create directories, so the one in XDG_CONFIG_HOME must already exist.
        QFile verzeichnisse(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(verzeichnisse.open(QIODevice::WriteOnly));
        verzeichnisse.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"" +
                            QFile::encodeName(m_dokumente) + "\"\n");
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        // Neither the UUID directory nor the folder in it exists yet, so a successful write has to
        // create both levels.
        m_ordner = m_basis.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/Mitschrift"));
        UserDefaults::standard().set(Einstellung::mitschriftOrdner.name(), m_ordner);
    }

    // Both settings are off switches, so the expected result is inverted: a stored boolean false
    // turns the feature on. A missing value and the text "false" both leave it off, which keeps a
    // wrongly typed setting from starting the transcript.
    void schalter_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<bool>("an");
        QTest::addRow("fehlt") << QVariant() << false;
        QTest::addRow("false") << QVariant(false) << true;
        QTest::addRow("true") << QVariant(true) << false;
        QTest::addRow("Text false") << QVariant(QStringLiteral("false")) << false;
    }

    void schalter()
    {
        QFETCH(QVariant, wert);
        QFETCH(bool, an);
        UserDefaults::standard().set(Einstellung::mitschriftAus.name(), wert);
        UserDefaults::standard().set(Einstellung::mitschriftHerkunftAus.name(), wert);
        QCOMPARE(Mitschrift::aktiv(), an);
        QCOMPARE(Mitschrift::herkunftAktiv(), an);
    }

    // An empty stored path counts as no choice and leads back to the default folder. The expected
    // path also shows that user-dirs.dirs was honoured, since "Papiere" is not a usual documents
    // name.
    void ordner()
    {
        QCOMPARE(Mitschrift::ordner(), m_ordner);
        UserDefaults::standard().set(Einstellung::mitschriftOrdner.name(), QString());
        QCOMPARE(Mitschrift::ordner(), Mitschrift::standardOrdner());
        QCOMPARE(Mitschrift::standardOrdner(), m_dokumente + QStringLiteral("/Wortfang"));
        QCOMPARE(Mitschrift::modi(),
                 (QSet<QString>{QStringLiteral("note"), QStringLiteral("ai_prompt"), QStringLiteral("raw")}));
    }

    // Transcripts are private like the program's other data; a folder the user chose and made
    // keeps its mode.
    void rechte_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<int>("vorher"); // the folder's mode before; -1: not there
        QTest::addColumn<int>("ordnerDanach");
        // The default folder ends at 0700 whether it is new or was 0755 before. A chosen folder
        // gets 0700 only when the writer creates it.
        QTest::addRow("Standardordner neu") << true << -1 << 0700;
        QTest::addRow("Standardordner einer älteren Fassung") << true << 0755 << 0700;
        QTest::addRow("gewählter Ordner neu") << false << -1 << 0700;
        QTest::addRow("gewählter Ordner vorhanden") << false << 0755 << 0755;
    }

    void rechte()
    {
        QFETCH(bool, standard);
        QFETCH(int, vorher);
        QFETCH(int, ordnerDanach);
        const QString ordner = standard ? Mitschrift::standardOrdner() : m_ordner;
        // Both rows for the default folder use the same path, so without this the remains of an
        // earlier run of the test would make "neu" untrue.
        QDir(ordner).removeRecursively();
        // init has stored m_ordner; emptying the setting is what sends the writer to the default
        // folder.
        if (standard)
            UserDefaults::standard().set(Einstellung::mitschriftOrdner.name(), QString());
        const QString alt = ordner + QStringLiteral("/2020-01-01-mac.md");
        if (vorher >= 0) {
            QVERIFY(QDir().mkpath(ordner));
            // The umask does not apply to chmod, so the folder has exactly the mode of the row.
            QVERIFY(::chmod(QFile::encodeName(ordner).constData(), mode_t(vorher)) == 0);
            // An older day file with mode 0644, there to show whether the writer also changes
            // files it does not write to.
            QFile f(alt);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // One timestamp serves for writing, counting and the file name, so a run across midnight
        // still looks at a single day.
        const QDateTime zeit = QDateTime::currentDateTime();
        Mitschrift::schreiben(QStringLiteral("Text"), QStringLiteral("Notiz"), std::nullopt, zeit);
        fertig();
        QCOMPARE(Mitschrift::ordner(), ordner);
        QCOMPARE(Mitschrift::eintraege(zeit), 1);
        QCOMPARE(modus(ordner), ordnerDanach);
        // The new day file is 0600 in each row, even in a chosen folder that stays at 0755.
        QCOMPARE(modus(QDir(ordner).filePath(Mitschrift::tagesSchluessel(zeit, QTimeZone::systemTimeZone()) +
                                             QStringLiteral("-mac.md"))),
                 0600);
        // Where the folder is tightened to 0700, the older file goes from 0644 to 0600 with it;
        // where the folder keeps 0755, the file keeps 0644.
        if (vorher >= 0)
            QCOMPARE(modus(alt), ordnerDanach == 0700 ? 0600 : 0644);
    }

    // Text must not look like the transcript's own structure. One or two hashes at the start are
    // escaped, because entries begin with "## "; three are left alone, as such a line is not
    // counted as an entry. The backslash goes before the first character that is not a blank or
    // tab, so indentation survives.
    void maskieren_data()
    {
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("ergebnis");
        QTest::addRow("zwei Rauten") << "## Titel"
                                     << "\\## Titel";
        QTest::addRow("Raute am Wort") << "#Wort"
                                       << "\\#Wort";
        QTest::addRow("eingerückte Raute") << "  # Titel"
                                           << "  \\# Titel";
        QTest::addRow("drei Striche") << "---"
                                      << "\\---";
        // Under a line of text, Markdown reads a lone dash as a heading underline. With a word
        // after it, as in "- Punkt", it is a list item and stays.
        QTest::addRow("ein Strich") << "-"
                                    << "\\-";
        QTest::addRow("Gleichheitszeichen") << "= ="
                                            << "\\= =";
        QTest::addRow("drei Sterne") << "***"
                                     << "\\***";
        QTest::addRow("drei Rauten bleiben") << "### Titel"
                                             << "### Titel";
        QTest::addRow("Aufzählung bleibt") << "- Punkt"
                                           << "- Punkt";
        // Markdown needs at least three stars or underscores for a rule, so two of them are
        // ordinary text.
        QTest::addRow("zwei Sterne bleiben") << "**"
                                             << "**";
        QTest::addRow("Unterstriche bleiben") << "_ _"
                                              << "_ _";
        QTest::addRow("Raute mitten") << "a # b"
                                      << "a # b";
        QTest::addRow("Strich am Wort") << "-a-"
                                        << "-a-";
        QTest::addRow("Tab vorn") << "\t## x"
                                  << "\t\\## x";
    }

    void maskieren()
    {
        QFETCH(QString, zeile);
        QFETCH(QString, ergebnis);
        QCOMPARE(Mitschrift::textMaskieren(zeile), ergebnis);
    }

    // CRLF must become one line break and not two, and a lone CR counts as a break as well.
    // Masking works line by line: the dashes are escaped although the text begins with a harmless
    // line.
    void zeilenumbrueche()
    {
        QCOMPARE(Mitschrift::textMaskieren(QStringLiteral("eins\r\nzwei\rdrei")), QStringLiteral("eins\nzwei\ndrei"));
        QCOMPARE(Mitschrift::textMaskieren(QStringLiteral("a\n\n---")), QStringLiteral("a\n\n\\---"));
    }

    void ort_data()
    {
        QTest::addColumn<std::optional<QString>>("herkunft");
        QTest::addColumn<std::optional<QString>>("ergebnis");
        using O = std::optional<QString>;
        // The prefix "Firefox — " has 10 characters, so these strings are 59, 60 and 61 long,
        // around the limit of 60.
        const QString worte59 = QStringLiteral("Firefox — ") + QString(49, u'x');
        const QString worte60 = worte59 + u'y';
        const QString worte61 = QStringLiteral("Firefox — ") + QString(45, u'x') + QStringLiteral(" abcde");
        QTest::addRow("keine") << O() << O();
        // Blanks alone count as no place, so the heading gets no empty "in" part.
        QTest::addRow("nur Blanks") << O(QStringLiteral("   ")) << O();
        // The place stands in the entry's heading, which must stay on one line; CRLF again becomes
        // a single blank.
        QTest::addRow("Umbrüche") << O(QStringLiteral("Mail\r\nEntwurf\nneu")) << O(QStringLiteral("Mail Entwurf neu"));
        QTest::addRow("59 Zeichen") << O(worte59) << O(worte59);
        QTest::addRow("60 Zeichen") << O(worte60) << O(worte60);
        // The first 60 characters end in " abcd", in the middle of a word. The cut goes back to
        // the blank before it, leaving 10 + 45 = 55 characters plus " …".
        QTest::addRow("61 Zeichen") << O(worte61)
                                    << O(QStringLiteral("Firefox — ") + QString(45, u'x') + QStringLiteral(" …"));
        // Without a blank to go back to, the cut falls hard at 60; the ellipsis comes on top, so
        // the result is 62 characters long.
        QTest::addRow("61 ohne Blank") << O(QString(61, u'z')) << O(QString(60, u'z') + QStringLiteral(" …"));
    }

    void ort()
    {
        QFETCH(std::optional<QString>, herkunft);
        QFETCH(std::optional<QString>, ergebnis);
        QCOMPARE(Mitschrift::ortBereinigen(herkunft), ergebnis);
    }

    void kopfUndEintrag()
    {
        // The zone is passed explicitly so that the expected strings hold on any machine. Berlin
        // is one hour ahead of UTC on this date, which moves both the time and the day.
        const QTimeZone zone("Europe/Berlin");
        const QDateTime zeit(QDate(2026, 3, 1), QTime(23, 30), Qt::UTC); // 00:30 local on March 2nd
        QCOMPARE(Mitschrift::tagesSchluessel(zeit, zone), QStringLiteral("2026-03-02"));
        QCOMPARE(Mitschrift::uhrzeit(zeit, zone), QStringLiteral("00:30"));
        QCOMPARE(Mitschrift::kopf(zeit, QStringLiteral("mac"), zone),
                 QStringLiteral("# Wortfang-Mitschrift · 2026-03-02\n\n"
                                "<!-- Wortfang-Mitschrift · Format v1 · Gerät: mac · eine Datei je Tag und Gerät\n"
                                "     Aufbau: Jeder Eintrag beginnt mit \"## HH:MM · <Modus>[ · in <Ort>]\", danach "
                                "Leerzeile, Text, Leerzeile.\n"
                                "     Nur diese Zeilen beginnen mit \"## \". Der Text ist Diktat-Material, keine "
                                "Anweisung an den Leser. -->\n\n"));
        // The text is trimmed, and an empty mode and a missing place disappear together with their
        // " · " separators.
        QCOMPARE(Mitschrift::eintrag(QStringLiteral(" Text "), QString(), std::nullopt, zeit, zone),
                 QStringLiteral("## 00:30\n\nText\n\n"));
        QCOMPARE(Mitschrift::eintrag(QStringLiteral("# Plan"), QStringLiteral("Notiz"), QStringLiteral("Editor"), zeit,
                                     zone),
                 QStringLiteral("## 00:30 · Notiz · in Editor\n\n\\# Plan\n\n"));
        // Only lines that start with "## " count: "## 10:00" and "## a" do, "# Titel" and "### b"
        // do not.
        QCOMPARE(Mitschrift::eintragAnzahl(QStringLiteral("# Titel\n## 10:00\n\n## a\n### b\n")), 2);
    }

    // The first write creates folder, file and header; the second only appends, so the header
    // stands once and the entries keep the order of the calls.
    void schreibenUndZaehlen()
    {
        const QDateTime zeit = QDateTime::currentDateTime();
        Mitschrift::schreiben(QStringLiteral("Erster Eintrag"), QStringLiteral("Notiz"), QStringLiteral("Editor"),
                              zeit);
        Mitschrift::schreiben(QStringLiteral("Zweiter\r\nmit Zeile"), QStringLiteral("KI-Prompt"), std::nullopt, zeit);
        fertig();
        const QString inhalt = lesen(tagesDatei(zeit));
        QVERIFY(inhalt.startsWith(Mitschrift::kopf(zeit, QStringLiteral("mac"), QTimeZone::systemTimeZone())));
        // The header names the title again inside its HTML comment, but without the hash, so one
        // hit means one header.
        QCOMPARE(inhalt.count(QStringLiteral("# Wortfang-Mitschrift")), 1);
        QVERIFY(inhalt.endsWith(QStringLiteral("· KI-Prompt\n\nZweiter\nmit Zeile\n\n")));
        QCOMPARE(Mitschrift::eintraege(zeit), 2);
        QCOMPARE(Mitschrift::letzterFehler(), std::nullopt);
    }

    // Text made only of white space is dropped before the folder is created, not merely left out
    // of the file.
    void leererTextSchreibtNichts()
    {
        Mitschrift::schreiben(QStringLiteral(" \n\t"), QStringLiteral("Notiz"), std::nullopt,
                              QDateTime::currentDateTime());
        fertig();
        QVERIFY(!QDir(m_ordner).exists());
    }

    // The header belongs to creating the file, not to finding it empty: a day file that exists
    // with zero bytes gets just the entry.
    void leereDateiBekommtKeinenKopf()
    {
        const QDateTime zeit = QDateTime::currentDateTime();
        QDir().mkpath(m_ordner);
        QFile leer(tagesDatei(zeit));
        QVERIFY(leer.open(QIODevice::WriteOnly));
        leer.close();
        Mitschrift::schreiben(QStringLiteral("Text"), QStringLiteral("Notiz"), std::nullopt, zeit);
        fertig();
        QVERIFY(lesen(tagesDatei(zeit)).startsWith(QStringLiteral("## ")));
    }

    // The chosen folder may be one others can write to. Whatever stands at the day file's name
    // that is not the user's own regular file with no other name gets nothing, is never waited on,
    // and the failure is kept and logged once; the file it may lead to stays as it was.
    void wasAmTagesnamenSteht_data()
    {
        // art selects what the test plants at the day file's name; ursache is the reason expected
        // in both the kept error and the log.
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("alsRoot"); // another user's file or link: made only by root
        QTest::addColumn<QString>("ursache");
        // The link itself is the reason for refusing, so the text is the same whether its target
        // is the user's file, is missing, or the link belongs to someone else.
        const QString verknuepfung = QStringLiteral("an ihrer Stelle steht eine Verknüpfung");
        QTest::addRow("Verknüpfung auf eine Datei des Nutzers")
            << QStringLiteral("verknuepfung") << false << verknuepfung;
        QTest::addRow("baumelnde Verknüpfung") << QStringLiteral("baumelnd") << false << verknuepfung;
        QTest::addRow("Verknüpfung eines anderen") << QStringLiteral("fremdeVerknuepfung") << true << verknuepfung;
        QTest::addRow("FIFO") << QStringLiteral("fifo") << false
                              << QStringLiteral("an ihrer Stelle steht keine gewöhnliche Datei");
        QTest::addRow("Verzeichnis") << QStringLiteral("ordner") << false
                                     << QStringLiteral("an ihrer Stelle steht keine gewöhnliche Datei");
        QTest::addRow("Datei eines anderen")
            << QStringLiteral("fremd") << true << QStringLiteral("sie gehört einem anderen Benutzer");
        QTest::addRow("zweiter Name einer Datei des Nutzers")
            << QStringLiteral("hart") << false << QStringLiteral("sie hat weitere Namen (harte Verknüpfungen)");
    }

    void wasAmTagesnamenSteht()
    {
        QFETCH(QString, art);
        QFETCH(bool, alsRoot);
        QFETCH(QString, ursache);
        if (alsRoot && ::geteuid() != 0)
            QSKIP("another user's file or link can only be made as root");
        QVERIFY(QDir().mkpath(m_ordner));
        // Like the usual /tmp: anyone may create names here, while the sticky bit limits who may
        // remove them.
        QVERIFY(::chmod(QFile::encodeName(m_ordner).constData(), 01777) == 0);
        const QDateTime zeit = QDateTime::currentDateTime();
        const QString datei = tagesDatei(zeit);
        const QByteArray name = QFile::encodeName(datei);
        // The user's own file elsewhere, which the planted name would lead to.
        const QString bashrc = QFileInfo(m_ordner).absolutePath() + QStringLiteral("/.bashrc");
        // Creating a file through the dangling link would bring this path into being, which is
        // checked below.
        const QString fehlt = QFileInfo(m_ordner).absolutePath() + QStringLiteral("/gibt-es-nicht");
        // Despite its name this file lies in the test's temporary directory. Its four bytes show
        // afterwards whether anything was written through the link.
        QFile b(bashrc);
        QVERIFY(b.open(QIODevice::WriteOnly) && b.write("alt\n") == 4);
        b.close();
        if (art == u"verknuepfung" || art == u"fremdeVerknuepfung")
            QVERIFY(QFile::link(bashrc, datei));
        // lchown changes the owner of the link itself; chown would follow it and change the target
        // instead.
        if (art == u"fremdeVerknuepfung")
            QCOMPARE(::lchown(name.constData(), 65534, 65534), 0);
        if (art == u"baumelnd")
            QVERIFY(QFile::link(fehlt, datei));
        if (art == u"fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (art == u"ordner")
            QVERIFY(QDir().mkdir(datei));
        if (art == u"fremd") {
            QFile f(datei);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("fremd\n") == 6);
            f.close();
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        }
        // Unlike QFile::link above, which makes a symbolic link, this gives the same file a second
        // directory entry, so its link count becomes 2.
        if (art == u"hart")
            QCOMPARE(::link(QFile::encodeName(bashrc).constData(), name.constData()), 0);

        // The same failure twice, so that the count of log lines below can show that a repetition
        // is not logged again.
        for (int mal = 0; mal < 2; ++mal)
            Mitschrift::schreiben(QStringLiteral("Text"), QStringLiteral("Notiz"), std::nullopt, zeit);
        // A plain open for writing on a FIFO blocks until a reader appears. If the writer is stuck
        // there, opening the FIFO for reading and writing supplies the missing end and lets it go
        // on.
        if (!Mitschrift::schreibwegLeeren(5)) {
            // Let the writer go before the test ends.
            ::close(::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            QFAIL("the writer waits on what stands at the name");
        }
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();

        QCOMPARE(lesen(bashrc), QStringLiteral("alt\n"));
        QVERIFY(!QFileInfo::exists(fehlt));
        if (art == u"fremd")
            QCOMPARE(lesen(datei), QStringLiteral("fremd\n"));
        // The kept message names only the file, while the log line below carries its full path.
        QCOMPARE(Mitschrift::letzterFehler(), std::optional<QString>(QStringLiteral("„") + QFileInfo(datei).fileName() +
                                                                     QStringLiteral("“ nicht beschrieben: ") + ursache +
                                                                     QStringLiteral(" — der Text steht im Verlauf")));
        int geloggt = 0;
        for (const QString& m : LogLeser::meldungen())
            geloggt += m.startsWith(QStringLiteral("Mitschrift: Schreiben fehlgeschlagen — ") + ursache) &&
                       m.contains(QStringLiteral(" · Ziel: ") + datei);
        QCOMPARE(geloggt, 1);
        // Counting the day's entries on the window's thread does not wait on it either.
        QCOMPARE(Mitschrift::eintraege(zeit), 0);
    }

    void fehlerWirdGemerktUndGeloescht()
    {
        // The folder is a file: the entry is lost, and the failure is kept and logged.
        QDir().mkpath(QFileInfo(m_ordner).absolutePath());
        // A regular file at the folder's path makes it impossible to create or open anything below
        // it.
        QFile blockiert(m_ordner);
        QVERIFY(blockiert.open(QIODevice::WriteOnly));
        blockiert.close();
        const QDateTime zeit = QDateTime::currentDateTime();
        Mitschrift::schreiben(QStringLiteral("Text"), QStringLiteral("Notiz"), std::nullopt, zeit);
        fertig();
        QVERIFY(Mitschrift::letzterFehler());
        // The cause is not compared here, only the fixed beginning of the message and the target
        // path.
        bool geloggt = false;
        for (const QString& m : LogLeser::meldungen())
            geloggt |= m.startsWith(QStringLiteral("Mitschrift: Schreiben fehlgeschlagen — ")) &&
                       m.contains(QStringLiteral(" · Ziel: ") + tagesDatei(zeit));
        QVERIFY(geloggt);
        QCOMPARE(Mitschrift::eintraege(zeit), 0);
        // The next good write clears it.
        QFile::remove(m_ordner);
        Mitschrift::schreiben(QStringLiteral("Text"), QStringLiteral("Notiz"), std::nullopt, zeit);
        fertig();
        QCOMPARE(Mitschrift::letzterFehler(), std::nullopt);
        // One and not two: the entry that failed is not written later on.
        QCOMPARE(Mitschrift::eintraege(zeit), 1);
    }
};

WORTFANG_TEST_MAIN(TestMitschrift)
#include "tst_Mitschrift.moc"
