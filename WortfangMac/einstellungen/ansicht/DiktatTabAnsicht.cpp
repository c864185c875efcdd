/*
 * Builds the dictation settings page once and afterwards only rewrites its controls. A user's
 * click, choice or slider move goes straight to a DiktatTab method; its geaendert signal then runs
 * aktualisieren(), which reads the whole state back into the controls. That way back is written
 * with signals blocked on the switches, the mode list and the slider, so a redraw is not taken for
 * a user's change. aufbauen() has to run before the first aktualisieren(), which uses the control
 * pointers without testing them.
 */
#include "einstellungen/ansicht/DiktatTabAnsicht.h"

#include "einstellungen/ansicht/StatuszeileAnsicht.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "grund/Pfade.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFokus.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankKippschalter.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankQuittung.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"
#include "werkbank/WerkbankZonenkopf.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace {

using namespace TabBausteine;

// A path on one line, shortened at its head so the folder's own name stays readable.
class PfadEtikett : public QLabel {
public:
    // Keeps the full path apart from the label's text, which may be shortened. Callers use this
    // instead of setText(), since the next resize overwrites the text from m_pfad.
    void setPfad(const QString& pfad)
    {
        m_pfad = pfad;
        kuerzen();
    }

protected:
    void resizeEvent(QResizeEvent* ereignis) override
    {
        // Shortened anew from the full path at every width, so a label that grows again shows more
        // of the path instead of the earlier cut text.
        QLabel::resizeEvent(ereignis);
        kuerzen();
    }

private:
    // ElideLeft drops characters from the front: a long path ends up as "…/Notizen/Wortfang". A
    // path that fits is shown unchanged.
    void kuerzen() { setText(fontMetrics().elidedText(m_pfad, Qt::ElideLeft, std::max(0, width()))); }
    QString m_pfad;
};

// The volume slider: a Tab stop of its own accord (a slider otherwise takes the focus policy its
// style gives buttons), and while it has the keyboard focus the kit's accent ring around it, as the
// kit's own controls show theirs; the style's own mark on a slider's handle is hardly seen. The
// arrow keys, Page Up/Down, Home and End move it. Disabled, and so no Tab stop, while the sounds
// are off, and then faded as the kit's disabled controls are: the style draws a disabled slider
// with the accent and handle of an enabled one.
class LautstaerkeRegler : public QSlider {
public:
    LautstaerkeRegler()
        : QSlider(Qt::Horizontal)
    {
        // StrongFocus takes the focus by Tab as well as by click.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(zeilenHoehe);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter maler(this);
        // What QSlider draws: groove and handle, without tick marks.
        QStyleOptionSlider option;
        // Fills in range, value, orientation and enabled state from the slider. The subControls
        // set next narrow the drawing to groove and handle, so they must come after this call.
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        WerkbankAussehen::alsEbene(
            maler, this, isEnabled() ? 1.0 : WerkbankAussehen::gesperrtDeckkraft,
            [&](QPainter& p) { style()->drawComplexControl(QStyle::CC_Slider, &option, &p, this); });
        // The ring is painted after the slider and outside its layer, so it lies on top and the
        // layer's opacity does not touch it.
        if (!WerkbankFokus::zeigen(this))
            return;
        WerkbankFokus::ring(maler, QRectF(rect()), WerkbankAussehen::erscheinung(this));
    }
};

// Writes a stored value into a switch without telling its listeners. The blocker ends with the
// function and puts back the blocking state found before, so later clicks are heard again.
void setzenOhneSignal(WerkbankKippschalter* schalter, bool wert)
{
    const QSignalBlocker stumm(schalter);
    schalter->setChecked(wert);
}

} // namespace

// The state object is made first because aufbauen() connects the controls to it. The closing
// aktualisieren() is needed as well: geaendert reports later changes only, and until then the
// switches, the mode list and the hints hold no stored values.
DiktatTabAnsicht::DiktatTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new DiktatTab(std::move(umgebung), this))
{
    setObjectName(QStringLiteral("DiktatTab"));
    aufbauen();
    connect(m_zustand, &DiktatTab::geaendert, this, &DiktatTabAnsicht::aktualisieren);
    aktualisieren();
}

