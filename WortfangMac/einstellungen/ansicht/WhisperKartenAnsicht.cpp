/*
 * Shows the Whisper models as rows and keeps them in step with the engine. Data runs one way: a
 * signal of the engine calls aktualisieren(), which has WhisperKarten work out a Zeile for each
 * row and hands it to Reihe::zeigen(). The buttons do not change the view themselves; they call
 * the engine, and its signals bring the new state back. The rows are created once in the
 * constructor and refilled afterwards. The engine is held by reference and must outlive the view.
 */
#include "einstellungen/ansicht/WhisperKartenAnsicht.h"

#include "audio/WhisperMac.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "einstellungen/ansicht/OnboardingStatusZeile.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OnboardingBausteine;

WhisperKartenAnsicht::Reihe::Reihe(const WhisperModellKarte& karte, WhisperMac& whisper, QWidget* parent)
    : QWidget(parent)
{
    // aktualisieren() takes the card from the row's own Zeile, so it has to be there before the
    // first zeigen().
    m_zeile.karte = karte;
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 2, 0, 2);
    stapel->setSpacing(6);

    auto* oben = new QHBoxLayout();
    auto* texte = new QVBoxLayout();
    texte->setSpacing(2);
    auto* titelReihe = new QHBoxLayout();
    titelReihe->setSpacing(6);
    QLabel* titel = OnboardingBausteine::zeile(karte.titel, this);
    titel->setFont(WerkbankAussehen::schrift(13, QFont::Bold));
    m_abzeichen = fusstext(QString(), leise(), this);
    m_abzeichen->setWordWrap(false);
    m_abzeichen->setMinimumSize(0, 0);
    titelReihe->addWidget(titel);
    titelReihe->addWidget(m_abzeichen);
    titelReihe->addStretch(1);
    texte->addLayout(titelReihe);
    texte->addWidget(fusstext(karte.untertitel, leise(), this));
    texte->addWidget(fusstext(karte.sprachText(), leise(), this));
    oben->addLayout(texte, 1);

    // A copy for the click handlers, which run long after the reference to the card may have
    // ended. The engine itself is captured by reference.
    const QString variante = karte.variante;
    // "&" would mark a mnemonic on a button.
    auto* laden = new QPushButton(tr("Laden & auswählen").replace(u'&', QStringLiteral("&&")), this);
    laden->setAccessibleName(tr("Laden & auswählen"));
    auto* auswaehlen = new QPushButton(tr("Auswählen"), this);
    auto* loeschen = new QPushButton(tr("Löschen"), this);
    WerkbankFarbBindung::binden(loeschen, QPalette::ButtonText, Farbpalette::signalText());
    // Both buttons make the same request to the engine. They differ in label and in the state in
    // which zeigen() makes them visible.
    for (QPushButton* k : {laden, auswaehlen})
        connect(k, &QPushButton::clicked, this, [&whisper, variante] { whisper.waehleVariante(variante); });
    connect(loeschen, &QPushButton::clicked, this, [&whisper, variante] { whisper.loescheVariante(variante); });
    for (QPushButton* k : {laden, auswaehlen, loeschen})
        oben->addWidget(k, 0, Qt::AlignTop);
    m_laden = laden;
    m_auswaehlen = auswaehlen;
    m_loeschen = loeschen;
    stapel->addLayout(oben);

    m_balkenZeile = new QWidget(this);
    auto* balkenStapel = new QVBoxLayout(m_balkenZeile);
    balkenStapel->setContentsMargins(0, 0, 0, 0);
    balkenStapel->setSpacing(2);
    auto* balken = new QProgressBar(m_balkenZeile);
    // A thousand steps, so that the share from 0 to 1 moves the bar in tenths of a percent.
    // zeigen() multiplies by the same 1000.
    balken->setRange(0, 1000);
    balken->setTextVisible(false);
    balken->setFixedHeight(6);
    m_balken = balken;
    m_fortschrittText = fusstext(QString(), leise(), m_balkenZeile);
    balkenStapel->addWidget(balken);
    balkenStapel->addWidget(m_fortschrittText);
    stapel->addWidget(m_balkenZeile);

    m_vorbereitung = new QWidget(this);
    auto* vorbereitung = new QHBoxLayout(m_vorbereitung);
    vorbereitung->setContentsMargins(0, 0, 0, 0);
    vorbereitung->setSpacing(8);
    auto* kreisel = new QProgressBar(m_vorbereitung);
    // Equal limits turn a QProgressBar into a busy indicator without a value, as this phase has no
    // measured progress.
    kreisel->setRange(0, 0);
    kreisel->setTextVisible(false);
    kreisel->setFixedSize(40, 6);
    vorbereitung->addWidget(kreisel);
    vorbereitung->addWidget(fusstext(WhisperKarten::vorbereitungsText(), leise(), m_vorbereitung), 1);
    stapel->addWidget(m_vorbereitung);
}

