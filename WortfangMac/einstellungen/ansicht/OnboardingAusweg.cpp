/*
 * Offers the ways on when the speech model is missing and mirrors their progress. Buttons and key
 * field only pass the user's actions to `OnboardingZustand` and its `ausweg()` and `schluessel()`
 * parts. The outcome is read back in `aktualisieren`, which sets visibility, enabled states,
 * messages and colours from the state in one pass. It can run often, as it compares before it
 * touches the key field or rebinds a colour.
 */
#include "einstellungen/ansicht/OnboardingAusweg.h"

#include "einstellungen/OnboardingZustand.h"
#include "einstellungen/Schluesselablage.h"
#include "einstellungen/Schluessellage.h"
#include "einstellungen/Statuszeile.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OnboardingBausteine;

namespace {

// The key field: Return saves the key here and goes no further, so it never presses "Fertig".
class SchluesselZeile : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* ereignis) override
    {
        // The base call comes first: it emits `returnPressed`, which runs `cloudNutzen`, but
        // leaves Return ignored, so it would travel on to the parent widgets. Accepting afterwards
        // stops it here.
        QLineEdit::keyPressEvent(ereignis);
        if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter)
            ereignis->accept();
    }
};

} // namespace

OnboardingAusweg::OnboardingAusweg(OnboardingZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
    , m_wege(new QWidget(this))
    , m_cloudWege(new QWidget(this))
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(8);

    auto* wege = new QVBoxLayout(m_wege);
    wege->setContentsMargins(0, 0, 0, 0);
    wege->setSpacing(8);
    m_einleitung = text(m_zustand.auswegText(), m_wege);
    wege->addWidget(m_einleitung);
    auto* knoepfe = new QHBoxLayout();
    knoepfe->setSpacing(10);
    m_erneut = new QPushButton(tr("Erneut versuchen"), m_wege);
    connect(m_erneut, &QPushButton::clicked, this, [this] { m_zustand.ausweg().erneutVersuchen(); });
    m_datei = new QPushButton(tr("Modelldatei wählen …"), m_wege);
    // The coroutine starts at once and runs on after the local task object is gone; its outcome
    // shows at a later `aktualisieren`.
    connect(m_datei, &QPushButton::clicked, this, [this] { QCoro::Task<> t = m_zustand.ausweg().dateiWaehlen(); });
    knoepfe->addWidget(m_erneut);
    knoepfe->addWidget(m_datei);
    knoepfe->addStretch(1);
    wege->addLayout(knoepfe);
    wege->addWidget(fusstext(SprachmodellAusweg::dateiHinweis(), leise(), m_wege));
    stapel->addWidget(m_wege);
    // A child of the page, not of `m_wege`, so the message can stay when the buttons are hidden.
    // `m_schluesselMeldung` sits outside `m_cloudWege` for the same reason.
    m_dateiMeldung = fusstext(QString(), leise(), this);
    stapel->addWidget(m_dateiMeldung);

    auto* cloud = m_cloudWege;
    auto* c = new QVBoxLayout(cloud);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    c->addWidget(text(tr("Oder die Cloud-Erkennung mit deinem eigenen Schlüssel (OpenAI oder ElevenLabs):"), cloud));
    auto* reihe = new QHBoxLayout();
    reihe->setSpacing(10);
    m_schluessel = new SchluesselZeile(cloud);
    m_schluessel->setEchoMode(QLineEdit::Password);
    m_schluessel->setPlaceholderText(tr("z. B. sk-… (OpenAI) · sk_… (ElevenLabs)"));
    m_schluessel->setAccessibleName(tr("API-Schlüssel"));
    // `textEdited` fires for the user's edits, not for `setText`. With `textChanged`, the text
    // `aktualisieren` puts in the field would come back as new input.
    connect(m_schluessel, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_zustand.schluessel().eingabeGeaendert(t); });
    connect(m_schluessel, &QLineEdit::returnPressed, this, &OnboardingAusweg::cloudNutzen);
    m_cloud = new QPushButton(tr("Sichern && Cloud nutzen"), cloud);
    // A button's text counts "&" as a mnemonic mark and drops it from the spoken name.
    m_cloud->setAccessibleName(tr("Sichern & Cloud nutzen"));
    connect(m_cloud, &QPushButton::clicked, this, &OnboardingAusweg::cloudNutzen);
    reihe->addWidget(m_schluessel, 1);
    reihe->addWidget(m_cloud);
    c->addLayout(reihe);
    stapel->addWidget(cloud);
    m_schluesselMeldung = fusstext(QString(), leise(), this);
    m_schluesselMeldung->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stapel->addWidget(m_schluesselMeldung);
    aktualisieren();
}

void OnboardingAusweg::cloudNutzen()
{
    QCoro::Task<> t = m_zustand.cloudNutzen();
}

void OnboardingAusweg::aktualisieren()
{
    const OnboardingZustand& z = m_zustand;
    const SprachmodellAusweg& a = z.ausweg();
    const SchluesselFeld& f = z.schluessel();
    m_wege->setVisible(z.sprachmodellFehlt());
    m_cloudWege->setVisible(z.sprachmodellFehlt());
    // Both ways go through the same `SprachmodellAusweg`, so its one running flag locks both
    // buttons.
    m_erneut->setEnabled(!a.laeuft());
    m_datei->setEnabled(!a.laeuft());
    zeigen(m_dateiMeldung, a.meldung());
    faerben(m_dateiMeldung, a.meldungIstFehler() ? orange() : leise());
    m_cloud->setEnabled(!f.laeuft() && !f.wartetAufSchluesselbund());
    // The stored key shows in the field as in the "Erkennung" tab: kept, not typed anew.
    if (m_schluessel->text() != f.text())
        m_schluessel->setText(f.text());

    // Later steps win: the key's result, else the note on a stored key of unknown state, is
    // replaced by the waiting or the running text. A save running while an old result is still
    // held shows "Wird gesichert und geprüft …".
    std::optional<QString> meldung = f.ergebnis();
    if (!meldung && f.gespeichertUnbekannt())
        meldung = Statuszeile::schluesselText(Schluessellage{false, false, true});
    if (f.wartetAufSchluesselbund())
        meldung = Schluesselablage::wartetText();
    else if (f.laeuft())
        meldung = tr("Wird gesichert und geprüft …");
    if (z.cloudGewaehlt())
        meldung = meldung.value_or(QString()) +
                  tr(" Die Cloud-Erkennung ist jetzt dein Motor — umstellbar unter Einstellungen → Erkennung.");
    zeigen(m_schluesselMeldung, meldung);
    // Goes by the key's result, not by the sentence shown: ok gives the accent, another result
    // orange, no result the secondary ink.
    faerben(m_schluesselMeldung, f.ok() ? Farbpalette::akzentText() : (f.ergebnis() ? orange() : leise()));
}

// Remembers by address which colour each label is bound to, so the colours passed must be lasting
// objects; a temporary would leave a stale pointer in `m_farben`. A new label enters the hash with
// a null pointer, which matches no colour, so its first call binds.
void OnboardingAusweg::faerben(QLabel* meldung, const Farbe& farbe)
{
    // Bound anew only when it changes: the page redraws every second.
    const Farbe*& jetzt = m_farben[meldung];
    if (jetzt == &farbe)
        return;
    jetzt = &farbe;
    WerkbankFarbBindung::binden(meldung, QPalette::WindowText, farbe);
}

#include "moc_OnboardingAusweg.cpp"
