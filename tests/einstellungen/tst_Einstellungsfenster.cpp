// The settings window offscreen: six tabs in their order at 560 × 620 (larger on request, never
// smaller), each tab in the light and the dark appearance against its reference image, the controls
// driven by clicks and keys, and the keyboard: every control reached by Tab, scrolled into view and
// marked while it has the focus; Escape and Ctrl+W close the window.
#include "Bildvergleich.h"
#include "EinstellungsPruefstand.h"
#include "TestMain.h"
#include "Zeilenfeld.h"

#include "einstellungen/Schluesselablage.h"
#include "einstellungen/ansicht/DiktatTabAnsicht.h"
#include "einstellungen/ansicht/MacEinstellungenFenster.h"
#include "einstellungen/ansicht/ModellkartenTabAnsicht.h"
#include "einstellungen/ansicht/PoliturTabAnsicht.h"
#include "einstellungen/ansicht/SprachAuswahl.h"
#include "einstellungen/ansicht/SprachWahl.h"
#include "einstellungen/ansicht/StatuszeileAnsicht.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "einstellungen/ansicht/UeberTabAnsicht.h"
#include "einstellungen/ansicht/VerweisZeile.h"
#include "einstellungen/ansicht/WhisperZeileAnsicht.h"
#include "einstellungen/ansicht/WortschatzTabAnsicht.h"
#include "erscheinung/Farbpalette.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/SchluesselNachricht.h"
#include "grund/WebDavPasswort.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"
#include "werkbank/WerkbankAblesezeile.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankKippschalter.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankZonenkopf.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

Q_DECLARE_METATYPE(Erscheinung)

namespace {

// Clicks where a user would: a radio button on its mark and label, which may not reach its middle
// when the row stretches it.
// A widget as a failure names it.
QString beschreibung(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (const auto* knopf = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" „") + knopf->text() + QStringLiteral("“");
    if (!w->accessibleName().isEmpty())
        text += QStringLiteral(" (") + w->accessibleName() + u')';
    return text;
}

// The scroll area whose content holds `w`; none outside one.
QScrollArea* rollbereich(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* flaeche = qobject_cast<QScrollArea*>(p); flaeche && flaeche->viewport()->isAncestorOf(w))
            return flaeche;
    }
    return nullptr;
}

// The kit's controls that draw themselves, and so their focus.
bool zeichnetSelbst(const QWidget* w)
{
    return qobject_cast<const WerkbankKippschalter*>(w) || qobject_cast<const WerkbankTaste*>(w) ||
           qobject_cast<const VerweisZeile*>(w);
}

// Whether the image holds the accent colour of the focus mark (give or take antialiasing).
// How much a picture stands out from its background (its most frequent colour): the sum of every
// pixel's distance from it, each channel counted.
qint64 abstandVomGrund(const QImage& bild)
{
    QHash<QRgb, int> haeufigkeit;
    for (int y = 0; y < bild.height(); ++y) {
        for (int x = 0; x < bild.width(); ++x)
            ++haeufigkeit[bild.pixel(x, y)];
    }
    QRgb grund = 0;
    for (auto it = haeufigkeit.cbegin(); it != haeufigkeit.cend(); ++it) {
        if (it.value() > haeufigkeit.value(grund))
            grund = it.key();
    }
    qint64 summe = 0;
    for (int y = 0; y < bild.height(); ++y) {
        for (int x = 0; x < bild.width(); ++x) {
            const QRgb c = bild.pixel(x, y);
            summe += std::abs(qRed(c) - qRed(grund)) + std::abs(qGreen(c) - qGreen(grund)) +
                     std::abs(qBlue(c) - qBlue(grund));
        }
    }
    return summe;
}

bool hatAkzent(const QImage& bild)
{
    const QColor akzent = Farbpalette::akzent().hell;
    for (int y = 0; y < bild.height(); ++y) {
        for (int x = 0; x < bild.width(); ++x) {
            const QColor c = bild.pixelColor(x, y);
            if (std::abs(c.red() - akzent.red()) <= 6 && std::abs(c.green() - akzent.green()) <= 6 &&
                std::abs(c.blue() - akzent.blue()) <= 6)
                return true;
        }
    }
    return false;
}

// Where a shortcut recorder stands in a test: not involved, only focused (by Tab), or recording
// (clicked).
enum class Rekorder { nein, fokus, aufnahme };

// Shows a window and waits until it is the active one, which keys reach.
bool aktivGezeigt(QWidget& fenster)
{
    fenster.show();
    QApplication::setActiveWindow(&fenster);
    return QTest::qWaitForWindowActive(&fenster);
}

// A click into a recorder's field, left of its buttons, as a user asks it to record.
void insFeldKlicken(KurzbefehlRekorder* rekorder)
{
    QVERIFY(rekorder);
    QTRY_VERIFY(rekorder->isVisible());
    QTest::mouseClick(rekorder->feld(), Qt::LeftButton, {}, QPoint(8, rekorder->feld()->height() / 2));
    EinstellungsPruefstand::abarbeiten();
    QVERIFY(rekorder->nimmtAuf());
    QVERIFY(rekorder->hasFocus());
}

// A press of one of the field's trailing buttons (the default's, the clear button).
void feldKnopfDruecken(QLineEdit* feld, QAction* aktion)
{
    QToolButton* knopf = Zeilenfeld::knopf(feld, aktion);
    QVERIFY2(knopf, "no button for the action");
    QVERIFY(knopf->isVisible());
    QTest::mouseClick(knopf, Qt::LeftButton, {}, knopf->rect().center());
    EinstellungsPruefstand::abarbeiten();
}

using Zeilenfeld::zeigtGanz;

void klicken(QAbstractButton* knopf)
{
    QVERIFY(knopf);
    QTRY_VERIFY(knopf->isVisible());
    QVERIFY(knopf->isEnabled());
    QPoint ort = knopf->rect().center();
    if (qobject_cast<QRadioButton*>(knopf)) {
        QStyleOptionButton option;
        option.initFrom(knopf);
        ort = knopf->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, knopf).center();
    }
    QTest::mouseClick(knopf, Qt::LeftButton, {}, ort);
    EinstellungsPruefstand::abarbeiten();
}

} // namespace

Q_DECLARE_METATYPE(Rekorder)

