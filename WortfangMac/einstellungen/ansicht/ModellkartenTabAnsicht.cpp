/*
 * Builds the "Erkennung" page once and then keeps it in step with its ModellkartenTab. Clicks and
 * typing go straight to that state object; its change signal runs one refresh that reads
 * everything anew and writes it into the widgets. The controls therefore report only what the user
 * does, so that a refresh does not come back as input. Engine buttons and Whisper rows are matched
 * to the state by their position in a list.
 */
#include "einstellungen/ansicht/ModellkartenTabAnsicht.h"

#include "einstellungen/Schluesselablage.h"
#include "einstellungen/ansicht/SprachAuswahl.h"
#include "einstellungen/ansicht/StatuszeileAnsicht.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "einstellungen/ansicht/WhisperZeileAnsicht.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace TabBausteine;

ModellkartenTabAnsicht::ModellkartenTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new ModellkartenTab(std::move(umgebung), this))
{
    setObjectName(QStringLiteral("ModellkartenTab"));
    // The widgets have to exist before the first refresh, which uses their pointers unchecked.
    aufbauen();
    connect(m_zustand, &ModellkartenTab::geaendert, this, &ModellkartenTabAnsicht::aktualisieren);
    aktualisieren();
}

void ModellkartenTabAnsicht::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Runs whenever the page is shown, so the state object also hears of each return to this tab.
    m_zustand->erschienen();
}

QRadioButton* ModellkartenTabAnsicht::motorKnopf(MacMotor motor) const
{
    // The value of fall() is the position in the list; a number without a button gives null.
    return m_motorKnoepfe.value(int(motor.fall()));
}