// Null for an unknown name, and for every name when there was no Kurzbefehle object at build time,
// since m_rekorder then stays empty.
KurzbefehlRekorder* DiktatTabAnsicht::rekorder(const QString& name) const
{
    for (KurzbefehlRekorder* r : m_rekorder) {
        if (r->name() == name)
            return r;
    }
    return nullptr;
}

// Finds the message by its recorder's index: "bearbeiten" is the second recorder, index 1, and so
// gets message 1. For an unknown name rekorder() gives null, indexOf() gives -1, and value()
// answers an index out of range with null.
TabBausteine::Meldung* DiktatTabAnsicht::kuerzelMeldung(const QString& name) const
{
    // Made in step with the recorders, so a recorder's place is its message's.
    return m_kuerzelMeldungen.value(m_rekorder.indexOf(rekorder(name)), nullptr);
}

// Searches the whole widget tree below the tab and returns the first switch whose text matches
// exactly. The texts go through tr(), so the caller has to pass the translated wording. Null when
// none matches.
WerkbankKippschalter* DiktatTabAnsicht::schalter(const QString& text) const
{
    for (WerkbankKippschalter* s : findChildren<WerkbankKippschalter*>()) {
        if (s->text() == text)
            return s;
    }
    return nullptr;
}

// Runs at every show, not just the first, so the rights are looked at again when the user comes
// back to the tab. What changes there reaches the rows through geaendert and aktualisieren().
void DiktatTabAnsicht::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    m_zustand->rechteAktualisieren();
}

