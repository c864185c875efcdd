/*
 * Shows the welcome text, language, engine state and both rights, with just the buttons that fit
 * the present state. The constructor creates every widget once, in its final place, and
 * `aktualisieren` then only fills and shows or hides them. User actions go to `OnboardingZustand`,
 * and the page changes when the state is read again. Whatever is added here therefore needs its
 * line in `aktualisieren` if it depends on the state.
 */
#include "einstellungen/ansicht/OnboardingRechteSeite.h"

#include "audio/MacSprachStand.h"
#include "einstellungen/OnboardingZustand.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "einstellungen/ansicht/OnboardingStatusZeile.h"
#include "einstellungen/ansicht/SprachWahl.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace OnboardingBausteine;

namespace {

// A button that looks like a link, in the footnote size.
QPushButton* verweis(const QString& text, QWidget* eltern)
{
    // Flat and underlined to pass for a link, yet still a real button, so keyboard focus and
    // `clicked` work as usual. The fixed size policy keeps it from stretching.
    auto* k = new QPushButton(text, eltern);
    k->setFlat(true);
    k->setCursor(Qt::PointingHandCursor);
    QFont f = k->font();
    f.setPixelSize(11);
    f.setUnderline(true);
    k->setFont(f);
    k->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return k;
}

// The stretch after the button keeps it at its natural width on the left. When the button is
// hidden the row holds nothing but that stretch, which a box layout counts as empty, so no gap
// stays behind in the page.
QHBoxLayout* knopfReihe(QVBoxLayout* stapel, QWidget* knopf)
{
    auto* reihe = new QHBoxLayout();
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->addWidget(knopf);
    reihe->addStretch(1);
    stapel->addLayout(reihe);
    return reihe;
}

} // namespace

OnboardingRechteSeite::OnboardingRechteSeite(OnboardingZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(12);
    stapel->addWidget(titel(tr("Willkommen bei Wortfang"), this));
    // Starts empty, like the language line and the restart error: the texts come from the state in
    // the `aktualisieren` call that ends the constructor.
    m_willkommen = text(QString(), this);
    stapel->addWidget(m_willkommen);

    auto* sprachReihe = new QHBoxLayout();
    sprachReihe->setSpacing(8);
    m_sprache = zeile(QString(), this);
    m_sprachKnopf = new QToolButton(this);
    m_sprachKnopf->setText(tr("Ändern"));
    connect(m_sprachKnopf, &QToolButton::clicked, this, &OnboardingRechteSeite::sprachWahlOeffnen);
    sprachReihe->addWidget(m_sprache);
    sprachReihe->addWidget(m_sprachKnopf);
    sprachReihe->addStretch(1);
    stapel->addLayout(sprachReihe);
    // Why the engine cannot dictate yet: the speech model's download shows here with its progress.
    m_motorZeile = new OnboardingStatusZeile(this);
    stapel->addWidget(m_motorZeile);

    m_mikroZeile = new OnboardingStatusZeile(this);
    stapel->addWidget(m_mikroZeile);
    m_mikroErlauben = new QPushButton(tr("Mikrofon-Zugriff erlauben"), this);
    connect(m_mikroErlauben, &QPushButton::clicked, this, [this] { m_zustand.mikroAnfragen(); });
    knopfReihe(stapel, m_mikroErlauben);
    m_mikroEinstellungen = new QPushButton(tr("Systemeinstellungen öffnen"), this);
    connect(m_mikroEinstellungen, &QPushButton::clicked, this,
            [this] { m_zustand.systemeinstellungenOeffnen(Systemeinstellungen::Bereich::mikrofon); });
    knopfReihe(stapel, m_mikroEinstellungen);
    m_neustartHinweis = fusstext(tr("Wurde das Recht gerade erst in den Systemeinstellungen erteilt, wirkt es erst "
                                    "nach einem Neustart der App."),
                                 leise(), this);
    stapel->addWidget(m_neustartHinweis);
    // Stands directly under the hint that explains it; both are shown and hidden together, by the
    // same flag.
    m_neustart = verweis(tr("Wortfang jetzt neu starten"), this);
    connect(m_neustart, &QPushButton::clicked, this, [this] { m_zustand.neustarten(); });
    knopfReihe(stapel, m_neustart);
    m_neustartFehler = fusstext(QString(), orange(), this);
    stapel->addWidget(m_neustartFehler);

    stapel->addWidget(trenner(this));
    m_axZeile = new OnboardingStatusZeile(this);
    stapel->addWidget(m_axZeile);
    m_axSpaeter = fusstext(tr("Das Recht holst du dir, sobald Wortfang installiert läuft."), orange(), this);
    stapel->addWidget(m_axSpaeter);
    m_axEinstellungen = new QPushButton(tr("Systemeinstellungen öffnen"), this);
    connect(m_axEinstellungen, &QPushButton::clicked, this,
            [this] { m_zustand.systemeinstellungenOeffnen(Systemeinstellungen::Bereich::bedienungshilfen); });
    knopfReihe(stapel, m_axEinstellungen);
    m_axAnfragen = new QPushButton(tr("Recht anfragen"), this);
    connect(m_axAnfragen, &QPushButton::clicked, this, [this] { m_zustand.bedienungshilfenAnfragen(); });
    knopfReihe(stapel, m_axAnfragen);
    m_axErklaerung = fusstext(
        tr("Ohne das Recht fügt Wortfang den Text trotzdem mit Strg+V ein, kann aber das Feld nicht lesen: kein "
           "Bearbeiten per Stimme, kein Erkennen von Passwortfeldern. Mit dem Recht liest Wortfang beim Diktatstart "
           "den Titel des vordersten Fensters — nur, wenn die Mitschrift mit Herkunft oder die Browser-Tab-Erkennung "
           "an ist. Für die Erkennung wird er nur verglichen, nie gespeichert."),
        leise(), this);
    stapel->addWidget(m_axErklaerung);

    m_browserTrenner = trenner(this);
    stapel->addWidget(m_browserTrenner);
    m_browserTabs = new QCheckBox(tr("Auch Browser-Tabs erkennen (liest den Fenstertitel, speichert ihn nie)"), this);
    // The box's label follows the window's appearance like the texts around it.
    WerkbankFarbBindung::binden(m_browserTabs, QPalette::WindowText, Farbpalette::tinte());
    // `toggled` also fires when code sets the box, not just on a click, so `aktualisieren` has to
    // silence it while it copies the state over.
    connect(m_browserTabs, &QCheckBox::toggled, this, [this](bool an) { m_zustand.browserErkennungSetzen(an); });
    stapel->addWidget(m_browserTabs);
    stapel->addStretch(1);
    aktualisieren();
}