// Runs once, from the constructor. Texts that depend on the state stay empty here and are filled
// by aktualisieren().
void ModellkartenTabAnsicht::aufbauen()
{
    const Seite s = seite(this);
    ModellkartenTab* z = m_zustand;

    // Language.
    {
        const Abschnitt a = abschnitt(s, tr("Sprache"), QString());
        m_sprache = new SprachAuswahl;
        m_sprache->setMinimumWidth(220);
        m_sprache->setAccessibleName(tr("Sprache"));
        // `activated` comes only from a choice by the user, unlike the index change signals, so
        // selecting the stored language in a refresh does not write it back.
        connect(m_sprache, &QComboBox::activated, this,
                [this](int index) { m_zustand->setSprache(m_sprache->itemData(index).toString()); });
        a.platte->hinzufuegen(zeile(tr("Sprache"), m_sprache));
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_sprachStatus = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_sprachStatus);
        m_sprachFuss = new WerkbankFusstext(QString(), false, a.widget);
        a.widget->layout()->addWidget(m_sprachFuss);
    }

    // The engine cards: each headed by the row that chooses it.
    const auto kopf = [this, z](MacMotor motor) {
        auto* knopf = new QRadioButton(ModellkartenTab::motorTitel(motor));
        // Qt's automatic exclusivity covers only buttons with the same parent. Here
        // aktualisieren() checks the button of the state's engine and unchecks the others.
        knopf->setAutoExclusive(false);
        knopf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        knopf->setMinimumHeight(28);
        WerkbankFarbBindung::binden(knopf, QPalette::WindowText, Farbpalette::tinte());
        WerkbankFarbBindung::binden(knopf, QPalette::ButtonText, Farbpalette::tinte());
        // Clicking the active card sets it again; nothing visible changes.
        connect(knopf, &QRadioButton::clicked, z, [z, motor] { z->motorWaehlen(motor); });
        // The cards below must be built in the order of the fall() numbers, because motorKnopf()
        // and aktualisieren() use the position here as that number.
        m_motorKnoepfe.append(knopf);
        return knopf;
    };

    {
        const Abschnitt a =
            abschnitt(s, kopf(MacMotor::appleLokal),
                      tr("100 % auf dem Gerät — das Sprachmodell (rund 142 MB) lädt Wortfang einmalig selbst."));
        m_geraeteStatus = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_geraeteStatus);
        // The ways on while the speech model cannot be fetched; the cloud card below is the third.
        m_ausweg = new QWidget;
        auto* w = new QVBoxLayout(m_ausweg);
        w->setContentsMargins(0, 6, 0, 0);
        w->setSpacing(6);
        auto* knoepfe = new QHBoxLayout;
        knoepfe->setSpacing(9);
        m_erneut = new WerkbankTaste(tr("Erneut versuchen"));
        connect(m_erneut, &WerkbankTaste::clicked, z, [z] { z->ausweg().erneutVersuchen(); });
        m_dateiKnopf = new WerkbankTaste(tr("Modelldatei wählen …"));
        // A QCoro task runs on after its Task object is gone, so leaving the lambda does not
        // cancel the file choice.
        connect(m_dateiKnopf, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->ausweg().dateiWaehlen(); });
        knoepfe->addWidget(m_erneut);
        knoepfe->addWidget(m_dateiKnopf);
        knoepfe->addStretch(1);
        w->addLayout(knoepfe);
        m_dateiHinweis = text(SprachmodellAusweg::dateiHinweis(), Farbpalette::tinteMittel(), 11);
        w->addWidget(m_dateiHinweis);
        a.platte->hinzufuegen(m_ausweg);
        m_auswegMeldung = new Meldung;
        a.platte->hinzufuegen(m_auswegMeldung);
    }
    {
        const Abschnitt a = abschnitt(s, kopf(MacMotor::whisperLokal), QString());
        // The number of rows is settled here; a refresh only fills the rows that exist, by index.
        const QList<ModellkartenTab::WhisperZeile> zeilen = z->whisperZeilen();
        for (int i = 0; i < zeilen.size(); ++i) {
            auto* w = new WhisperZeileAnsicht;
            connect(w, &WhisperZeileAnsicht::waehlen, z, &ModellkartenTab::whisperWaehlen);
            connect(w, &WhisperZeileAnsicht::loeschen, z, &ModellkartenTab::whisperLoeschen);
            m_whisperZeilen.append(w);
            a.platte->hinzufuegen(w);
            // The last row gets a separator too, which divides the list from the status line
            // below.
            a.platte->hinzufuegen(new WerkbankTrenner);
        }
        m_whisperStatus = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_whisperStatus);
        m_whisperHinweis = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_whisperHinweis);
        m_whisperFuss = new WerkbankFusstext(QString(), false, a.widget);
        a.widget->layout()->addWidget(m_whisperFuss);
    }
    {
        const Abschnitt a = abschnitt(
            s, kopf(MacMotor::cloud),
            tr("Der Anbieter wird am Schlüssel-Präfix erkannt: sk-… (OpenAI) bedient Erkennung und Politur, sk_… "
               "(ElevenLabs) nur die Erkennung, AIza… (Gemini) nur die Politur. Schlüssel liegen nur im Schlüsselbund "
               "dieses Rechners (Secret Service) und syncen nie."));
        m_schluesselStatus = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_schluesselStatus);
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_schluessel = new QLineEdit;
        m_schluessel->setEchoMode(QLineEdit::Password);
        platzhalterSetzen(m_schluessel, tr("z. B. sk-… (OpenAI) · sk_… (ElevenLabs)"));
        m_schluessel->setAccessibleName(tr("API-Schlüssel"));
        m_schluessel->setObjectName(QStringLiteral("apiSchluessel"));
        m_schluessel->setText(z->cloudSchluessel());
        // `textEdited` reports typing but not setText(), so the refresh can fill the field without
        // sending the key back as new input.
        connect(m_schluessel, &QLineEdit::textEdited, z, &ModellkartenTab::schluesselEingabeGeaendert);
        connect(m_schluessel, &QLineEdit::returnPressed, z, [z] { QCoro::Task<> t = z->sichernUndTesten(); });
        a.platte->hinzufuegen(m_schluessel);

        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 6, 0, 0);
        r->setSpacing(9);
        m_sichern = new WerkbankTaste(tr("Sichern & testen"));
        // A button's text counts "&" as a mnemonic mark and drops it from the spoken name.
        m_sichern->setAccessibleName(tr("Sichern & testen"));
        connect(m_sichern, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->sichernUndTesten(); });
        r->addWidget(m_sichern);
        m_laeuft = new QProgressBar;
        // An empty range makes the bar a busy indicator without a percentage.
        m_laeuft->setRange(0, 0);
        m_laeuft->setTextVisible(false);
        m_laeuft->setFixedSize(28, 6);
        r->addWidget(m_laeuft);
        r->addStretch(1);
        a.platte->hinzufuegen(reihe);
        m_ergebnis = text(QString(), Farbpalette::tinteMittel(), 11);
        m_ergebnis->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_ergebnis->setContentsMargins(0, 6, 0, 0);
        a.platte->hinzufuegen(m_ergebnis);
    }
    seiteAbschliessen(s);
}