class TestEinstellungsfenster : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();
    std::unique_ptr<MacEinstellungenFenster> fenster;

    // A fresh window on the doubles, shown offscreen in an appearance.
    MacEinstellungenFenster* oeffnen(Erscheinung e = Erscheinung::hell)
    {
        fenster = std::make_unique<MacEinstellungenFenster>(p.umgebung());
        WerkbankAussehen::erzwingen(fenster.get(), e);
        fenster->show();
        p.abarbeiten();
        return fenster.get();
    }
    template <typename T>
    T* tab()
    {
        return fenster->findChild<T*>();
    }
    void zeigeTab(int index)
    {
        fenster->tabs()->setCurrentIndex(index);
        p.abarbeiten();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    void init()
    {
        // No such folder: the Whisper card's storage sentence names no free space.
        p.neu(QStringLiteral("/gibt-es-nicht/wortfang/Modelle"));
        s.set(Einstellung::mitschriftOrdner.name(), QStringLiteral("/srv/wortfang/Mitschrift"));
    }
    void cleanup() { fenster.reset(); }

    void sechsTabsGroesse()
    {
        MacEinstellungenFenster* f = oeffnen();
        QStringList titel;
        for (int i = 0; i < f->tabs()->count(); ++i)
            titel.append(f->tabs()->tabText(i));
        QCOMPARE(titel, (QStringList{QStringLiteral("Diktat"), QStringLiteral("Erkennung"), QStringLiteral("Politur"),
                                     QStringLiteral("Modi"), QStringLiteral("Wortschatz"), QStringLiteral("Über")}));
        for (int i = 0; i < f->tabs()->count(); ++i) {
            zeigeTab(i);
            QCOMPARE(f->size(), QSize(560, 620));
            QCOMPARE(f->minimumSize(), QSize(560, 620));
        }
        QCOMPARE(f->tabs()->widget(3)->objectName(), QStringLiteral("ModiTab"));

        // A larger window gives the tabs more room; it never gets smaller than the tabs' size.
        zeigeTab(1);
        auto* flaeche = tab<ModellkartenTabAnsicht>()->findChild<QScrollArea*>();
        const int vorher = flaeche->viewport()->height();
        f->resize(760, 900);
        p.abarbeiten();
        QCOMPARE(f->size(), QSize(760, 900));
        QCOMPARE(flaeche->viewport()->height(), vorher + 280);
        f->resize(400, 300);
        QCOMPARE(f->size(), QSize(560, 620));
    }

    // The real window around the tabs: Escape and Ctrl+W close it, also while a shortcut recorder
    // merely has the focus; while it records (after a click), Escape ends the recording instead.
    void schliesstasten_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<bool>("strg");
        QTest::addColumn<Rekorder>("imRekorder");
        QTest::addColumn<bool>("schliesst");
        // What the dictation shortcut then is, stored; empty: nothing stored.
        QTest::addColumn<QString>("gespeichert");
        QTest::addRow("Escape") << int(Qt::Key_Escape) << false << Rekorder::nein << true << QString();
        QTest::addRow("Strg+W") << int(Qt::Key_W) << true << Rekorder::nein << true << QString();
        QTest::addRow("W allein") << int(Qt::Key_W) << false << Rekorder::nein << false << QString();
        QTest::addRow("Escape im Rekorder") << int(Qt::Key_Escape) << false << Rekorder::fokus << true << QString();
        QTest::addRow("Strg+W im Rekorder") << int(Qt::Key_W) << true << Rekorder::fokus << true << QString();
        QTest::addRow("Escape bei der Aufnahme")
            << int(Qt::Key_Escape) << false << Rekorder::aufnahme << false << QString();
        // Recording, Ctrl+W is a shortcut like any other with Ctrl.
        QTest::addRow("Strg+W bei der Aufnahme")
            << int(Qt::Key_W) << true << Rekorder::aufnahme << false << QStringLiteral("Ctrl+W");
    }
    void schliesstasten()
    {
        QFETCH(int, taste);
        QFETCH(bool, strg);
        QFETCH(Rekorder, imRekorder);
        QFETCH(bool, schliesst);
        QFETCH(QString, gespeichert);
        QWidget aussen;
        MacEinstellungenFenster* inhalt = MacEinstellungenFenster::einbetten(&aussen, p.umgebung());
        QVERIFY(aktivGezeigt(aussen));
        QCOMPARE(aussen.size(), QSize(560, 620));
        // The keyboard starts on the tabs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(inhalt->tabs()->tabBar()));
        auto* rekorder = inhalt->findChild<KurzbefehlRekorder*>();
        QVERIFY(rekorder);
        if (imRekorder == Rekorder::fokus)
            rekorder->setFocus(Qt::TabFocusReason);
        if (imRekorder == Rekorder::aufnahme)
            insFeldKlicken(rekorder);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(taste), strg ? Qt::ControlModifier : Qt::NoModifier);
        p.abarbeiten();
        QCOMPARE(aussen.isVisible(), !schliesst);
        QVERIFY(!rekorder->nimmtAuf());
        QCOMPARE(rekorder->name(), QStringLiteral("diktat"));
        for (const QString& name : Kurzbefehle::namen()) {
            const QString schluessel = Kurzbefehle::speicherSchluessel(name);
            if (name == rekorder->name() && !gespeichert.isEmpty())
                QCOMPARE(s.string(schluessel), std::optional<QString>(gespeichert));
            else
                QVERIFY2(!s.isStored(schluessel), qPrintable(name));
        }
    }

    // Escape with a drop-down list open closes the list, not the window; the next Escape closes the
    // window.
    void escapeMitOffenerListe()
    {
        QWidget aussen;
        MacEinstellungenFenster* inhalt = MacEinstellungenFenster::einbetten(&aussen, p.umgebung());
        QVERIFY(aktivGezeigt(aussen));
        auto* modus = inhalt->findChild<DiktatTabAnsicht*>()->findChild<QComboBox*>();
        QVERIFY(modus);
        modus->setFocus(Qt::MouseFocusReason);
        modus->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget* liste = QApplication::activePopupWidget();
        QVERIFY(liste->isAncestorOf(modus->view()));

        const auto empfaenger = [&aussen] {
            return QApplication::focusWidget() ? QApplication::focusWidget() : &aussen;
        };
        QTest::keyClick(empfaenger(), Qt::Key_Escape);
        p.abarbeiten();
        QTRY_VERIFY(!liste->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(aussen.isVisible());

        QTest::keyClick(empfaenger(), Qt::Key_Escape);
        p.abarbeiten();
        QVERIFY(!aussen.isVisible());
    }

    // From the tab bar, Tab visits every control of a tab, brings each into the scrolled view and
    // shows the focus on it; no field keeps the Tab key.
    void tastaturErreichtAlles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("toene");
        const QStringList namen{QStringLiteral("Diktat"), QStringLiteral("Erkennung"),  QStringLiteral("Politur"),
                                QStringLiteral("Modi"),   QStringLiteral("Wortschatz"), QStringLiteral("Über")};
        for (int i = 0; i < namen.size(); ++i)
            QTest::addRow("%s", qPrintable(namen.at(i))) << i << false;
        // With the sounds on, the volume slider is enabled, and so a Tab stop.
        QTest::addRow("Diktat mit Tönen") << 0 << true;
    }
    void tastaturErreichtAlles()
    {
        QFETCH(int, index);
        QFETCH(bool, toene);
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-proj-tastatur1234");
        s.set(Einstellung::mitschriftAus.name(), false);
        s.set(Einstellung::toeneAktiv.name(), toene);
        MacEinstellungenFenster* f = oeffnen();
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        zeigeTab(index);
        QWidget* seite = f->tabs()->widget(index);
        QWidget* leiste = f->tabs()->tabBar();
        leiste->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), leiste);

        QList<QWidget*> besucht;
        QWidget* vorige = nullptr;
        QImage vorigesMitFokus;
        for (int schritt = 0; schritt < 200; ++schritt) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* jetzt = QApplication::focusWidget();
            QVERIFY(jetzt);
            // The control left behind no longer shows the focus.
            if (vorige && !vorigesMitFokus.isNull())
                QVERIFY2(vorige->grab().toImage() != vorigesMitFokus, qPrintable(beschreibung(vorige)));
            vorige = nullptr;
            if (jetzt == leiste || besucht.contains(jetzt))
                break;
            besucht.append(jetzt);
            if (!seite->isAncestorOf(jetzt))
                continue;
            // In view: the control's top lies inside the scrolled area, and so does its whole
            // section (header, card, footnotes) where the page can show it whole.
            if (QScrollArea* flaeche = rollbereich(jetzt)) {
                const QRect sicht = flaeche->viewport()->rect();
                const QRect r(jetzt->mapTo(flaeche->viewport(), QPoint(0, 0)), jetzt->size());
                QVERIFY2(sicht.contains(r.topLeft()) && sicht.intersects(r), qPrintable(beschreibung(jetzt)));
                QWidget* abschnitt = jetzt;
                while (abschnitt->parentWidget() != flaeche->widget())
                    abschnitt = abschnitt->parentWidget();
                const QRect a(abschnitt->mapTo(flaeche->viewport(), QPoint(0, 0)), abschnitt->size());
                if (a.height() <= sicht.height())
                    QVERIFY2(sicht.contains(a), qPrintable(QStringLiteral("Abschnitt von ") + beschreibung(jetzt)));
            }
            // Every stop shows the focus: it looks different while it has it; the kit's own
            // controls in the accent colour.
            vorige = jetzt;
            vorigesMitFokus = jetzt->grab().toImage();
            if (zeichnetSelbst(jetzt))
                QVERIFY2(hatAkzent(vorigesMitFokus), qPrintable(beschreibung(jetzt)));
        }

        for (QWidget* w : seite->findChildren<QWidget*>()) {
            // Every control that takes the focus at all (a click included); selectable texts are no
            // controls.
            if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(seite) || !w->isEnabled() || w->focusProxy() ||
                qobject_cast<QLabel*>(w))
                continue;
            // The choices of a group of radio buttons take one Tab stop; the arrows move among them.
            if (auto* radio = qobject_cast<QRadioButton*>(w); radio && !radio->isChecked())
                continue;
            QVERIFY2(besucht.contains(w), qPrintable(QStringLiteral("nicht erreicht: ") + beschreibung(w)));
        }
    }

    void bilder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Erscheinung>("erscheinung");
        const QStringList namen{QStringLiteral("diktat"),     QStringLiteral("erkennung"),
                                QStringLiteral("politur"),    QString(),
                                QStringLiteral("wortschatz"), QStringLiteral("ueber")};
        for (int i = 0; i < namen.size(); ++i) {
            if (namen.at(i).isEmpty())
                continue;
            for (const Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel})
                QTest::addRow("%s-%s", qPrintable(namen.at(i)), qPrintable(Bildvergleich::nameVon(e))) << i << e;
        }
    }
    void bilder()
    {
        QFETCH(int, index);
        QFETCH(Erscheinung, erscheinung);
        // A state with something in every kind of row: rules, a stored key, a conflict-free shortcut.
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-proj-bildtest1234");
        Ersetzungsregel::speichern(
            {{QStringLiteral("kuber netis"), QStringLiteral("Kubernetes"), QStringList{QStringLiteral("cuber netes")}},
             {QStringLiteral("wort fang"), QStringLiteral("Wortfang"), std::nullopt}},
            s);
        s.set(Einstellung::customVocabulary.name(), QStringLiteral("Vercel, Supabase"));
        p.abarbeiten();
        s.set(Einstellung::mitschriftAus.name(), false);
        MacEinstellungenFenster* f = oeffnen(erscheinung);
        zeigeTab(index);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        BILD_PRUEFEN(f, name);
    }

    // The engine tab where the speech model could not be fetched: the device card with its ways on,
    // and further down a key the format check refused, its message wrapped in the card.
    void bilderErkennungOhneModell_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addColumn<bool>("schluessel");
        for (const Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel}) {
            QTest::addRow("erkennung-ausweg-%s", qPrintable(Bildvergleich::nameVon(e))) << e << false;
            QTest::addRow("erkennung-schluessel-%s", qPrintable(Bildvergleich::nameVon(e))) << e << true;
        }
    }
    void bilderErkennungOhneModell()
    {
        QFETCH(Erscheinung, erscheinung);
        QFETCH(bool, schluessel);
        SkriptErkenner::Skript sk;
        sk.alleInstalliert = false;
        sk.downloadFehler = ErkennerFehler::modellNichtGeladen(QStringLiteral("keine Verbindung zum Download-Server"));
        p.erkenner->setSkript(sk);
        p.apple->pruefen();
        QTRY_VERIFY(p.apple->zustand().modellFehlt);
        MacEinstellungenFenster* f = oeffnen(erscheinung);
        zeigeTab(1);
        auto* e = tab<ModellkartenTabAnsicht>();
        QTRY_VERIFY(e->ausweg()->isVisible());
        if (schluessel) {
            e->schluesselFeld()->setText(QStringLiteral("ungueltig123"));
            e->zustand().schluesselEingabeGeaendert(QStringLiteral("ungueltig123"));
            QCoro::waitFor(e->zustand().sichernUndTesten());
            p.abarbeiten();
            e->findChild<QScrollArea*>()->ensureWidgetVisible(e->ergebnis(), 0, 40);
        } else {
            e->findChild<QScrollArea*>()->ensureWidgetVisible(e->ausweg(), 0, 40);
        }
        if (QWidget* fokus = QApplication::focusWidget())
            fokus->clearFocus();
        p.abarbeiten();
        BILD_PRUEFEN(f, QString::fromLatin1(QTest::currentDataTag()));
    }

    void erscheinungWechseltAlleTabs()
    {
        MacEinstellungenFenster* f = oeffnen(Erscheinung::hell);
        QCOMPARE(f->palette().color(QPalette::Window), Farbpalette::grund().hell);
        WerkbankAussehen::erzwingen(f, Erscheinung::dunkel);
        QCOMPARE(f->palette().color(QPalette::Window), Farbpalette::grund().dunkel);
        QCOMPARE(f->palette().color(QPalette::WindowText), Farbpalette::tinte().dunkel);
        auto* ueber = tab<UeberTabAnsicht>();
        QCOMPARE(ueber->palette().color(QPalette::Window), Farbpalette::grund().dunkel);
    }

    void diktatTabBedienen()
    {
        oeffnen();
        auto* d = tab<DiktatTabAnsicht>();
        QCOMPARE(d->statusKopf()->text(), QStringLiteral("Was beim Drücken von Alt+Space passiert"));
        QCOMPARE(d->statusZeilen().size(), 4);
        QCOMPARE(d->statusZeilen().at(3)->titel(), QStringLiteral("Bedienungshilfen"));
        QCOMPARE(d->statusZeilen().at(3)->accessibleName(), QStringLiteral("Erledigt: Bedienungshilfen — erteilt"));
        QVERIFY(d->statusZeilen().at(3)->toolTip().isEmpty());
        QVERIFY(!d->rechteFuss()->isVisible());

        // Mode picker: the five built-in modes; choosing one stores it.
        QCOMPARE(d->modusWahl()->count(), 5);
        d->modusWahl()->setCurrentIndex(2);
        Q_EMIT d->modusWahl()->activated(2);
        p.abarbeiten();
        QCOMPARE(s.string(Einstellung::dictationMode.name()), std::optional<QString>(QStringLiteral("note")));

        // The browser switch follows the automation: off and disabled without it.
        WerkbankKippschalter* automatik = d->schalter(QStringLiteral("Modus folgt der App"));
        WerkbankKippschalter* browser =
            d->schalter(QStringLiteral("Auch Browser-Tabs erkennen (liest den Fenstertitel, speichert ihn nie)"));
        s.set(Einstellung::modusAutomatikBrowser.name(), true);
        p.abarbeiten();
        QVERIFY(browser->isChecked());
        klicken(automatik);
        QCOMPARE(s.switchValue(Einstellung::modusAutomatikAus.name()), std::optional<bool>(true));
        QVERIFY(!browser->isChecked());
        QVERIFY(!browser->isEnabled());

        // Clipboard only: the dependent switches are disabled but keep their values.
        WerkbankKippschalter* behalten =
            d->schalter(QStringLiteral("Text nach dem Einfügen in der Zwischenablage behalten"));
        s.set(Einstellung::zwischenablageBehalten.name(), true);
        p.abarbeiten();
        klicken(d->schalter(QStringLiteral("Nur in die Zwischenablage kopieren")));
        QVERIFY(!behalten->isEnabled());
        QVERIFY(behalten->isChecked());
        QVERIFY(!d->schalter(QStringLiteral("Im Modus „KI-Prompt“ nach dem Einfügen die Eingabetaste drücken"))
                     ->isEnabled());

        // Transcripts off: the folder row is disabled and the status line hidden.
        QVERIFY(!d->ordnerAendern()->isEnabled());
        QVERIFY(d->mitschriftStand()->isHidden());
        WerkbankKippschalter* mitschrift =
            d->schalter(QStringLiteral("Diktate zusätzlich in die Mitschrift schreiben"));
        d->findChild<QScrollArea*>()->ensureWidgetVisible(mitschrift);
        klicken(mitschrift);
        QVERIFY(d->ordnerAendern()->isEnabled());
        QVERIFY(!d->mitschriftStand()->isHidden());
        QVERIFY(d->mitschriftStand()->text().startsWith(QStringLiteral("Heute: 0 Einträge in ")));
        QCOMPARE(d->ordnerPfad()->toolTip(), QStringLiteral("/srv/wortfang/Mitschrift"));

        // The volume slider: the test sound on release, only while sounds are on.
        d->lautstaerke()->setValue(30);
        Q_EMIT d->lautstaerke()->sliderReleased();
        QVERIFY(p.klang.gespielt.isEmpty());
        QVERIFY(!d->lautstaerke()->isEnabled());
        klicken(d->schalter(QStringLiteral("Signaltöne beim Diktat")));
        QVERIFY(d->lautstaerke()->isEnabled());
        d->lautstaerke()->setValue(60);
        p.abarbeiten();
        Q_EMIT d->lautstaerke()->sliderReleased();
        QCOMPARE(p.klang.gespielt.size(), 1);
        QCOMPARE(s.number(Einstellung::toeneLautstaerke.name()), std::optional<double>(0.6));

        // Autostart: the entry is written and removed with the switch.
        WerkbankKippschalter* start = d->schalter(QStringLiteral("Wortfang bei der Anmeldung starten"));
        d->findChild<QScrollArea*>()->ensureWidgetVisible(start);
        klicken(start);
        QVERIFY(QFile::exists(p.autostart->eintrag()));
        QVERIFY(start->isChecked());
        QVERIFY(!d->startFuss()->text().isEmpty());
        klicken(start);
        QVERIFY(!QFile::exists(p.autostart->eintrag()));
    }

    void rechteFehlenUndKonflikt()
    {
        p.hilfen.recht = false;
        p.mikrofone.recht = Mikrofonzugang::Erlaubnis::verweigert;
        oeffnen();
        auto* d = tab<DiktatTabAnsicht>();
        QVERIFY(d->rechteFuss()->isVisible());
        QVERIFY(d->rechteFuss()->text().startsWith(QStringLiteral("Mikrofon-Recht: ")));
        QCOMPARE(d->statusZeilen().at(2)->stand(), Statuszeile::Stand::problem);
        // The accessibility row says on hover what the missing bus means for a password field.
        QVERIFY(d->statusZeilen().at(3)->toolTip().contains(QStringLiteral("kein Passwortfeld")));
        QVERIFY(d->statusZeilen().at(2)->toolTip().isEmpty());
        QVERIFY(!d->konfliktText()->isVisible());
        p.konflikt->setzeDiktatBelegt(true);
        QVERIFY(d->konfliktText()->isVisible());
        QVERIFY(d->konfliktText()->text().startsWith(QStringLiteral("Alt+Space ist schon belegt")));
    }

    // The shortcut fields take a key only when asked to record. The real window, keys as they reach
    // its focus: by Tab into "Diktat starten/stoppen", then letters, Ctrl+Alt+D, Escape: nothing is
    // stored, Escape closes the window as anywhere else. Return and Space start a recording that
    // records nothing by itself, and Escape ends it with the window still open.
    void kuerzelNurAufAusdruecklicheAufnahme()
    {
        QWidget aussen;
        MacEinstellungenFenster* inhalt = MacEinstellungenFenster::einbetten(&aussen, p.umgebung());
        QVERIFY(aktivGezeigt(aussen));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(inhalt->tabs()->tabBar()));
        const auto nichtsGespeichert = [this] {
            for (const QString& name : Kurzbefehle::namen()) {
                if (s.isStored(Kurzbefehle::speicherSchluessel(name)))
                    return false;
            }
            return true;
        };

        // One Tab: the focus lands in the dictation shortcut's field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* diktat = qobject_cast<KurzbefehlRekorder*>(QApplication::focusWidget());
        QVERIFY(diktat);
        QCOMPARE(diktat->name(), QStringLiteral("diktat"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::AltModifier);
        p.abarbeiten();
        QVERIFY(!diktat->nimmtAuf());
        QVERIFY(nichtsGespeichert());
        QCOMPARE(diktat->feldText(), QStringLiteral("Alt+Space"));
        QVERIFY(!p.kurzbefehle->istPausiert());

        // Return, Enter and Space: a recording starts and says so; Escape ends it, the window stays.
        for (const Qt::Key start : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(QApplication::focusWidget(), start,
                            start == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY(diktat->nimmtAuf());
            QVERIFY(p.kurzbefehle->istPausiert());
            QCOMPARE(diktat->platzhalter(), QStringLiteral("Neues Tastenkürzel drücken …"));
            QVERIFY(diktat->feldText().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            p.abarbeiten();
            QVERIFY(!diktat->nimmtAuf());
            QVERIFY(!p.kurzbefehle->istPausiert());
            QVERIFY(aussen.isVisible());
            QCOMPARE(diktat->feldText(), QStringLiteral("Alt+Space"));
            QVERIFY(nichtsGespeichert());
        }

        // On to "Modus durchschalten"; Escape closes the window and becomes no shortcut.
        for (int i = 0; i < 10; ++i) {
            auto* r = qobject_cast<KurzbefehlRekorder*>(QApplication::focusWidget());
            if (r && r->name() == QStringLiteral("modusWeiter"))
                break;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        auto* modus = qobject_cast<KurzbefehlRekorder*>(QApplication::focusWidget());
        QVERIFY(modus);
        QCOMPARE(modus->name(), QStringLiteral("modusWeiter"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        p.abarbeiten();
        QVERIFY(!aussen.isVisible());
        QVERIFY(nichtsGespeichert());
        QCOMPARE(p.kurzbefehle->kuerzel(QStringLiteral("modusWeiter")),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M)));
    }

    // A click asks for a recording. A bare key is refused with a message and the old shortcut stays;
    // Ctrl+Alt+D is stored; Escape keeps the old one; a combination another action holds is refused
    // with a message that names that action; the default comes back with the field's button.
    void kuerzelPerKlickAufnehmen()
    {
        QWidget aussen;
        MacEinstellungenFenster* inhalt = MacEinstellungenFenster::einbetten(&aussen, p.umgebung());
        QVERIFY(aktivGezeigt(aussen));
        auto* d = inhalt->findChild<DiktatTabAnsicht*>();
        KurzbefehlRekorder* diktat = d->rekorder(QStringLiteral("diktat"));
        KurzbefehlRekorder* bearbeiten = d->rekorder(QStringLiteral("bearbeiten"));
        QVERIFY(diktat && bearbeiten);
        QVERIFY(d->kuerzelMeldung(QStringLiteral("diktat"))->isHidden());
        const QString diktatSchluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"));
        const QString bearbeitenSchluessel = Kurzbefehle::speicherSchluessel(QStringLiteral("bearbeiten"));
        const auto taste = [](Qt::Key t, Qt::KeyboardModifiers mit = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), t, mit);
            EinstellungsPruefstand::abarbeiten();
        };

        insFeldKlicken(diktat);
        QCOMPARE(diktat->platzhalter(), QStringLiteral("Neues Tastenkürzel drücken …"));
        for (const Qt::KeyboardModifiers mit : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            taste(Qt::Key_B, mit);
            QCOMPARE(diktat->meldung(), QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
            QVERIFY(d->kuerzelMeldung(QStringLiteral("diktat"))->isVisible());
            QCOMPARE(d->kuerzelMeldung(QStringLiteral("diktat"))->text(),
                     QStringLiteral("Bitte mit Strg, Alt oder Super kombinieren."));
            QVERIFY(!s.isStored(diktatSchluessel));
            // Refused, the recording goes on for another try.
            QVERIFY(diktat->nimmtAuf());
        }
        taste(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QVERIFY(!diktat->nimmtAuf());
        QCOMPARE(diktat->feldText(), QStringLiteral("Ctrl+Alt+D"));
        QVERIFY(diktat->meldung().isEmpty());
        QVERIFY(d->kuerzelMeldung(QStringLiteral("diktat"))->isHidden());
        QVERIFY(!p.kurzbefehle->istPausiert());
        QCOMPARE(d->statusKopf()->text(), QStringLiteral("Was beim Drücken von Ctrl+Alt+D passiert"));

        // A click, then Escape: the old shortcut stays, and the window.
        insFeldKlicken(diktat);
        taste(Qt::Key_Escape);
        QVERIFY(!diktat->nimmtAuf());
        QVERIFY(aussen.isVisible());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Ctrl+Alt+D")));
        QCOMPARE(diktat->feldText(), QStringLiteral("Ctrl+Alt+D"));

        // Taken by the dictation: refused for the edit key, with the action's name.
        insFeldKlicken(bearbeiten);
        taste(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(bearbeiten->meldung(), QStringLiteral("Schon vergeben für „Diktat starten/stoppen“."));
        QVERIFY(d->kuerzelMeldung(QStringLiteral("bearbeiten"))->isVisible());
        QVERIFY(!s.isStored(bearbeitenSchluessel));
        taste(Qt::Key_Escape);
        QVERIFY(bearbeiten->meldung().isEmpty());
        QVERIFY(d->kuerzelMeldung(QStringLiteral("bearbeiten"))->isHidden());

        // The dictation's default comes back with the field's button; then the same Alt+Space is
        // refused for the edit key.
        feldKnopfDruecken(diktat->feld(), diktat->vorgabeKnopf());
        QCOMPARE(s.string(diktatSchluessel), std::optional<QString>(QStringLiteral("Alt+Space")));
        QCOMPARE(diktat->feldText(), QStringLiteral("Alt+Space"));
        QVERIFY(!diktat->vorgabeKnopf()->isVisible());
        insFeldKlicken(bearbeiten);
        taste(Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(bearbeiten->meldung(), QStringLiteral("Schon vergeben für „Diktat starten/stoppen“."));
        QVERIFY(!s.isStored(bearbeitenSchluessel));
        QCOMPARE(p.kurzbefehle->kuerzel(QStringLiteral("bearbeiten")),
                 std::optional(QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)));

        // Backspace removes it; a key that types nothing may stand alone.
        taste(Qt::Key_Backspace);
        QCOMPARE(s.switchValue(bearbeitenSchluessel), std::optional<bool>(false));
        QVERIFY(bearbeiten->feldText().isEmpty());
        QCOMPARE(bearbeiten->platzhalter(), QStringLiteral("Kein Tastenkürzel"));
        insFeldKlicken(bearbeiten);
        taste(Qt::Key_F8);
        QCOMPARE(s.string(bearbeitenSchluessel), std::optional<QString>(QStringLiteral("F8")));
        QVERIFY(aussen.isVisible());
    }

    // The recorder field shows its whole text, the longest shortcut too, and the recording prompt
    // fits without moving the row.
    void kuerzelfeldZeigtDenGanzenText()
    {
        p.kurzbefehle->setzen(QStringLiteral("bearbeiten"), QKeyCombination(Qt::MetaModifier | Qt::ControlModifier |
                                                                                Qt::AltModifier | Qt::ShiftModifier,
                                                                            Qt::Key_Backspace));
        oeffnen();
        auto* d = tab<DiktatTabAnsicht>();
        for (const QString& name :
             {QStringLiteral("diktat"), QStringLiteral("bearbeiten"), QStringLiteral("modusWeiter")}) {
            KurzbefehlRekorder* r = d->rekorder(name);
            QVERIFY(r);
            QVERIFY2(zeigtGanz(r->feld()), qPrintable(name + QStringLiteral(": ") + r->feldText()));
        }
        KurzbefehlRekorder* bearbeiten = d->rekorder(QStringLiteral("bearbeiten"));
        QCOMPARE(bearbeiten->feldText(), QStringLiteral("Meta+Ctrl+Alt+Shift+Backspace"));
        const QRect vorher = bearbeiten->geometry();
        insFeldKlicken(bearbeiten);
        const QFontMetrics schrift(bearbeiten->feld()->font());
        QVERIFY(schrift.horizontalAdvance(bearbeiten->platzhalter()) < bearbeiten->feld()->width() - 20);
        QCOMPARE(bearbeiten->geometry(), vorher);
    }

    // The volume slider is a Tab stop with a plainly visible focus, and the arrow keys move it.
    void lautstaerkeMitDerTastatur()
    {
        s.set(Einstellung::toeneAktiv.name(), true);
        MacEinstellungenFenster* f = oeffnen();
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        auto* d = tab<DiktatTabAnsicht>();
        QSlider* regler = d->lautstaerke();
        QVERIFY(regler->isEnabled());
        const QImage ohneFokus = regler->grab().toImage();
        f->tabs()->tabBar()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 60 && QApplication::focusWidget() != regler; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(regler));
        const QImage mitFokus = regler->grab().toImage();
        QVERIFY(mitFokus != ohneFokus);
        QVERIFY(hatAkzent(mitFokus));
        QVERIFY(!hatAkzent(ohneFokus));
        const int wert = regler->value();
        QTest::keyClick(regler, Qt::Key_Right);
        p.abarbeiten();
        QVERIFY(regler->value() > wert);
        QCOMPARE(s.number(Einstellung::toeneLautstaerke.name()), std::optional<double>(regler->value() / 100.0));
    }

    // With the sounds off the volume slider is disabled and looks it: faded as the kit's disabled
    // controls are, the same slider at the same value standing out far less than when enabled.
    void lautstaerkeGesperrtSiehtGesperrtAus()
    {
        s.set(Einstellung::toeneAktiv.name(), false);
        s.set(Einstellung::toeneLautstaerke.name(), 0.5);
        oeffnen();
        auto* d = tab<DiktatTabAnsicht>();
        QSlider* regler = d->lautstaerke();
        QVERIFY(!regler->isEnabled());
        const QImage gesperrt = regler->grab().toImage().convertToFormat(QImage::Format_RGB32);
        d->findChild<QScrollArea*>()->ensureWidgetVisible(d->schalter(QStringLiteral("Signaltöne beim Diktat")));
        klicken(d->schalter(QStringLiteral("Signaltöne beim Diktat")));
        QVERIFY(regler->isEnabled());
        QVERIFY(!regler->hasFocus());
        QCOMPARE(regler->value(), 50);
        const QImage bedienbar = regler->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qint64 an = abstandVomGrund(bedienbar);
        const qint64 aus = abstandVomGrund(gesperrt);
        QVERIFY(an > 0);
        // At the kit's 40 % the disabled slider keeps well under two thirds of the enabled one's ink.
        QVERIFY2(aus * 3 < an * 2, qPrintable(QStringLiteral("gesperrt %1, bedienbar %2").arg(aus).arg(an)));
    }

    void erkennungTabBedienen()
    {
        oeffnen();
        zeigeTab(1);
        auto* e = tab<ModellkartenTabAnsicht>();
        // The engine cards' headers choose the engine.
        QVERIFY(e->motorKnopf(MacMotor::appleLokal)->isChecked());
        klicken(e->motorKnopf(MacMotor::cloud));
        QCOMPARE(s.string(Einstellung::macMotor.name()), std::optional<QString>(QStringLiteral("cloud")));
        QVERIFY(e->motorKnopf(MacMotor::cloud)->isChecked());
        QVERIFY(!e->motorKnopf(MacMotor::appleLokal)->isChecked());
        QCOMPARE(e->motorKnopf(MacMotor::cloud)->toolTip(), QStringLiteral("Dieser Motor ist aktiv"));
        QCOMPARE(e->sprachStatus()->titel(), QStringLiteral("Cloud (eigener Schlüssel) kann Deutsch (Deutschland)"));
        QCOMPARE(e->schluesselStatus()->stand(), Statuszeile::Stand::problem);

        // Whisper card: two models, nothing on disk, so each offers "Laden & auswählen".
        QCOMPARE(e->whisperZeilen().size(), 2);
        for (WhisperZeileAnsicht* z : e->whisperZeilen()) {
            QVERIFY(!z->ladenKnopf()->isHidden());
            QVERIFY(z->auswaehlenKnopf()->isHidden());
            QVERIFY(z->loeschenKnopf()->isHidden());
            QVERIFY(z->balken()->parentWidget()->isHidden());
        }

        // The key typed into the field, "Sichern & testen": stored, announced, tested, shown with its tail.
        QSignalSpy nachricht(&SchluesselNachricht::shared(), &SchluesselNachricht::wortfangSchluesselGeaendert);
        e->findChild<QScrollArea*>()->ensureWidgetVisible(e->schluesselFeld());
        QCOMPARE(e->schluesselFeld()->echoMode(), QLineEdit::Password);
        e->schluesselFeld()->setFocus();
        QTest::keyClicks(e->schluesselFeld(), QStringLiteral(" sk-getippt-9876 "));
        klicken(e->sichernKnopf());
        // The line says first that the keyring is asked, then what the test found.
        QTRY_COMPARE(e->ergebnis()->text(), QStringLiteral("Schlüssel funktioniert. (endet auf …9876)"));
        QVERIFY(e->ergebnis()->isVisible());
        QCOMPARE(p.tresor.eintraege.value(Keychain::cloudKonto()), QByteArray("sk-getippt-9876"));
        QCOMPARE(nachricht.count(), 1);
        QCOMPARE(e->schluesselFeld()->text(), QStringLiteral("sk-getippt-9876"));
        QCOMPARE(e->schluesselStatus()->stand(), Statuszeile::Stand::gut);
        // The Diktat tab heard the notice: its engine row is ready now.
        QCOMPARE(tab<DiktatTabAnsicht>()->statusZeilen().at(0)->stand(), Statuszeile::Stand::gut);
        // Typing hides the result; Enter saves and tests again.
        QTest::keyClick(e->schluesselFeld(), Qt::Key_Backspace);
        QVERIFY(!e->ergebnis()->isVisible());
        QTest::keyClick(e->schluesselFeld(), Qt::Key_Return);
        QTRY_VERIFY(e->ergebnis()->isVisible() && e->ergebnis()->text() != Schluesselablage::wartetText());
        QVERIFY(e->ergebnis()->text().endsWith(QStringLiteral("(endet auf …-987)")));
        QCOMPARE(p.tresor.eintraege.value(Keychain::cloudKonto()), QByteArray("sk-getippt-987"));
    }

    // The language row opens the same searchable list as the set-up window, by click and by key,
    // not a menu as tall as the screen; a search without a match says so; Return chooses.
    void spracheSuchenUndWaehlen()
    {
        MacEinstellungenFenster* f = oeffnen();
        QApplication::setActiveWindow(f);
        QVERIFY(QTest::qWaitForWindowActive(f));
        zeigeTab(1);
        auto* e = tab<ModellkartenTabAnsicht>();
        auto* sprache = qobject_cast<SprachAuswahl*>(e->sprache());
        QVERIFY(sprache);
        QCOMPARE(sprache->currentData().toString(), QStringLiteral("de-DE"));
        QTest::mouseClick(sprache, Qt::LeftButton);
        auto* wahl = qobject_cast<SprachWahl*>(QApplication::activePopupWidget());
        QVERIFY(wahl);
        QCOMPARE(wahl, sprache->wahl());
        QCOMPARE(wahl->size(), QSize(SprachWahl::breite, SprachWahl::hoehe));
        QCOMPARE(wahl->markierte(), QStringLiteral("de-DE"));
        QTRY_VERIFY(wahl->suchfeld()->hasFocus());
        QTest::keyClicks(wahl->suchfeld(), QStringLiteral("qqq"));
        QVERIFY(wahl->keineTreffer()->isVisible());
        QVERIFY(wahl->keineTreffer()->text().startsWith(QStringLiteral("Keine Sprache passt zu ")));
        QTest::keyClick(wahl->suchfeld(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(f->isVisible());
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::nullopt);

        // From the keyboard: the row's key opens the list; typing a tag finds it, Return takes it.
        sprache->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sprache, Qt::Key_Down, Qt::AltModifier);
        wahl = qobject_cast<SprachWahl*>(QApplication::activePopupWidget());
        QVERIFY(wahl);
        QTest::keyClicks(wahl->suchfeld(), QStringLiteral("en-US"));
        QCOMPARE(wahl->sichtbare(), QStringList{QStringLiteral("en-US")});
        QTest::keyClick(wahl->suchfeld(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        p.abarbeiten();
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::optional<QString>(QStringLiteral("en-US")));
        QCOMPARE(sprache->currentData().toString(), QStringLiteral("en-US"));
    }

    void politurTabBedienen()
    {
        p.adresseNachStart = QUrl(QStringLiteral("https://auth.openai.com/oauth/authorize?x=1"));
        oeffnen();
        zeigeTab(2);
        auto* t = tab<PoliturTabAnsicht>();
        klicken(t->wegKnopf(MacPolitur::chatgpt));
        QCOMPARE(s.string(Einstellung::macPolitur.name()), std::optional<QString>(QStringLiteral("chatgpt")));
        QVERIFY(t->wegKnopf(MacPolitur::chatgpt)->isChecked());
        QVERIFY(!t->wegKnopf(MacPolitur::fmLokal)->isChecked());
        // Not connected, no login running: only "Mit ChatGPT verbinden".
        QVERIFY(t->erneutKnopf()->isHidden());
        QVERIFY(!t->codeFeld()->isVisible());
        klicken(t->verbindenKnopf());
        QCOMPARE(p.flaeche.geoeffnet, QList<QUrl>{*p.adresseNachStart});
        QVERIFY(!t->erneutKnopf()->isHidden());
        QVERIFY(t->codeFeld()->isVisible());
        QVERIFY(!t->codeKnopf()->isEnabled());
        QTest::keyClicks(t->codeFeld(), QStringLiteral(" abc "));
        QVERIFY(t->codeKnopf()->isEnabled());
        p.chatgptVerbunden = true;
        klicken(t->codeKnopf());
        QTRY_VERIFY(!t->verbundenZeile()->isHidden());
        QCOMPARE(p.eingeloest, QStringList{QStringLiteral(" abc ")});
        klicken(t->trennenKnopf());
        QVERIFY(t->verbundenZeile()->isHidden());
        QCOMPARE(s.string(Einstellung::macPolitur.name()), std::optional<QString>(QStringLiteral("chatgpt")));

        // The local server: a bad address is refused inline, the stored one stays.
        t->findChild<QScrollArea*>()->ensureWidgetVisible(t->adresseFeld());
        t->adresseFeld()->setFocus();
        QTest::keyClicks(t->adresseFeld(), QStringLiteral("http://192.168.1.5:8080"));
        klicken(t->pruefenKnopf());
        QVERIFY(!t->adressMeldung()->isHidden());
        QVERIFY(t->adressMeldung()->warnung());
        QVERIFY(!s.contains(Einstellung::lokalesModellAdresse.name()));
        t->adresseFeld()->clear();
        QTest::keyClicks(t->adresseFeld(), QStringLiteral("http://127.0.0.1:8080"));
        klicken(t->pruefenKnopf());
        QTRY_VERIFY(!t->pruefMeldung()->isHidden());
        QVERIFY(t->adressMeldung()->isHidden());
        QCOMPARE(s.string(Einstellung::lokalesModellAdresse.name()),
                 std::optional<QString>(QStringLiteral("http://127.0.0.1:8080")));
        QVERIFY(t->pruefMeldung()->text().startsWith(QStringLiteral("Verbunden")));
    }

    void wortschatzTabBedienen()
    {
        oeffnen();
        zeigeTab(4);
        auto* w = tab<WortschatzTabAnsicht>();
        QVERIFY(w->leerText()->isVisible());
        QVERIFY(!w->hinzufuegenKnopf()->isEnabled());
        QTest::keyClicks(w->vonFeld(), QStringLiteral("wort fang, word fang"));
        QTest::keyClicks(w->zuFeld(), QStringLiteral("Wortfang"));
        QVERIFY(w->hinzufuegenKnopf()->isEnabled());
        QTest::keyClick(w->zuFeld(), Qt::Key_Return);
        QCOMPARE(Ersetzungsregel::laden(s).size(), 1);
        QTRY_COMPARE(w->regelZeilen().size(), 1);
        QVERIFY(!w->leerText()->isVisible());
        QCOMPARE(w->regelZeilen().first()->toolTip(), QStringLiteral("wort fang, word fang"));
        QCOMPARE(w->vonFeld()->text(), QString());
        // Deleting through the row's button.
        klicken(w->regelZeilen().first()->findChild<QAbstractButton*>());
        QTRY_VERIFY(w->leerText()->isVisible());
        QVERIFY(Ersetzungsregel::laden(s).isEmpty());

        // The vocabulary field writes every change and shows one made elsewhere.
        w->vokabular()->setFocus();
        QTest::keyClicks(w->vokabular(), QStringLiteral("Vercel"));
        QCOMPARE(s.string(Einstellung::customVocabulary.name()), std::optional<QString>(QStringLiteral("Vercel")));
        s.set(Einstellung::customVocabulary.name(), QStringLiteral("vom Abgleich"));
        p.abarbeiten();
        QCOMPARE(w->vokabular()->toPlainText(), QStringLiteral("vom Abgleich"));

        // Sync off: no run; the error shows only while it is on.
        QVERIFY(!w->abgleichenKnopf()->isEnabled());
        p.syncFehler = QStringLiteral("WebDAV-Server nicht erreichbar — Sync pausiert");
        w->findChild<QScrollArea*>()->ensureWidgetVisible(w->syncSchalter());
        klicken(w->syncSchalter());
        QVERIFY(w->abgleichenKnopf()->isEnabled());
        QVERIFY(w->syncFehler()->isVisible());
        QVERIFY(w->syncFehler()->text().contains(*p.syncFehler));

        // The WebDAV folder: a password goes to the secret store and the field empties.
        w->findChild<QScrollArea*>()->ensureWidgetVisible(w->webdavSichern());
        w->webdavAdresse()->setText(QStringLiteral("https://cloud.example/dav"));
        w->webdavBenutzer()->setText(QStringLiteral("ich"));
        w->webdavPasswort()->setText(QStringLiteral("geheim"));
        klicken(w->webdavSichern());
        // The keychain is asked off the window's thread; the field empties once it has the password.
        QTRY_COMPARE(w->webdavPasswort()->text(), QString());
        QCOMPARE(WebDavPasswort::fuer(QStringLiteral("https://cloud.example/dav"), QStringLiteral("ich")).wert,
                 std::optional(QStringLiteral("geheim")));
        QVERIFY(!w->webdavPasswort()->placeholderText().isEmpty());
        QVERIFY(!w->webdavMeldung()->warnung());
    }

    void ueberTabBedienen()
    {
        oeffnen();
        zeigeTab(5);
        auto* u = tab<UeberTabAnsicht>();
        QCOMPARE(u->versionsZeile()->wertEtikett()->text(),
                 QStringLiteral("Version ") + QStringLiteral(WORTFANG_VERSION));
        QVERIFY(!u->updateKnopf()->isEnabled());
        // No site in this build: no dead links, the licence row stays.
        QVERIFY(u->verweise().isEmpty());
        QVERIFY(u->lizenzZeile());
        klicken(u->lizenzZeile());
        QCOMPARE(p.flaeche.geoeffnet.size(), 1);
        QVERIFY(p.flaeche.geoeffnet.first().toLocalFile().endsWith(QStringLiteral("Wortfang – Lizenzen Dritter.txt")));

        // Nothing to fetch without a site: the switch shows off and disabled, and says why.
        QVERIFY(!u->konfigurationSchalter()->isEnabled());
        QVERIFY(!u->konfigurationSchalter()->isChecked());
        QCOMPARE(u->konfigurationSchalter()->toolTip(), *UeberTab::abrufGesperrt(QString()));
        QTest::mouseClick(u->konfigurationSchalter(), Qt::LeftButton);
        QVERIFY(!s.contains(Einstellung::labsAbrufAktiv.name()));
        QCOMPARE(p.flagsAbrufe, 0);

        const QString ziel = p.ordner.filePath(QStringLiteral("Fehlerbericht.txt"));
        p.dialoge.speicherort = ziel;
        u->findChild<QScrollArea*>()->ensureWidgetVisible(u->berichtKnopf());
        klicken(u->berichtKnopf());
        QTRY_VERIFY(u->berichtMeldung()->isVisible());
        QVERIFY(u->berichtMeldung()->text().startsWith(QStringLiteral("„Fehlerbericht.txt“ ist gesichert")));
        QVERIFY(!u->berichtMeldung()->warnung());
        QCOMPARE(p.flaeche.gezeigt, QStringList{ziel});
        klicken(u->beendenKnopf());
        QCOMPARE(p.beendet, 1);
    }

    // A key no provider takes is not stored, the key row keeps telling the truth, and the message
    // wraps inside the window instead of running past its edge.
    void unbekanntesSchluesselformat()
    {
        MacEinstellungenFenster* f = oeffnen();
        zeigeTab(1);
        auto* e = tab<ModellkartenTabAnsicht>();
        e->findChild<QScrollArea*>()->ensureWidgetVisible(e->schluesselFeld());
        e->schluesselFeld()->setFocus();
        QTest::keyClicks(e->schluesselFeld(), QStringLiteral("ungueltig123"));
        klicken(e->sichernKnopf());
        QTRY_VERIFY(e->ergebnis()->isVisible());
        QVERIFY(e->ergebnis()->text().startsWith(QStringLiteral("Unbekanntes Format — erwartet sk-…")));
        QVERIFY(!p.tresor.eintraege.contains(Keychain::cloudKonto()));
        QVERIFY(p.geprueft.isEmpty());
        QCOMPARE(e->schluesselStatus()->titel(), QStringLiteral("Kein Schlüssel hinterlegt."));
        e->findChild<QScrollArea*>()->ensureWidgetVisible(e->ergebnis());
        p.abarbeiten();
        QLabel* meldung = e->ergebnis();
        const QRect imFenster(meldung->mapTo(f, QPoint(0, 0)), meldung->size());
        QVERIFY2(imFenster.right() < f->width() - TabBausteine::seitenRand,
                 qPrintable(QStringLiteral("%1 > %2").arg(imFenster.right()).arg(f->width())));
        // All of the text has room at the width it was given.
        QVERIFY(meldung->heightForWidth(meldung->width()) <= meldung->height());
    }

    // Examples in fields read as examples: "z. B." in front and a lighter ink than what is typed.
    void platzhalterSindBeispiele()
    {
        MacEinstellungenFenster* f = oeffnen();
        const QStringList keineBeispiele{QStringLiteral("leer: das erste des Servers")};
        int beispiele = 0;
        for (QWidget* t :
             {static_cast<QWidget*>(tab<ModellkartenTabAnsicht>()), static_cast<QWidget*>(tab<PoliturTabAnsicht>()),
              static_cast<QWidget*>(tab<WortschatzTabAnsicht>())}) {
            QStringList platzhalter;
            for (QLineEdit* feld : t->findChildren<QLineEdit*>())
                platzhalter << feld->placeholderText();
            for (QPlainTextEdit* feld : t->findChildren<QPlainTextEdit*>())
                platzhalter << feld->placeholderText();
            for (const QString& text : platzhalter) {
                if (text.isEmpty() || keineBeispiele.contains(text))
                    continue;
                QVERIFY2(text.startsWith(QStringLiteral("z. B. ")), qPrintable(text));
                ++beispiele;
            }
        }
        QCOMPARE(beispiele, 6);
        for (const Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel}) {
            WerkbankAussehen::erzwingen(f, e);
            QLineEdit* feld = tab<PoliturTabAnsicht>()->adresseFeld();
            const QPalette pal = feld->palette();
            // The example's ink as it lands on the field, between what is typed and the field itself.
            const QColor grund = pal.color(QPalette::Base);
            const QColor tinte = pal.color(QPalette::Text);
            const QColor bei = pal.color(QPalette::PlaceholderText);
            const double a = bei.alphaF();
            const double hell = a * bei.lightnessF() + (1 - a) * grund.lightnessF();
            const double abstand = (hell - tinte.lightnessF()) / (grund.lightnessF() - tinte.lightnessF());
            QVERIFY2(abstand > 0.4 && abstand < 0.8, qPrintable(QString::number(abstand)));
        }
    }

    // A password field's placeholder is read whole at the window's size, in every state it has.
    void passwortPlatzhalterGanzLesbar_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("getippt"); // typed into the WebDAV address first
        QTest::addRow("API-Schlüssel") << QStringLiteral("schluessel") << QString();
        QTest::addRow("WebDAV-Passwort gespeichert") << QStringLiteral("webdav") << QString();
        QTest::addRow("WebDAV-Passwort, anderer Server")
            << QStringLiteral("webdav") << QStringLiteral("https://anders.example/dav");
    }
    void passwortPlatzhalterGanzLesbar()
    {
        QFETCH(QString, feld);
        QFETCH(QString, getippt);
        s.set(Einstellung::webdavAdresse.name(), QStringLiteral("https://cloud.example/dav"));
        p.tresor.eintraege.insert(Keychain::webdavKonto(), "geheim");
        oeffnen();
        QLineEdit* f = nullptr;
        if (feld == u"schluessel") {
            zeigeTab(1);
            f = tab<ModellkartenTabAnsicht>()->schluesselFeld();
        } else {
            zeigeTab(4);
            auto* w = tab<WortschatzTabAnsicht>();
            f = w->webdavPasswort();
            if (!getippt.isEmpty()) {
                w->webdavAdresse()->clear();
                QTest::keyClicks(w->webdavAdresse(), getippt);
                QVERIFY(f->placeholderText().startsWith(QStringLiteral("Neues Passwort nötig")));
            }
        }
        p.abarbeiten();
        QCOMPARE(f->echoMode(), QLineEdit::Password);
        const QString text = f->placeholderText();
        QVERIFY(!text.isEmpty());
        // Where the field draws its placeholder: inside the frame and the text margins, 2 on either
        // side; what does not fit there is cut off with "…".
        QStyleOptionFrame option;
        option.initFrom(f);
        option.lineWidth = f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, f);
        const QRect inhalt =
            f->style()->subElementRect(QStyle::SE_LineEditContents, &option, f).marginsRemoved(f->textMargins());
        const int breite = inhalt.width() - 2 * 2;
        QCOMPARE(f->fontMetrics().elidedText(text, Qt::ElideRight, breite), text);
        // And the field itself ends inside the window.
        QVERIFY(f->mapTo(fenster.get(), QPoint(f->width(), 0)).x() <= fenster->width() - TabBausteine::seitenRand);
    }

    void statuszeileOhneWert()
    {
        StatuszeileAnsicht ohne(Statuszeile::Stand::offen, QStringLiteral("Kein Schlüssel hinterlegt."));
        QCOMPARE(ohne.wert(), std::nullopt);
        QVERIFY(ohne.wertEtikett()->isHidden());
        QCOMPARE(ohne.accessibleName(), QStringLiteral("Offen: Kein Schlüssel hinterlegt."));
        StatuszeileAnsicht mit(Statuszeile::Stand::laeuft, QStringLiteral("Erkennung"), QStringLiteral("Lädt"));
        QCOMPARE(mit.accessibleName(), QStringLiteral("Läuft: Erkennung — Lädt"));
        // The mark: 8 × 8, three bars of 2 with gaps of 1 while something runs.
        QCOMPARE(mit.marke()->size(), QSize(8, 8));
        WerkbankAussehen::erzwingen(&mit, Erscheinung::hell);
        const QImage bild = mit.marke()->grab().toImage();
        const QColor akzent = Farbpalette::akzent().hell;
        QCOMPARE(bild.pixelColor(1, 4), akzent);
        QCOMPARE(bild.pixelColor(4, 4), akzent);
        QVERIFY(bild.pixelColor(2, 4) != akzent);
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestEinstellungsfenster)
#include "tst_Einstellungsfenster.moc"
