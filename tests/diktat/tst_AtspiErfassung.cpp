// The target capture on a real accessibility bus, against a Qt program and a GTK dialog.
#include "StandardLeeren.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "diktat/DiktatKontext.h"
#include "diktat/MacZielstand.h"
#include "diktat/TextEinfueger.h"
#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/XcbVordergrund.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QRasterWindow>
#include <QScreen>

#include <memory>

using Ziel = MacZielstand<MacAXIdentitaet>;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<TextBereich>)
Q_DECLARE_METATYPE(MacZielLesezweck)

class TestAtspiErfassung : public QObject {
    Q_OBJECT

    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_qt;
    std::optional<std::optional<Ziel>> m_ziel;
    std::optional<DiktatKontext> m_kontext;

    QCoro::Task<> erfassenLaufen(MacZielLesezweck zweck)
    {
        m_ziel = co_await Ziel::erfassenAsync(MacZielApp::vordergrund(), zweck);
    }
    std::optional<Ziel> erfassen(MacZielLesezweck zweck)
    {
        m_ziel.reset();
        erfassenLaufen(zweck);
        [&] { QVERIFY(QTest::qWaitFor([&] { return m_ziel.has_value(); }, 10000)); }();
        return m_ziel.value_or(std::nullopt);
    }
    std::optional<std::optional<QRectF>> m_ort;
    QCoro::Task<> ortLaufen() { m_ort = co_await TextEinfueger::zustellortErmitteln(); }
    std::optional<bool> m_sicher;
    QCoro::Task<> sicherLaufen() { m_sicher = co_await TextEinfueger::sichereEingabeAktiv(); }
    QCoro::Task<> kontextLaufen() { m_kontext = co_await DiktatKontext::erfassen(MacZielApp::vordergrund()); }