void ModellkartenTabAnsicht::aktualisieren()
{
    ModellkartenTab* z = m_zustand;
    {
        // Refilling the list and setting the index emit change signals that are no choice by the
        // user.
        const QSignalBlocker stumm(m_sprache);
        const QStringList angebot = z->sprachAngebot();
        QStringList jetzt;
        for (int i = 0; i < m_sprache->count(); ++i)
            jetzt.append(m_sprache->itemData(i).toString());
        // The list is refilled only when the codes or their order differ. With "de, en" in the
        // box, an offer of "de, en" leaves it alone, while "en, de" or "de" alone rebuilds it.
        if (angebot != jetzt) {
            m_sprache->clear();
            for (const QString& kennung : angebot)
                m_sprache->addItem(ModellkartenTab::sprachName(kennung), kennung);
        }
        // A language that is not on offer gives index -1, which leaves the box without a
        // selection.
        m_sprache->setCurrentIndex(m_sprache->findData(z->sprachKennung()));
    }
    const auto [sprachStand, sprachText] = z->sprachStatus();
    m_sprachStatus->setzen(sprachStand, sprachText);
    m_sprachFuss->setText(z->sprachFussnote());

    const MacMotor motor = z->motor();
    for (int i = 0; i < m_motorKnoepfe.size(); ++i) {
        QRadioButton* knopf = m_motorKnoepfe.at(i);
        // If fall() is 1, the second button is checked and all others are unchecked. setChecked()
        // does not emit `clicked`, so this never calls motorWaehlen().
        const bool aktiv = int(motor.fall()) == i;
        knopf->setChecked(aktiv);
        knopf->setToolTip(aktiv ? tr("Dieser Motor ist aktiv") : tr("Diesen Motor für alle Diktate verwenden"));
        knopf->setAccessibleDescription(aktiv ? tr("Dieser Motor ist aktiv") : QString());
    }

    const auto [geraetStand, geraetText] = z->geraeteStatus();
    m_geraeteStatus->setzen(geraetStand, geraetText);
    m_ausweg->setVisible(z->auswegZeigen());
    // Both ways on are locked while one is running, so a second cannot be started from this card.
    m_erneut->setEnabled(!z->ausweg().laeuft());
    m_dateiKnopf->setEnabled(!z->ausweg().laeuft());
    m_auswegMeldung->setVisible(z->ausweg().meldung().has_value());
    m_auswegMeldung->setzen(z->ausweg().meldung().value_or(QString()), z->ausweg().meldungIstFehler());

    const QList<ModellkartenTab::WhisperZeile> zeilen = z->whisperZeilen();
    // The rows date from aufbauen(); checking both lengths keeps the index valid should the list
    // have another length by now.
    for (int i = 0; i < zeilen.size() && i < m_whisperZeilen.size(); ++i)
        m_whisperZeilen.at(i)->setzen(zeilen.at(i));
    m_whisperStatus->setzen(z->whisperStand(), z->whisperStatusText());
    const std::optional<QString> hinweis = z->whisperSprachHinweis();
    m_whisperHinweis->setVisible(hinweis.has_value());
    if (hinweis)
        m_whisperHinweis->setzen(Statuszeile::Stand::problem, *hinweis);
    m_whisperFuss->setText(z->whisperFussnote());

    m_schluesselStatus->setzen(z->schluesselStand(), z->schluesselText());
    // setText() moves the cursor to the end and clears the undo history. Writing only a differing
    // key lets the user go on typing in the middle of the field when a keystroke leads to a
    // refresh.
    if (m_schluessel->text() != z->cloudSchluessel())
        m_schluessel->setText(z->cloudSchluessel());
    // A running test and a wait for the keyring both lock the button and show the busy bar.
    m_sichern->setEnabled(!z->cloudTestLaeuft() && !z->wartetAufSchluesselbund());
    m_laeuft->setVisible(z->cloudTestLaeuft() || z->wartetAufSchluesselbund());
    // While the keyring is awaited, its waiting text takes the place of the last test result.
    const std::optional<QString> ergebnis =
        z->wartetAufSchluesselbund() ? std::optional<QString>(Schluesselablage::wartetText()) : z->cloudTestErgebnis();
    m_ergebnis->setVisible(ergebnis.has_value());
    m_ergebnis->setText(ergebnis.value_or(QString()));
    WerkbankFarbBindung::binden(m_ergebnis, QPalette::WindowText,
                                z->cloudTestOK() ? Farbpalette::akzentText() : Farbpalette::signalText());
}

#include "moc_ModellkartenTabAnsicht.cpp"