// Opens the list at the button with the current language passed in. The choice goes to the state
// alone; the line beside the button is not touched here and follows at the next `aktualisieren`.
// The returned picker lets a caller work with the opened list.
SprachWahl* OnboardingRechteSeite::sprachWahlOeffnen()
{
    SprachWahl* wahl = SprachWahl::aufklappen(m_sprachKnopf, MacSprachStand::shared().angebot(), m_zustand.sprache());
    connect(wahl, &SprachWahl::gewaehlt, this, [this](const QString& kennung) { m_zustand.spracheSetzen(kennung); });
    return wahl;
}

void OnboardingRechteSeite::aktualisieren()
{
    const OnboardingZustand& z = m_zustand;
    m_willkommen->setText(z.willkommenText());
    m_sprache->setText(z.sprachText());
    // Only while the engine cannot dictate yet: a ready engine needs no line here.
    const OnboardingZeile motor = z.motorZeile();
    // Text and visibility use the one value fetched above, so the two cannot disagree within a
    // pass.
    m_motorZeile->setzen(motor);
    m_motorZeile->setVisible(motor.stand != OnboardingZeile::Stand::gut);
    m_mikroZeile->setzen(z.mikroZeile());
    // The asking button belongs to the undecided state. After a refusal the way leads through the
    // system settings instead, with the restart hint and button beside it.
    m_mikroErlauben->setVisible(z.mikroStatus() == Mikrofonzugang::Erlaubnis::nichtBestimmt);
    const bool verweigert = z.mikroVerweigert();
    m_mikroEinstellungen->setVisible(verweigert);
    m_neustartHinweis->setVisible(verweigert);
    m_neustart->setVisible(verweigert);
    // A restart error is tied to the refusal: once the microphone is no longer refused, an error
    // still held by the state is hidden too.
    zeigen(m_neustartFehler, verweigert ? z.neustartFehler() : std::nullopt);

    m_axZeile->setzen(z.axZeile());
    // While the right is missing, exactly one of the next three shows. Outside the programs folder
    // it is the "later" note, whatever the prompt did; otherwise the settings button if the prompt
    // has been shown, or the asking button if not. For example, missing, installed and not yet
    // prompted gives "Recht anfragen". With the right granted, all three and the explanation are
    // hidden.
    const bool ohneAx = !z.axVertraut();
    const bool ausserhalb = z.dienste().ausserhalbProgrammeOrdner();
    m_axSpaeter->setVisible(ohneAx && ausserhalb);
    m_axEinstellungen->setVisible(ohneAx && !ausserhalb && z.axPromptGezeigt());
    m_axAnfragen->setVisible(ohneAx && !ausserhalb && !z.axPromptGezeigt());
    m_axErklaerung->setVisible(ohneAx);

    // The divider goes with the box; left alone it would close the page with a line above nothing.
    m_browserTrenner->setVisible(z.modusAutomatik());
    m_browserTabs->setVisible(z.modusAutomatik());
    if (m_browserTabs->isChecked() != z.modusAutomatikBrowser()) {
        // Without the blocker, `setChecked` would emit `toggled` and write the value just read
        // back through `browserErkennungSetzen`, as if the user had clicked.
        const QSignalBlocker stumm(m_browserTabs);
        m_browserTabs->setChecked(z.modusAutomatikBrowser());
    }
}

#include "moc_OnboardingRechteSeite.cpp"