// Takes over the whole Zeile, including its card, and sets every changing part of the row from it.
// Nothing depends on what the row showed before, so calls may come in any order and repeat.
void WhisperKartenAnsicht::Reihe::zeigen(const WhisperKarten::Zeile& z)
{
    m_zeile = z;
    using Abzeichen = WhisperKarten::Zeile::Abzeichen;
    const QString abzeichen = WhisperKarten::abzeichenText(z.abzeichen);
    m_abzeichen->setText(z.abzeichen == Abzeichen::aktiv ? QStringLiteral("✓ ") + abzeichen : abzeichen);
    // Bound anew at each call, because the same label changes between the accent colour and the
    // quiet one as the model becomes active or stops being so.
    WerkbankFarbBindung::binden(m_abzeichen, QPalette::WindowText,
                                z.abzeichen == Abzeichen::aktiv ? Farbpalette::akzentText() : leise());
    m_abzeichen->setVisible(z.abzeichen != Abzeichen::keins);
    m_laden->setVisible(z.ladenUndAuswaehlen);
    m_auswaehlen->setVisible(z.auswaehlen);
    m_loeschen->setVisible(z.loeschen);
    // Bar and preparation line hang on the same enum value, so at most one of them is visible.
    m_balkenZeile->setVisible(z.fortschritt == WhisperKarten::Zeile::Fortschritt::balken);
    // The conversion cuts off: 0.4567 gives 456. The cast is needed because the member is declared
    // as a plain QWidget.
    static_cast<QProgressBar*>(m_balken)->setValue(int(z.anteil * 1000));
    m_fortschrittText->setText(WhisperKarten::ladeFortschrittText(z.anteil));
    m_vorbereitung->setVisible(z.fortschritt == WhisperKarten::Zeile::Fortschritt::vorbereitung);
}

WhisperKartenAnsicht::WhisperKartenAnsicht(WhisperMac& whisper, std::function<MacMotor()> motor, QWidget* parent)
    : QWidget(parent)
    , m_whisper(whisper)
    , m_motor(std::move(motor))
    , m_status(new OnboardingStatusZeile(this))
    , m_sprachHinweis(new OnboardingStatusZeile(this))
    , m_fussnote(fusstext(QString(), leise(), this))
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(8);
    // The set of rows is fixed here. Later updates change what a row shows, not how many there
    // are.
    for (const WhisperModellKarte& karte : whisper.karten()) {
        auto* reihe = new Reihe(karte, whisper, this);
        stapel->addWidget(reihe);
        m_reihen.append(reihe);
    }
    stapel->addWidget(m_status);
    stapel->addWidget(m_sprachHinweis);
    stapel->addWidget(m_fussnote);

    // Any of these eight signals redraws the whole card, so no handler has to know which part it
    // touches. The list compiles because the signals share one signature; one with other
    // parameters needs its own connect.
    for (auto signal : {&WhisperMac::downloadFortschrittGeaendert, &WhisperMac::gewaehlteVarianteGeaendert,
                        &WhisperMac::ladendeVarianteGeaendert, &WhisperMac::vorhandeneVariantenGeaendert,
                        &WhisperMac::statusTextGeaendert, &WhisperMac::sprachHinweisGeaendert,
                        &WhisperMac::belegteBytesGeaendert, &WhisperMac::motorGeaendert})
        connect(&whisper, signal, this, &WhisperKartenAnsicht::aktualisieren);
    // The signals report changes, so the first state has to be fetched by hand.
    aktualisieren();
}

// Reads everything afresh from the engine. A different answer from m_motor does not trigger this
// by itself; it shows at the next call.
void WhisperKartenAnsicht::aktualisieren()
{
    // Asked once per pass, so that all rows and the status row judge by the same engine.
    const MacMotor motor = m_motor();
    // The card goes in from the old Zeile and the result replaces that Zeile, so
    // WhisperKarten::zeile() has to pass the card on or the next pass would lose it.
    for (Reihe* reihe : std::as_const(m_reihen))
        reihe->zeigen(WhisperKarten::zeile(reihe->zeile().karte, m_whisper, motor));
    m_status->setzen({WhisperKarten::stand(m_whisper, motor), m_whisper.statusText()});
    // Without a hint the row keeps its old text, which does no harm because it is hidden just
    // below.
    if (const std::optional<QString>& hinweis = m_whisper.sprachHinweis())
        m_sprachHinweis->setzen({OnboardingZeile::Stand::problem, *hinweis});
    m_sprachHinweis->setVisible(m_whisper.sprachHinweis().has_value());
    m_fussnote->setText(WhisperKarten::fussnote(m_whisper));
}

#include "moc_WhisperKartenAnsicht.cpp"
