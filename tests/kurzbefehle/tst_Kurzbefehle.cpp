#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QGuiApplication>
#include <QSignalSpy>

namespace {

const QKeyCombination altLeer(Qt::AltModifier, Qt::Key_Space);
const QKeyCombination escape(Qt::Key_Escape);

UserDefaults& s()
{
    return UserDefaults::standard();
}

} // namespace

class TestKurzbefehle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void vorgabenDerSechsNamen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addRow("diktat") << "diktat"
                                << "Alt+Space";
        QTest::addRow("bearbeiten") << "bearbeiten"
                                    << "Ctrl+Alt+Space";
        QTest::addRow("abbrechen") << "abbrechen"
                                   << "Esc";
        QTest::addRow("modusWeiter") << "modusWeiter"
                                     << "Ctrl+Alt+M";
        QTest::addRow("letztesEinfuegen") << "letztesEinfuegen"
                                          << "Meta+Ctrl+V";
        QTest::addRow("letztesKopieren") << "letztesKopieren"
                                         << "Meta+Ctrl+C";
    }
    void vorgabenDerSechsNamen()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        QVERIFY(Kurzbefehle::namen().contains(name));
        QCOMPARE(QKeySequence(*k.kuerzel(name)).toString(QKeySequence::PortableText), text);
        // The stored text reads back as the same combination.
        k.setzen(name, k.kuerzel(name));
        QCOMPARE(s().string(Kurzbefehle::speicherSchluessel(name)), text);
        QCOMPARE(QKeySequence(*k.kuerzel(name)).toString(QKeySequence::PortableText), text);
    }

    void gespeicherteWerte_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("erwartet"); // empty: none
        QTest::addColumn<bool>("protokolliert");
        QTest::addRow("eigene Wahl") << QVariant(QStringLiteral("Ctrl+Shift+D")) << "Ctrl+Shift+D" << false;
        QTest::addRow("entfernt") << QVariant(false) << "" << false;
        QTest::addRow("leerer Text") << QVariant(QString()) << "" << false;
        QTest::addRow("unlesbar") << QVariant(QStringLiteral("Strg+Nirgendwo+")) << "Alt+Space" << true;
        QTest::addRow("falscher Typ") << QVariant(42) << "Alt+Space" << true;
        QTest::addRow("mehrere Akkorde: der erste") << QVariant(QStringLiteral("Ctrl+K, Ctrl+L")) << "Ctrl+K" << false;
    }
    void gespeicherteWerte()
    {
        QFETCH(QVariant, wert);
        QFETCH(QString, erwartet);
        QFETCH(bool, protokolliert);
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        s().set(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat")), wert);
        const auto kuerzel = k.kuerzel(QStringLiteral("diktat"));
        QCOMPARE(kuerzel ? QKeySequence(*kuerzel).toString() : QString(), erwartet);

        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        k.deaktivieren({QStringLiteral("diktat")});
        k.aktivieren({QStringLiteral("diktat")});
        // An unreadable value is said once and never overwritten.
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("unlesbar")).size(), protokolliert ? 1 : 0);
        QCOMPARE(s().value(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))), wert);
    }

    void gehaltenNurMitHandlerUndAktiviert()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        QVERIFY(greifer.gehalten.isEmpty());
        int gedrueckt = 0;
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [&] { ++gedrueckt; });
        QCOMPARE(greifer.gehalten, QList<QKeyCombination>{altLeer});

        greifer.druecken(altLeer);
        QCOMPARE(gedrueckt, 1);

        k.deaktivieren({QStringLiteral("diktat")});
        QVERIFY(greifer.gehalten.isEmpty());
        QVERIFY(!k.istAktiviert(QStringLiteral("diktat")));
        greifer.druecken(altLeer);
        QCOMPARE(gedrueckt, 1);

        k.aktivieren({QStringLiteral("diktat")});
        QCOMPARE(greifer.gehalten, QList<QKeyCombination>{altLeer});

        k.pausieren(true);
        QVERIFY(greifer.gehalten.isEmpty());
        QVERIFY(k.istAktiviert(QStringLiteral("diktat")));
        k.pausieren(false);
        QCOMPARE(greifer.gehalten, QList<QKeyCombination>{altLeer});
    }

    void mehrereHandlerUndVergangeneKontexte()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        int a = 0;
        int b = 0;
        auto* kurzlebig = new QObject;
        k.beiTasteGedrueckt(QStringLiteral("abbrechen"), this, [&] { ++a; });
        k.beiTasteGedrueckt(QStringLiteral("abbrechen"), kurzlebig, [&] { ++b; });
        greifer.druecken(escape);
        QCOMPARE(a, 1);
        QCOMPARE(b, 1);
        delete kurzlebig;
        greifer.druecken(escape);
        QCOMPARE(a, 2);
        QCOMPARE(b, 1);
    }

    void neuesKuerzelWirdSofortGegriffen()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        const QKeyCombination neu(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D);
        k.setzen(QStringLiteral("diktat"), neu);
        QCOMPARE(greifer.gehalten, QList<QKeyCombination>{neu});
        QCOMPARE(k.gegriffen(QStringLiteral("diktat")), std::optional<QKeyCombination>(neu));

        // Removed by the user: nothing held, the handler stays for a later shortcut.
        k.setzen(QStringLiteral("diktat"), std::nullopt);
        QVERIFY(greifer.gehalten.isEmpty());
        QCOMPARE(s().switchValue(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 std::optional<bool>(false));

        // Written elsewhere in the application (or by another process) through the settings.
        s().set(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat")), QStringLiteral("Meta+F9"));
        QCOMPARE(greifer.gehalten, QList<QKeyCombination>{QKeyCombination(Qt::MetaModifier, Qt::Key_F9)});
    }

    void belegteKombinationWirdNichtGehalten()
    {
        TestTastenGreifer greifer;
        greifer.fremd.append(altLeer);
        Kurzbefehle k(s(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        QVERIFY(!k.gegriffen(QStringLiteral("diktat")));
        QCOMPARE(LogLeser::meldungen(), QStringList{QStringLiteral("Kurzbefehle: diktat (Alt+Space) ist belegt")});
        // Once the other program lets go, enabling again takes it.
        greifer.fremd.clear();
        k.aktivieren({QStringLiteral("diktat")});
        QCOMPARE(k.gegriffen(QStringLiteral("diktat")), std::optional<QKeyCombination>(altLeer));
    }

    // A new keyboard layout under the held shortcuts: one the layout cannot make is let go, said in
    // the log and to the listeners, and offered nowhere (no key beside the tray item); taken again,
    // and said so, once a layout makes it. Also one the first layout could not make at all.
    void belegungswechsel_data()
    {
        QTest::addColumn<bool>("anfangsHaltbar");
        // Switched while a shortcut field records (nothing held then): told once it is taken again.
        QTest::addColumn<bool>("waehrendPause");
        QTest::addRow("gehalten, dann nicht, dann wieder") << true << false;
        QTest::addRow("anfangs nicht, dann gehalten") << false << false;
        QTest::addRow("während der Aufnahme eines Kürzels") << true << true;
        QTest::addRow("anfangs nicht, Wechsel während der Aufnahme") << false << true;
    }
    void belegungswechsel()
    {
        QFETCH(bool, anfangsHaltbar);
        QFETCH(bool, waehrendPause);
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        const QString diktat = QStringLiteral("diktat");
        const QKeyCombination strgAltUe(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Udiaeresis);
        k.setzen(diktat, strgAltUe);
        int gedrueckt = 0;
        if (!anfangsHaltbar)
            greifer.ohneSymbol.append(Qt::Key_Udiaeresis);
        k.beiTasteGedrueckt(diktat, this, [&gedrueckt] { ++gedrueckt; });
        QSignalSpy gewechselt(&k, &Kurzbefehle::belegungGewechselt);
        QSignalSpy geaendert(&k, &Kurzbefehle::geaendert);
        const auto haeltes = [&](bool haelt) {
            QCOMPARE(k.gegriffen(diktat), haelt ? std::optional(strgAltUe) : std::nullopt);
            QCOMPARE(k.haltbar(diktat), haelt);
            QCOMPARE(k.menueKuerzel(diktat), haelt ? std::optional(QKeySequence(strgAltUe)) : std::nullopt);
            const int vorher = gedrueckt;
            greifer.druecken(strgAltUe);
            QCOMPARE(gedrueckt, vorher + (haelt ? 1 : 0));
        };
        haeltes(anfangsHaltbar);
        const QString gegriffenText = QStringLiteral("Kurzbefehle: diktat (Ctrl+Alt+Ü) nach Wechsel der "
                                                     "Tastaturbelegung wieder gegriffen");
        const QString nichtText = QStringLiteral("Kurzbefehle: diktat (Ctrl+Alt+Ü) lässt sich nach Wechsel der "
                                                 "Tastaturbelegung nicht greifen");
        for (int wechsel = 1; wechsel <= 3; ++wechsel) {
            const bool haltbar = anfangsHaltbar == (wechsel % 2 == 0);
            if (haltbar)
                greifer.ohneSymbol.clear();
            else
                greifer.ohneSymbol.append(Qt::Key_Udiaeresis);
            LogLeser::leeren();
            if (waehrendPause)
                k.pausieren(true);
            greifer.belegungWechseln();
            if (waehrendPause)
                k.pausieren(false);
            haeltes(haltbar);
            QCOMPARE(gewechselt.size(), wechsel);
            QCOMPARE(geaendert.size(), wechsel);
            QCOMPARE(LogLeser::meldungen(), QStringList{haltbar ? gegriffenText : nichtText});
        }
        // Held by another program after a change: not offered either.
        greifer.ohneSymbol.clear();
        greifer.belegungWechseln();
        greifer.fremd.append(strgAltUe);
        greifer.belegungWechseln();
        QVERIFY(!k.haltbar(diktat));
        QCOMPARE(k.menueKuerzel(diktat), std::nullopt);
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("Kurzbefehle: diktat (Ctrl+Alt+Ü) ist nach Wechsel der Tastaturbelegung belegt"));
    }

    // The end lets every key go for good: neither the end of a pause (a shortcut field that stops
    // recording as its window goes), nor enabling a name, nor a new shortcut takes one again.
    void beendenLaesstFuerImmerLos()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        k.beiTasteGedrueckt(QStringLiteral("bearbeiten"), this, [] {});
        k.pausieren(true);
        k.beenden();
        QVERIFY(greifer.gehalten.isEmpty());
        k.pausieren(false);
        k.aktivieren({QStringLiteral("diktat")});
        k.setzen(QStringLiteral("bearbeiten"), QKeyCombination(Qt::MetaModifier, Qt::Key_F9));
        greifer.belegungWechseln();
        QVERIFY(greifer.gehalten.isEmpty());
        QVERIFY(greifer.angefragt.isEmpty());
    }

    void beschreibungUndMenue()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        QCOMPARE(Kurzbefehle::beschreibung(altLeer), QStringLiteral("Alt+Space"));
        // Modifiers the shortcut cannot hold are left out.
        QCOMPARE(Kurzbefehle::beschreibung(QKeyCombination(Qt::KeypadModifier | Qt::ControlModifier, Qt::Key_5)),
                 QStringLiteral("Ctrl+5"));
        QCOMPARE(k.menueKuerzel(QStringLiteral("bearbeiten")),
                 std::optional<QKeySequence>(QKeySequence(QStringLiteral("Ctrl+Alt+Space"))));
        k.setzen(QStringLiteral("diktat"), std::nullopt);
        QVERIFY(!k.menueKuerzel(QStringLiteral("diktat")));
    }

    // What a recorder may store for a name: Ctrl, Alt or Super with any key, a key that types
    // nothing alone or with Shift; never what another of the six names holds (stored or default),
    // a key this display cannot hold, or what another program holds.
    void einwaende_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeyCombination>("kombination");
        // Empty: allowed; "ohne": no Ctrl, Alt or Super; "nicht": the display cannot hold it;
        // "fremd": another program holds it; otherwise the name that holds it.
        QTest::addColumn<QString>("einwand");
        const QKeyCombination strgAlt(Qt::ControlModifier | Qt::AltModifier, Qt::Key_D);
        QTest::addRow("Strg+Alt+D") << "diktat" << strgAlt << QString();
        QTest::addRow("Super+D") << "diktat" << QKeyCombination(Qt::MetaModifier, Qt::Key_D) << QString();
        QTest::addRow("Alt+B") << "diktat" << QKeyCombination(Qt::AltModifier, Qt::Key_B) << QString();
        QTest::addRow("b") << "diktat" << QKeyCombination(Qt::Key_B) << "ohne";
        QTest::addRow("Umschalt+B") << "diktat" << QKeyCombination(Qt::ShiftModifier, Qt::Key_B) << "ohne";
        QTest::addRow("Escape") << "abbrechen" << escape << "ohne";
        QTest::addRow("Leertaste") << "diktat" << QKeyCombination(Qt::Key_Space) << "ohne";
        QTest::addRow("Pfeil") << "diktat" << QKeyCombination(Qt::Key_Left) << "ohne";
        QTest::addRow("Nummernblock 5") << "diktat" << QKeyCombination(Qt::KeypadModifier, Qt::Key_5) << "ohne";
        QTest::addRow("F1") << "diktat" << QKeyCombination(Qt::Key_F1) << QString();
        QTest::addRow("Umschalt+F24") << "diktat" << QKeyCombination(Qt::ShiftModifier, Qt::Key_F24) << QString();
        QTest::addRow("Pause") << "diktat" << QKeyCombination(Qt::Key_Pause) << QString();
        QTest::addRow("Wiedergabe") << "diktat" << QKeyCombination(Qt::Key_MediaPlay) << QString();
        QTest::addRow("Start 1") << "diktat" << QKeyCombination(Qt::Key_Launch1) << QString();
        // Keys that compose what others type, in Qt's range of the media keys.
        QTest::addRow("tote Taste ^") << "diktat" << QKeyCombination(Qt::Key_Dead_Circumflex) << "nicht";
        QTest::addRow("Strg+Alt+tote Taste ´")
            << "diktat" << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Dead_Acute) << "nicht";
        QTest::addRow("Kanji") << "diktat" << QKeyCombination(Qt::Key_Kanji) << "ohne";
        QTest::addRow("Hangul") << "diktat" << QKeyCombination(Qt::Key_Hangul) << "ohne";
        // What the display says: no key symbol here, or held by another program.
        QTest::addRow("Lauter ohne Tastensymbol") << "diktat" << QKeyCombination(Qt::Key_VolumeUp) << "nicht";
        QTest::addRow("Strg+Lauter ohne Tastensymbol")
            << "diktat" << QKeyCombination(Qt::ControlModifier, Qt::Key_VolumeUp) << "nicht";
        QTest::addRow("anderes Programm")
            << "diktat" << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K) << "fremd";
        // Held by another name: its default or its stored shortcut; its own is no conflict.
        QTest::addRow("Vorgabe von bearbeiten")
            << "diktat" << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space) << "bearbeiten";
        QTest::addRow("Alt+Leertaste für bearbeiten") << "bearbeiten" << altLeer << "diktat";
        QTest::addRow("Alt+Leertaste für diktat") << "diktat" << altLeer << QString();
        QTest::addRow("Nummernblock-Modifikator")
            << "bearbeiten" << QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Space) << "diktat";
        QTest::addRow("gespeichert bei letztesKopieren")
            << "diktat" << QKeyCombination(Qt::MetaModifier, Qt::Key_K) << "letztesKopieren";
    }
    void einwaende()
    {
        QFETCH(QString, name);
        QFETCH(QKeyCombination, kombination);
        QFETCH(QString, einwand);
        TestTastenGreifer greifer;
        greifer.ohneSymbol.append(Qt::Key_VolumeUp);
        greifer.fremd.append(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
        Kurzbefehle k(s(), greifer);
        k.setzen(QStringLiteral("letztesKopieren"), QKeyCombination(Qt::MetaModifier, Qt::Key_K));
        const std::optional<Kurzbefehle::Einwand> e = k.einwand(name, kombination);
        // The trial grab holds nothing afterwards.
        QVERIFY(greifer.gehalten.isEmpty());
        if (einwand.isEmpty()) {
            QVERIFY2(!e, e ? qPrintable(e->text()) : "");
            return;
        }
        QVERIFY(e);
        if (einwand == QStringLiteral("ohne")) {
            QCOMPARE(e->grund, Kurzbefehle::Einwand::Grund::ohneSondertaste);
            QCOMPARE(e->text(), QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
            return;
        }
        if (einwand == QStringLiteral("nicht")) {
            QCOMPARE(e->grund, Kurzbefehle::Einwand::Grund::nichtHaltbar);
            QCOMPARE(e->text(), QStringLiteral("Diese Taste lässt sich nicht als Kürzel belegen."));
            return;
        }
        if (einwand == QStringLiteral("fremd")) {
            QCOMPARE(e->grund, Kurzbefehle::Einwand::Grund::fremdBelegt);
            QCOMPARE(e->text(), QStringLiteral("Schon von einem anderen Programm belegt."));
            return;
        }
        QCOMPARE(e->grund, Kurzbefehle::Einwand::Grund::vergeben);
        QCOMPARE(e->anderer, einwand);
        QCOMPARE(e->text(), QStringLiteral("Schon vergeben für „%1“.").arg(Kurzbefehle::aktionsName(einwand)));
    }

    // With the press a combination was read from: AltGr is refused whatever the key (a dead key is
    // no key for a shortcut anyway), and so is a combination whose grab would take another key than
    // the one pressed; what matches the press goes on to the other rules. A press no display
    // reported is judged by the trial grab alone.
    void einwaendeNachDemTastendruck_data()
    {
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addColumn<bool>("gemeldet"); // the display reported the press
        QTest::addColumn<quint32>("code");
        QTest::addColumn<quint32>("modifikatoren");
        // Empty: allowed; "altgr": pressed with AltGr; "nicht": grabbed as another key;
        // "ziffernblock": a keypad key other than Enter; "ohne", "fremd": as above.
        QTest::addColumn<QString>("einwand");
        const quint32 strg = 0x04;
        const quint32 numLock = 0x10;
        const quint32 altGr = TestTastenGreifer::altGr;
        const QKeyCombination strgAt(Qt::ControlModifier, Qt::Key_At);
        // With the German layout AltGr+Q types @.
        QTest::addRow("Strg+AltGr+Q") << strgAt << true << 24u << (strg | altGr) << "altgr";
        QTest::addRow("AltGr+Q ohne Strg") << QKeyCombination(Qt::Key_At) << true << 24u << altGr << "altgr";
        QTest::addRow("Strg+AltGr+F1") << QKeyCombination(Qt::ControlModifier, Qt::Key_F1) << true << 67u
                                       << (strg | altGr) << "altgr";
        // AltGr is what the user can leave out, whatever the key: a dead key typed with it (AltGr+Ä
        // with the German layout), or AltGr+M, whose µ Qt cannot even read back from its text.
        QTest::addRow("Strg+AltGr+tote Taste ^") << QKeyCombination(Qt::ControlModifier, Qt::Key_Dead_Circumflex)
                                                 << true << 48u << (strg | altGr) << "altgr";
        QTest::addRow("AltGr+M") << QKeyCombination(Qt::Key_mu) << true << 58u << altGr << "altgr";
        // A keypad key other than Enter would be grabbed as the main key of its symbol: said at
        // once, not first asked for a modifier that cannot help.
        QTest::addRow("Strg+Nummernblock 1, gegriffen als 1")
            << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_1) << true << 87u << (strg | numLock)
            << "ziffernblock";
        QTest::addRow("Strg+1 wie gedrückt")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_1) << true << 10u << strg << QString();
        QTest::addRow("Nummernblock 1 ohne Strg")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_1) << true << 87u << numLock << "ziffernblock";
        QTest::addRow("Nummernblock-Enter ohne Strg")
            << QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter) << true << 104u << numLock << "ohne";
        QTest::addRow("Strg+Alt+Nummernblock-Enter")
            << QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Enter) << true
            << 104u << (strg | 0x08u | numLock) << QString();
        QTest::addRow("Strg+Alt+K eines anderen Programms wie gedrückt")
            << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K) << true << 45u << (strg | 0x08u)
            << "fremd";
        QTest::addRow("Strg+@ ohne gemeldeten Tastendruck") << strgAt << false << 0u << 0u << QString();
    }
    void einwaendeNachDemTastendruck()
    {
        QFETCH(QKeyCombination, kombination);
        QFETCH(bool, gemeldet);
        QFETCH(quint32, code);
        QFETCH(quint32, modifikatoren);
        QFETCH(QString, einwand);
        TestTastenGreifer greifer;
        greifer.tastencodes.insert(Qt::Key_1, 10);
        greifer.fremd.append(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K));
        Kurzbefehle k(s(), greifer);
        const std::optional<TastenGreifer::Tastendruck> druck =
            gemeldet ? std::optional(TastenGreifer::Tastendruck{code, modifikatoren}) : std::nullopt;
        const std::optional<Kurzbefehle::Einwand> e = k.einwand(QStringLiteral("diktat"), kombination, druck);
        QVERIFY(greifer.gehalten.isEmpty());
        if (einwand.isEmpty()) {
            QVERIFY2(!e, e ? qPrintable(e->text()) : "");
            return;
        }
        QVERIFY(e);
        const QHash<QString, std::pair<Kurzbefehle::Einwand::Grund, QString>> erwartet{
            {QStringLiteral("altgr"),
             {Kurzbefehle::Einwand::Grund::mitAltGr,
              QStringLiteral("AltGr lässt sich nicht als Teil eines Kürzels belegen.")}},
            {QStringLiteral("nicht"),
             {Kurzbefehle::Einwand::Grund::nichtHaltbar,
              QStringLiteral("Diese Taste lässt sich nicht als Kürzel belegen.")}},
            {QStringLiteral("ohne"),
             {Kurzbefehle::Einwand::Grund::ohneSondertaste,
              QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren.")}},
            {QStringLiteral("fremd"),
             {Kurzbefehle::Einwand::Grund::fremdBelegt, QStringLiteral("Schon von einem anderen Programm belegt.")}},
            {QStringLiteral("ziffernblock"),
             {Kurzbefehle::Einwand::Grund::ziffernblock,
              QStringLiteral("Der Ziffernblock lässt sich außer Enter nicht als Kürzel belegen.")}},
        };
        QCOMPARE(e->grund, erwartet.value(einwand).first);
        QCOMPARE(e->text(), erwartet.value(einwand).second);
    }

    // Qt writes a dead key's code raw, a lone surrogate that reads back as no key: such a shortcut
    // never reaches the settings, and the old one stays.
    void unlesbarerTextWirdNichtGespeichert_data()
    {
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addRow("tote Taste ^") << QKeyCombination(Qt::Key_Dead_Circumflex);
        QTest::addRow("Strg+Alt+tote Taste ^")
            << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Dead_Circumflex);
        QTest::addRow("Super+Compose") << QKeyCombination(Qt::MetaModifier, Qt::Key_Multi_key);
    }
    void unlesbarerTextWirdNichtGespeichert()
    {
        QFETCH(QKeyCombination, kombination);
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        QVERIFY(!k.setzen(QStringLiteral("diktat"), kombination));
        QVERIFY(!s().isStored(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))));
        QCOMPARE(k.gegriffen(QStringLiteral("diktat")), std::optional<QKeyCombination>(altLeer));
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("Kurzbefehle: Kürzel für diktat nicht speicherbar — bleibt wie es war")});
    }

    // A default may be a bare key; only another name holding it is in the way.
    void vorgabeNurGegenAndere()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(s(), greifer);
        QVERIFY(!k.vergebenAn(QStringLiteral("abbrechen"), escape));
        k.setzen(QStringLiteral("modusWeiter"), escape);
        const std::optional<Kurzbefehle::Einwand> e = k.vergebenAn(QStringLiteral("abbrechen"), escape);
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("Schon vergeben für „Modus durchschalten“."));
    }

    // The actions as the settings and the tray menu name them.
    void aktionsNamen()
    {
        QStringList namen;
        for (const QString& name : Kurzbefehle::namen())
            namen.append(Kurzbefehle::aktionsName(name));
        QCOMPARE(namen,
                 (QStringList{QStringLiteral("Diktat starten/stoppen"), QStringLiteral("Markierten Text bearbeiten"),
                              QStringLiteral("Diktat abbrechen"), QStringLiteral("Modus durchschalten"),
                              QStringLiteral("Letztes einfügen"), QStringLiteral("Letztes kopieren")}));
    }
};

WORTFANG_TEST_GUI_MAIN(TestKurzbefehle)
#include "tst_Kurzbefehle.moc"