    void qtBefehl(const QString& befehl, const QString& feld, QJsonObject mehr = {})
    {
        mehr.insert(QStringLiteral("befehl"), befehl);
        mehr.insert(QStringLiteral("feld"), feld);
        m_qt->befehl(mehr);
    }
    // Puts text into a field of the Qt program, focuses it and places the caret or a selection.
    void qtFeld(const QString& feld, const QString& text, int anfang, int laenge)
    {
        qtBefehl(QStringLiteral("text"), feld, {{QStringLiteral("text"), text}});
        qtBefehl(QStringLiteral("fokus"), feld);
        qtBefehl(QStringLiteral("auswahl"), feld,
                 {{QStringLiteral("anfang"), anfang}, {QStringLiteral("laenge"), laenge}});
        m_qt->zustand();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
        m_qt = std::make_unique<Zielprozess>(QStringList{QStringLiteral("--titel"), QStringLiteral("Ziel (3) – Test")});
        QVERIFY(m_qt->bereit());
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
        // The program joins the accessibility bus a moment after its window shows.
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()).has_value(); }, 15000));
    }

    void init()
    {
        standardLeeren();
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
    }

    void cleanupTestCase()
    {
        m_qt.reset();
        m_wm.reset();
    }

    void vordergrundUndAppKennung()
    {
        XcbVordergrund vorne;
        const std::optional<Vordergrund::Programm> p = vorne.aktuell();
        QVERIFY(p);
        QCOMPARE(p->pid, m_qt->pid());
        QVERIFY(p->appID);
        QCOMPARE(*p->appID, p->appID->toLower());
        QVERIFY(p->name);
    }

    void qtFeldLesen_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anfang");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<MacZielLesezweck>("zweck");
        QTest::addColumn<bool>("lesbar");
        QTest::addColumn<std::optional<TextBereich>>("auswahl");
        QTest::addColumn<std::optional<QString>>("kontext");
        QTest::addColumn<std::optional<QString>>("auswahlText");

        const auto keins = std::optional<QString>();
        const auto t = [](const QString& s) { return std::optional<QString>(s); };
        const auto b = [](qint64 o, qint64 l) { return std::optional<TextBereich>(TextBereich{o, l}); };
        const QString emoji = QStringLiteral("Hallo \U0001F600");
        const QString lang = QString(70, u'a') + QStringLiteral("bcdef");

        QTest::addRow("Caret hinter Emoji") << QStringLiteral("zeile") << emoji << 8 << 0
                                            << MacZielLesezweck::diktatStart << true << b(8, 0) << t(emoji) << keins;
        QTest::addRow("Caret am Anfang") << QStringLiteral("zeile") << emoji << 0 << 0 << MacZielLesezweck::diktatStart
                                         << true << b(0, 0) << t(QString()) << keins;
        QTest::addRow("64 Einheiten") << QStringLiteral("zeile") << lang << 75 << 0 << MacZielLesezweck::diktatStart
                                      << true << b(75, 0) << t(lang.mid(11)) << keins;
        QTest::addRow("Auswahl beim Diktatstart") << QStringLiteral("zeile") << emoji << 0 << 5
                                                  << MacZielLesezweck::diktatStart << true << b(0, 5) << keins << keins;
        QTest::addRow("Auswahl beim Bearbeiten")
            << QStringLiteral("zeile") << emoji << 6 << 2 << MacZielLesezweck::bearbeitung << true << b(6, 2) << keins
            << t(QStringLiteral("\U0001F600"));
        QTest::addRow("Textflaeche") << QStringLiteral("flaeche") << QStringLiteral("eins\nzwei") << 9 << 0
                                     << MacZielLesezweck::diktatStart << true << b(9, 0)
                                     << t(QStringLiteral("eins\nzwei")) << keins;
        QTest::addRow("Passwortfeld") << QStringLiteral("kennwort") << QStringLiteral("geheim") << 6 << 0
                                      << MacZielLesezweck::bearbeitung << false << std::optional<TextBereich>() << keins
                                      << keins;
    }

    void qtFeldLesen()
    {
        QFETCH(QString, feld);
        QFETCH(QString, text);
        QFETCH(int, anfang);
        QFETCH(int, laenge);
        QFETCH(MacZielLesezweck, zweck);
        qtFeld(feld, text, anfang, laenge);
        // The focus has moved into the field (a password field shows no text).
        const QString sichtbar = feld == QStringLiteral("kennwort") ? QString() : text;
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()) == sichtbar; }, 10000));
        const std::optional<Ziel> z = erfassen(zweck);
        QVERIFY(z);
        QCOMPARE(z->pid, m_qt->pid());
        QVERIFY(!z->ausgeschlossen);
        QTEST(z->fokusLesbar, "lesbar");
        QTEST(z->auswahl, "auswahl");
        QTEST(z->kontextVorCursor, "kontext");
        QTEST(z->auswahlText, "auswahlText");
    }

    void gleichesFeldPasst()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5, 0);
        const std::optional<Ziel> a = erfassen(MacZielLesezweck::diktatStart);
        const std::optional<Ziel> b = erfassen(MacZielLesezweck::identitaet);
        QVERIFY(a && b && a->fokus && a->fenster);
        QVERIFY(a->passt(b));
        qtFeld(QStringLiteral("flaeche"), QStringLiteral("Fläche"), 0, 0);
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()) == QStringLiteral("Fläche"); }, 10000));
        const std::optional<Ziel> c = erfassen(MacZielLesezweck::identitaet);
        QVERIFY(c && c->fokus);
        QVERIFY(!(*c->fokus == *a->fokus));
        QVERIFY(!a->passt(c));
    }

    void gtkEintrag()
    {
        QProcess zenity;
        zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=Eingabe"),
                                                QStringLiteral("--entry-text=grüß \U0001F600 dich")});
        QVERIFY(zenity.waitForStarted());
        const qint32 pid = qint32(zenity.processId());
        QVERIFY(X11Hilfen::aktivieren(pid, 10000));
        // GTK selects the whole entry when it takes the focus; place the caret after that.
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid).has_value(); }, 10000));
        std::optional<Ziel> z;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Six characters before the caret are seven UTF-16 units.
                if (!X11Hilfen::caretSetzen(pid, 6))
                    return false;
                z = erfassen(MacZielLesezweck::diktatStart);
                return z && z->auswahl && z->auswahl->laenge == 0;
            },
            10000));
        QVERIFY(z);
        QCOMPARE(z->pid, pid);
        QVERIFY(z->fokusLesbar);
        QCOMPARE(z->auswahl, std::optional<TextBereich>(TextBereich{7, 0}));
        QCOMPARE(z->kontextVorCursor, std::optional<QString>(QStringLiteral("grüß \U0001F600")));
        zenity.kill();
        zenity.waitForFinished();
    }

    void eigenerProzessWirdNichtGefragt()
    {
        QRasterWindow fenster;
        fenster.resize(200, 100);
        fenster.show();
        QVERIFY(X11Hilfen::aktivieren(qint32(QCoreApplication::applicationPid())));
        const std::optional<Ziel> z = erfassen(MacZielLesezweck::diktatStart);
        QVERIFY(z);
        QVERIFY(z->ausgeschlossen);
        QVERIFY(!z->fokus);
        QVERIFY(!z->kontextVorCursor);
        QVERIFY(!TextEinfueger::vordergrundPasst(std::nullopt));
    }

    void zustellort()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo Welt"), 5, 0);
        m_ort.reset();
        ortLaufen();
        QVERIFY(QTest::qWaitFor([&] { return m_ort.has_value(); }, 10000));
        QVERIFY(*m_ort);
        QVERIFY((*m_ort)->height() > 0);
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains((*m_ort)->topLeft().toPoint()));
    }

    // What a paste reads of the target (the secure-input check and the field, before the clipboard
    // is written and again after the pause) is known from the capture at the start while no event
    // came: no message at all (it took nine, one after the other, when each read asked the target).
    // A focus change is heard, and the next read asks again.
    void keineNachrichtJeEinfuegenOhneEreignis()
    {
        const auto einfuegenLesen = [&] {
            for (int runde = 0; runde < 2; ++runde) {
                m_sicher.reset();
                sicherLaufen();
                QVERIFY(QTest::qWaitFor([&] { return m_sicher.has_value(); }, 10000));
                QVERIFY(!*m_sicher);
                const std::optional<Ziel> z = erfassen(MacZielLesezweck::identitaet);
                QVERIFY(z && z->fokus && z->fokusLesbar);
            }
        };
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo Welt"), 5, 0);
        const std::optional<Ziel> start = erfassen(MacZielLesezweck::diktatStart); // the start learns the field
        QVERIFY(start && start->fokus);
        // A focus event that arrives late from the field set up above makes a paste look once
        // more; after that, pastes into the same field ask nothing.
        QList<quint64> proEinfuegen;
        for (int i = 0; i < 4 && (proEinfuegen.isEmpty() || proEinfuegen.last() > 0); ++i) {
            const quint64 vorher = AtspiArbeiter::shared().anrufe();
            einfuegenLesen();
            proEinfuegen.append(AtspiArbeiter::shared().anrufe() - vorher);
        }
        QStringList zahlen;
        for (const quint64 n : proEinfuegen)
            zahlen.append(QString::number(n));
        qInfo("accessibility messages per paste, one paste after the other: %s", qPrintable(zahlen.join(u' ')));
        QCOMPARE(proEinfuegen.last(), quint64(0));

        // The user moves to the text area: heard, asked again, and the paste sees another field.
        qtFeld(QStringLiteral("flaeche"), QStringLiteral("Fläche"), 0, 0);
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()) == QStringLiteral("Fläche"); }, 10000));
        const std::optional<Ziel> danach = erfassen(MacZielLesezweck::identitaet);
        QVERIFY(danach && danach->fokus);
        QVERIFY(!start->passt(danach));
    }

    void herkunftMitFenstertitel()
    {
        UserDefaults::standard().set(Einstellung::mitschriftAus.name(), false);
        UserDefaults::standard().set(Einstellung::mitschriftHerkunftAus.name(), false);
        m_kontext.reset();
        kontextLaufen();
        QVERIFY(QTest::qWaitFor([&] { return m_kontext.has_value(); }, 10000));
        QVERIFY(m_kontext->herkunft);
        QVERIFY2(m_kontext->herkunft->endsWith(QStringLiteral(" — Ziel (3) – Test")), qPrintable(*m_kontext->herkunft));
        QVERIFY(m_kontext->titelHash);
    }

    // Last: switches the accessibility bus off and on again.
    void ohneRechtNurDerProzess()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5, 0);
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        const std::optional<Ziel> z = erfassen(MacZielLesezweck::diktatStart);
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        QVERIFY(z);
        // The program and its active window, which the window system tells without the bus.
        Ziel minimal;
        minimal.pid = m_qt->pid();
        minimal.aktivesFenster = XcbVordergrund().aktivesFenster();
        QVERIFY(minimal.aktivesFenster);
        QCOMPARE(*z, minimal);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QGuiApplication app(argc, argv);
    TestAtspiErfassung test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_AtspiErfassung.moc"