// Runs once, from the constructor. Sections appear on the page in the order they are made here. A
// second call would append further rows, recorders and messages to the lists, and the index match
// between recorders and messages would no longer lead to the visible ones.
void DiktatTabAnsicht::aufbauen()
{
    const Seite s = seite(this);
    DiktatTab* z = m_zustand;

    // Status.
    {
        const Abschnitt a = abschnitt(s, z->statusTitel(), QString());
        m_statusKopf = a.kopf;
        // Four fixed rows with a separator before each but the first, three in all.
        // aktualisieren() fills only as many rows as exist here, so a fifth entry in
        // statusZeilen() would stay unseen until this count grows with it.
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                a.platte->hinzufuegen(new WerkbankTrenner);
            auto* zeile = new StatuszeileAnsicht;
            m_statusZeilen.append(zeile);
            a.platte->hinzufuegen(zeile);
        }
        // Added to the section's own layout and not to the plate, so the hint stands under the
        // framed rows. It is empty until aktualisieren() sets its text and shows or hides it.
        m_rechteFuss = new WerkbankFusstext(QString(), false, a.widget);
        a.widget->layout()->addWidget(m_rechteFuss);
    }

    // Shortcuts.
    {
        const Abschnitt a = abschnitt(
            s, tr("Tastenkürzel"),
            tr("Einmal drücken startet, nochmal drücken beendet und stellt zu — nichts zu halten. Esc bricht ein "
               "laufendes Diktat ab. Bearbeiten: Text in einer App markieren, Tastenkürzel drücken, Änderungswunsch "
               "sprechen "
               "— die Auswahl wird ersetzt."));
        Kurzbefehle* kurzbefehle = z->umgebung().kurzbefehle;
        // A row per recorder and under it the recorder's message (a refused key), hidden while
        // there is nothing to say.
        const auto kuerzelZeile = [&](const QString& name) -> KurzbefehlRekorder* {
            // Without a Kurzbefehle object the row still appears, with a dash in place of the
            // recorder. Neither list grows then, and the null result tells the caller that there
            // is nothing to connect.
            if (!kurzbefehle) {
                a.platte->hinzufuegen(zeile(Kurzbefehle::aktionsName(name), new QLabel(QStringLiteral("—"))));
                return nullptr;
            }
            // Reached by Tab like every control; it records only when clicked or on Return or
            // Space, and only then are the global shortcuts let go.
            auto* r = new KurzbefehlRekorder(name, *kurzbefehle);
            r->setObjectName(name);
            r->setAccessibleName(Kurzbefehle::aktionsName(name));
            a.platte->hinzufuegen(zeile(Kurzbefehle::aktionsName(name), r));
            auto* meldung = new Meldung;
            meldung->setObjectName(name + QStringLiteral("Meldung"));
            meldung->hide();
            a.platte->hinzufuegen(meldung);
            // The message is the connection's context object, so the lambda, which holds a bare
            // pointer to it, is no longer called once the message is destroyed. An empty text
            // hides the row again.
            connect(r, &KurzbefehlRekorder::meldungGeaendert, meldung, [meldung](const QString& text) {
                meldung->setzen(text, true);
                meldung->setVisible(!text.isEmpty());
            });
            // Both lists grow together and only here. kuerzelMeldung() relies on equal positions,
            // so a recorder added without a message would give every later recorder the wrong one.
            m_rekorder.append(r);
            m_kuerzelMeldungen.append(meldung);
            return r;
        };
        // Only the dictation recorder reports its change to the state; the results for
        // "bearbeiten" and "modusWeiter" further down are not used.
        if (KurzbefehlRekorder* r = kuerzelZeile(QStringLiteral("diktat")))
            connect(r, &KurzbefehlRekorder::kuerzelGeaendert, z, &DiktatTab::kuerzelGeaendert);

        // Kept as a member because it has to vanish together with the conflict box. Left visible
        // on its own it would stand directly next to the separator that follows.
        m_konfliktTrenner = new WerkbankTrenner;
        a.platte->hinzufuegen(m_konfliktTrenner);
        m_konflikt = text(QString(), Farbpalette::signalText(), 11);
        m_konflikt->setContentsMargins(9, 5, 0, 5);
        // The box encloses the label, so aktualisieren() shows and hides the box and merely sets
        // the label's text.
        m_konfliktKasten = new WerkbankQuittung(m_konflikt, Farbpalette::signal());
        a.platte->hinzufuegen(m_konfliktKasten);

        a.platte->hinzufuegen(new WerkbankTrenner);
        kuerzelZeile(QStringLiteral("bearbeiten"));
        a.platte->hinzufuegen(new WerkbankTrenner);
        kuerzelZeile(QStringLiteral("modusWeiter"));
    }

    // Mode.
    {
        const Abschnitt a = abschnitt(
            s, tr("Modus"),
            tr("Der Modus oben bestimmt den Ton der KI-Politur, „Nur Transkript“ schaltet sie ab — folgt der Modus der "
               "App, polieren Mail-, Messenger- und Notiz-Apps trotzdem. Dann wählt Wortfang beim Start selbst: "
               "Mail-Programme → E-Mail, Messenger → Nachricht, Notizen → Notiz, Terminal und KI-Apps → KI-Prompt "
               "(außer bei „Nur Transkript“); Webmail und andere Browser-Tabs nur mit „Auch Browser-Tabs erkennen“. "
               "Überall sonst gilt der Modus oben. Die Modus-Knöpfe unten am Bildschirm, das Modus-Kürzel oder das "
               "Menü ändern während eines Diktats nur dieses Diktat, eigene Modi gelten immer für alle. Du kannst den "
               "Modus auch am Anfang sagen, etwa „Als Mail: …“ (ebenso Nachricht, Notiz, Prompt, Transkript)."));
        m_modus = new QComboBox;
        m_modus->setFixedWidth(190);
        m_modus->setAccessibleName(tr("Modus"));
        // QComboBox emits activated only for a choice by the user, not when aktualisieren() sets
        // the index. The index is looked up in modusAuswahl(), the same list the entries are
        // filled from: entry 2 stands for modusAuswahl().at(2). Both have to keep one order.
        connect(m_modus, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < DiktatTab::modusAuswahl().size())
                m_zustand->modusSetzen(DiktatTab::modusAuswahl().at(index));
        });
        a.platte->hinzufuegen(zeile(tr("Modus"), m_modus));
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_automatik = new WerkbankKippschalter(tr("Modus folgt der App"));
        connect(m_automatik, &WerkbankKippschalter::clicked, z, &DiktatTab::setModusAutomatik);
        a.platte->hinzufuegen(m_automatik);
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_browser =
            new WerkbankKippschalter(tr("Auch Browser-Tabs erkennen (liest den Fenstertitel, speichert ihn nie)"));
        connect(m_browser, &WerkbankKippschalter::clicked, z, &DiktatTab::setModusAutomatikBrowser);
        a.platte->hinzufuegen(m_browser);
    }

    // Insertion.
    {
        const Abschnitt a = abschnitt(s, tr("Einfügen"),
                                      tr("Standard: Der Text wird an der Cursorposition eingefügt und die vorherige "
                                         "Zwischenablage wiederhergestellt — außer ein anderes Programm hat sie "
                                         "inzwischen benutzt."));
        m_nurAblage = new WerkbankKippschalter(tr("Nur in die Zwischenablage kopieren"));
        connect(m_nurAblage, &WerkbankKippschalter::clicked, z, &DiktatTab::setNurZwischenablage);
        a.platte->hinzufuegen(m_nurAblage);
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_behalten = new WerkbankKippschalter(tr("Text nach dem Einfügen in der Zwischenablage behalten"));
        connect(m_behalten, &WerkbankKippschalter::clicked, z, &DiktatTab::setZwischenablageBehalten);
        a.platte->hinzufuegen(m_behalten);
    }

    // Automatic send.
    {
        const Abschnitt a = abschnitt(
            s, tr("Automatisch senden"),
            tr("Diktieren, und der Prompt geht sofort an den Agenten. Gilt nie bei sicherer Eingabe und nie im "
               "Nur-Zwischenablage-Modus — und bewusst nur hier: In „Nachricht“ oder „E-Mail“ ginge sonst aus "
               "Versehen etwas raus, das noch nicht fertig ist. Wählt die Automatik „KI-Prompt“ (etwa im Terminal), "
               "wird nur gesendet, wenn „KI-Prompt“ auch dein eingestellter Modus ist."));
        m_autoSend = new WerkbankKippschalter(tr("Im Modus „KI-Prompt“ nach dem Einfügen die Eingabetaste drücken"));
        connect(m_autoSend, &WerkbankKippschalter::clicked, z, &DiktatTab::setAutoSendPrompt);
        a.platte->hinzufuegen(m_autoSend);
    }

    // Transcript files.
    {
        const Abschnitt a = abschnitt(
            s, tr("Mitschrift"),
            tr("Deine Notiz-, KI-Prompt- und Transkript-Diktate werden zusätzlich an die Markdown-Tagesdatei in diesem "
               "Ordner angehängt — lesbar, exportierbar, deins; deine KI liest den Ordner. „Nachricht“ und „E-Mail“ "
               "sind an andere gerichtet und bleiben draußen, Bearbeiten-Diktate kommen nie hinein. Jedes Gerät "
               "schreibt in eine eigene Datei, damit ein Sync-Dienst keine Konfliktkopien anlegt. „Wo diktiert "
               "wurde“ setzt App und Fenstertitel vom Moment des Diktats an den Eintrag — bei sicherer Eingabe "
               "(Passwortfelder) nie den Fenstertitel."));
        m_mitschrift = new WerkbankKippschalter(tr("Diktate zusätzlich in die Mitschrift schreiben"));
        connect(m_mitschrift, &WerkbankKippschalter::clicked, z, &DiktatTab::setMitschriftAktiv);
        a.platte->hinzufuegen(m_mitschrift);
        m_cloudHinweis = text(tr("Die Mitschrift liegt in iCloud Drive. Ohne „Erweiterten Datenschutz“ ist iCloud "
                                 "Drive nicht Ende-zu-Ende-verschlüsselt."),
                              Farbpalette::tinteMittel(), 11);
        a.platte->hinzufuegen(m_cloudHinweis);
        a.platte->hinzufuegen(new WerkbankTrenner);

        // One widget around the whole folder row, so a single setEnabled() in aktualisieren()
        // reaches the label, the path and both buttons: Qt disables children with their parent.
        m_ordnerZeile = new QWidget;
        auto* reihe = new QHBoxLayout(m_ordnerZeile);
        reihe->setContentsMargins(0, 0, 0, 0);
        reihe->setSpacing(9);
        auto* links = new QVBoxLayout;
        links->setSpacing(2);
        links->addWidget(text(tr("Ordner"), Farbpalette::tinte()));
        auto* pfad = new PfadEtikett;
        pfad->setFont(WerkbankAussehen::schrift(11));
        WerkbankFarbBindung::binden(pfad, QPalette::WindowText, Farbpalette::tinteMittel());
        m_ordnerPfad = pfad;
        m_ordnerPfad->setMinimumWidth(40);
        // With Ignored the layout does not ask for the text's width. Otherwise each shortened text
        // would change the size hint and with it the width it was shortened for, and a long path
        // could push the page wider. The minimum of 40 keeps the label from collapsing.
        m_ordnerPfad->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        links->addWidget(m_ordnerPfad);
        // Stretch 1 gives the path column all the spare width; the two buttons keep their own.
        reihe->addLayout(links, 1);
        m_ordnerAendern = new WerkbankTaste(tr("Ändern …"));
        m_ordnerOeffnen = new WerkbankTaste(tr("Öffnen"));
        reihe->addWidget(m_ordnerAendern, 0, Qt::AlignVCenter);
        reihe->addWidget(m_ordnerOeffnen, 0, Qt::AlignVCenter);
        // A QCoro task starts at the call and runs on after its Task object is gone, so the
        // handler may return while the folder choice is still open. Nothing here waits for the
        // result; the view learns of a new folder through geaendert.
        connect(m_ordnerAendern, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> wahl = z->ordnerWaehlen(); });
        connect(m_ordnerOeffnen, &WerkbankTaste::clicked, z, &DiktatTab::ordnerOeffnen);
        a.platte->hinzufuegen(m_ordnerZeile);
        a.platte->hinzufuegen(new WerkbankTrenner);

        m_herkunft = new WerkbankKippschalter(tr("Dazuschreiben, wo diktiert wurde"));
        connect(m_herkunft, &WerkbankKippschalter::clicked, z, &DiktatTab::setMitschriftHerkunft);
        a.platte->hinzufuegen(m_herkunft);
        // A member because it is hidden with the status line below it while the transcript is off.
        m_standTrenner = new WerkbankTrenner;
        a.platte->hinzufuegen(m_standTrenner);
        m_mitschriftStand = new Meldung;
        a.platte->hinzufuegen(m_mitschriftStand);
    }

    // Sounds.
    {
        const Abschnitt a =
            abschnitt(s, tr("Töne"),
                      tr("Ein kurzer Ton sagt dir, wann du sprechen kannst und wann der Text zugestellt "
                         "ist — und ein tieferer, wenn nichts angekommen ist. Praktisch, wenn du beim "
                         "Diktieren nicht hinschaust."));
        m_toene = new WerkbankKippschalter(tr("Signaltöne beim Diktat"));
        connect(m_toene, &WerkbankKippschalter::clicked, z, &DiktatTab::setToeneAktiv);
        a.platte->hinzufuegen(m_toene);
        a.platte->hinzufuegen(new WerkbankTrenner);

        m_lautstaerkeZeile = new QWidget;
        auto* reihe = new QHBoxLayout(m_lautstaerkeZeile);
        reihe->setContentsMargins(0, 0, 0, 0);
        reihe->setSpacing(9);
        reihe->addWidget(text(tr("Lautstärke"), Farbpalette::tinte()));
        // The icons only decorate the two ends of the slider, so they get no accessible name; the
        // slider itself carries "Lautstärke".
        const auto symbol = [](const char* name) {
            auto* l = new QLabel;
            l->setPixmap(QIcon::fromTheme(QLatin1String(name)).pixmap(14, 14));
            l->setAccessibleName(QString());
            return l;
        };
        reihe->addWidget(symbol("audio-volume-low"));
        m_lautstaerke = new LautstaerkeRegler;
        m_lautstaerke->setRange(0, 100);
        m_lautstaerke->setAccessibleName(tr("Lautstärke"));
        reihe->addWidget(m_lautstaerke, 1);
        reihe->addWidget(symbol("audio-volume-high"));
        m_lautstaerkeZeile->setMinimumHeight(zeilenHoehe);
        // The slider counts whole percent while the state holds a fraction: 37 becomes 0.37.
        // valueChanged comes for every step, during a drag and from the keys alike. The keys do
        // not emit sliderReleased, so moving the slider with them plays no test sound.
        connect(m_lautstaerke, &QSlider::valueChanged, z, [z](int wert) { z->setToeneLautstaerke(wert / 100.0); });
        // The test sound plays once, when the slider is let go.
        connect(m_lautstaerke, &QSlider::sliderReleased, z, &DiktatTab::probeton);
        a.platte->hinzufuegen(m_lautstaerkeZeile);
    }

    // Start at login.
    {
        const Abschnitt a = abschnitt(s, tr("Start"), QString());
        m_autostart = new WerkbankKippschalter(tr("Wortfang bei der Anmeldung starten"));
        connect(m_autostart, &WerkbankKippschalter::clicked, z, &DiktatTab::autostartSetzen);
        a.platte->hinzufuegen(m_autostart);
        m_startFuss = new WerkbankFusstext(QString(), false, a.widget);
        a.widget->layout()->addWidget(m_startFuss);
    }
    // Closes the page layout, so sections have to be added before this line.
    seiteAbschliessen(s);
}

// Rewrites every control that depends on the state, whichever part changed. It stores nothing
// itself and may run as often as needed.
void DiktatTabAnsicht::aktualisieren()
{
    DiktatTab* z = m_zustand;

    m_statusKopf->setText(z->statusTitel());
    const QList<DiktatTab::Zeile> zeilen = z->statusZeilen();
    // Bounded by both lists, so a differing number of entries cannot reach past either end. Rows
    // without an entry keep what they showed before.
    for (int i = 0; i < zeilen.size() && i < m_statusZeilen.size(); ++i)
        m_statusZeilen.at(i)->setzen(zeilen.at(i).stand, zeilen.at(i).titel, zeilen.at(i).wert);
    // The accessibility explanation is attached by position, so its row has to remain the last
    // one. Without an explanation the empty text removes the tooltip.
    if (!m_statusZeilen.isEmpty())
        m_statusZeilen.last()->setToolTip(z->bedienungshilfenErklaerung().value_or(QString()));
    const std::optional<QString> rechte = z->rechteHinweis();
    m_rechteFuss->setText(rechte.value_or(QString()));
    m_rechteFuss->setVisible(rechte.has_value());

    const std::optional<QString> konflikt = z->konfliktHinweis();
    m_konflikt->setText(konflikt.value_or(QString()));
    m_konfliktKasten->setVisible(konflikt.has_value());
    m_konfliktTrenner->setVisible(konflikt.has_value());

    {
        // Clearing and refilling the list moves its current index by itself. The block lasts until
        // the closing brace, past setCurrentIndex(), so none of these steps is reported as a
        // change.
        const QSignalBlocker stumm(m_modus);
        // The names follow the user's own mode names; the list is rebuilt only when one changed.
        QStringList namen;
        for (const DictationMode m : DiktatTab::modusAuswahl())
            namen.append(m.anzeigeName());
        QStringList jetzt;
        for (int i = 0; i < m_modus->count(); ++i)
            jetzt.append(m_modus->itemText(i));
        if (namen != jetzt) {
            m_modus->clear();
            m_modus->addItems(namen);
        }
        // Set on every run, since a rebuilt list has lost its selection and the mode may have
        // changed without the names. A mode outside modusAuswahl() gives -1, which leaves the box
        // with nothing selected.
        m_modus->setCurrentIndex(int(DiktatTab::modusAuswahl().indexOf(z->modus())));
    }
    setzenOhneSignal(m_automatik, z->modusAutomatik());
    // Shown as off while the mode does not follow the app, whatever is stored. With a stored true
    // and the automatic off, the switch is unchecked and disabled; turning the automatic on shows
    // it checked again, because the redraw never writes to the state.
    setzenOhneSignal(m_browser, z->modusAutomatik() && z->modusAutomatikBrowser());
    m_browser->setEnabled(z->modusAutomatik());

    setzenOhneSignal(m_nurAblage, z->nurZwischenablage());
    setzenOhneSignal(m_behalten, z->zwischenablageBehalten());
    // Keeping the text after insertion and pressing Return both presuppose an insertion, so
    // clipboard-only mode locks this switch and the send switch. Unlike the browser switch, they
    // go on showing their stored value.
    m_behalten->setEnabled(!z->nurZwischenablage());
    setzenOhneSignal(m_autoSend, z->autoSendPrompt());
    m_autoSend->setEnabled(!z->nurZwischenablage());

    setzenOhneSignal(m_mitschrift, z->mitschriftAktiv());
    m_cloudHinweis->setVisible(z->cloudHinweisSichtbar());
    // The cast holds because aufbauen() puts a PfadEtikett into this member, which the header can
    // name only as QLabel since the class is local to this file. Calling setText() here would skip
    // the shortening.
    static_cast<PfadEtikett*>(m_ordnerPfad)->setPfad(Pfade::mitTilde(z->mitschriftOrdner()));
    // The complete path without the tilde, for when the label shows only its end.
    m_ordnerPfad->setToolTip(z->mitschriftOrdner());
    m_ordnerZeile->setEnabled(z->mitschriftAktiv());
    setzenOhneSignal(m_herkunft, z->mitschriftHerkunft());
    m_herkunft->setEnabled(z->mitschriftAktiv());
    m_standTrenner->setVisible(z->mitschriftAktiv());
    m_mitschriftStand->setVisible(z->mitschriftAktiv());
    m_mitschriftStand->setzen(z->mitschriftStand(), z->mitschriftFehler());

    setzenOhneSignal(m_toene, z->toeneAktiv());
    {
        // Without the block setValue() would emit valueChanged and call setToeneLautstaerke() in
        // the middle of the redraw.
        const QSignalBlocker stumm(m_lautstaerke);
        // Rounded because the fraction is not exact in binary: 29 is stored as 0.29, and 0.29 *
        // 100 comes out just below 29, which a plain cast would turn into 28 and move the slider.
        m_lautstaerke->setValue(qRound(z->toeneLautstaerke() * 100));
    }
    // Disables the slider along with its label and icons, which also takes it out of the Tab
    // order.
    m_lautstaerkeZeile->setEnabled(z->toeneAktiv());

    // Read back from the state and not from the click, so the switch shows what the state reports.
    // An error replaces the usual explanation in the footer, and the explanation returns once
    // there is none.
    setzenOhneSignal(m_autostart, z->autostart());
    if (const std::optional<QString>& fehler = z->autostartFehler())
        fussSetzen(m_startFuss, *fehler, true);
    else
        fussSetzen(
            m_startFuss,
            tr("Ohne Autostart ist das Diktat-Tastenkürzel nach dem nächsten Neustart des Rechners nicht verfügbar. "
               "Sichtbar unter Systemeinstellungen → Autostart."),
            false);
}

#include "moc_DiktatTabAnsicht.cpp"
