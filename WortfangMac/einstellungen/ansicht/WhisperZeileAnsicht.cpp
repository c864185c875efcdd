/*
 * Draws one Whisper model from a ready-made Zeile and reports clicks as signals. The constructor
 * builds all parts, with the model's texts still empty; setzen() then fills them and decides which
 * are visible. The widget knows no engine: it keeps the last Zeile in m_zeile, and the buttons
 * read the model's variante from there. A click changes nothing in the row, so the owner has to
 * act on the signal and call setzen() with the new state.
 */
#include "einstellungen/ansicht/WhisperZeileAnsicht.h"

#include "einstellungen/ansicht/TabBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankTaste.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using Zeile = ModellkartenTab::WhisperZeile;

// Creates every button and both progress lines without hiding any. The owner has to call setzen()
// before the row is shown, or all of them appear at once without a model.
WhisperZeileAnsicht::WhisperZeileAnsicht(QWidget* parent)
    : QWidget(parent)
{
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 2, 0, 2);
    spalte->setSpacing(6);

    auto* oben = new QHBoxLayout;
    oben->setSpacing(9);
    auto* texte = new QVBoxLayout;
    texte->setSpacing(2);
    auto* titelReihe = new QHBoxLayout;
    titelReihe->setSpacing(6);
    m_titel = TabBausteine::text(QString(), Farbpalette::tinte());
    // Changes a copy of the label's font, so that size and family stay as TabBausteine chose them
    // and just the weight differs.
    QFont fett = m_titel->font();
    fett.setBold(true);
    m_titel->setFont(fett);
    m_titel->setWordWrap(false);
    titelReihe->addWidget(m_titel);
    m_abzeichen = TabBausteine::text(QString(), Farbpalette::tinteMittel(), 11);
    m_abzeichen->setWordWrap(false);
    titelReihe->addWidget(m_abzeichen);
    titelReihe->addStretch(1);
    texte->addLayout(titelReihe);
    m_untertitel = TabBausteine::text(QString(), Farbpalette::tinteMittel(), 11);
    m_sprache = TabBausteine::text(QString(), Farbpalette::tinteMittel(), 11);
    texte->addWidget(m_untertitel);
    texte->addWidget(m_sprache);
    oben->addLayout(texte, 1);

    m_laden = new WerkbankTaste(tr("Laden & auswählen"));
    m_auswaehlen = new WerkbankTaste(tr("Auswählen"));
    m_loeschen = new WerkbankTaste(tr("Löschen"));
    m_loeschen->setRolle(WerkbankTastenStil::Rolle::destruktiv);
    for (WerkbankTaste* t : {m_laden, m_auswaehlen, m_loeschen})
        oben->addWidget(t, 0, Qt::AlignTop);
    // Reads the variante at the moment of the click and not when connecting. The row can therefore
    // be given another model through setzen() without new connections.
    connect(m_laden, &WerkbankTaste::clicked, this, [this] { Q_EMIT waehlen(m_zeile.karte.variante); });
    // Sends the same signal as the download button. A receiver cannot tell the two apart and has
    // to find out from its own state whether the model is already there.
    connect(m_auswaehlen, &WerkbankTaste::clicked, this, [this] { Q_EMIT waehlen(m_zeile.karte.variante); });
    connect(m_loeschen, &WerkbankTaste::clicked, this, [this] { Q_EMIT loeschen(m_zeile.karte.variante); });
    spalte->addLayout(oben);

    m_balkenZeile = new QWidget(this);
    auto* balkenReihe = new QHBoxLayout(m_balkenZeile);
    balkenReihe->setContentsMargins(0, 0, 0, 0);
    balkenReihe->setSpacing(8);
    m_balken = new QProgressBar(m_balkenZeile);
    // The bar counts in thousandths, matching the factor in setzen().
    m_balken->setRange(0, 1000);
    m_balken->setTextVisible(false);
    m_balken->setFixedHeight(6);
    balkenReihe->addWidget(m_balken, 1);
    m_fortschritt = TabBausteine::text(QString(), Farbpalette::tinteMittel(), 11);
    m_fortschritt->setWordWrap(false);
    balkenReihe->addWidget(m_fortschritt);
    spalte->addWidget(m_balkenZeile);

    m_vorbereitung = new QWidget(this);
    auto* vorbereitungReihe = new QHBoxLayout(m_vorbereitung);
    vorbereitungReihe->setContentsMargins(0, 0, 0, 0);
    vorbereitungReihe->setSpacing(8);
    auto* kreisel = new QProgressBar(m_vorbereitung);
    // A range from 0 to 0 makes the bar run without a value, as a sign of work of unknown length.
    kreisel->setRange(0, 0);
    kreisel->setTextVisible(false);
    kreisel->setFixedSize(28, 6);
    vorbereitungReihe->addWidget(kreisel);
    vorbereitungReihe->addWidget(TabBausteine::text(tr("Wird vorbereitet — nach Start oder Update ~2–3 Minuten …"),
                                                    Farbpalette::tinteMittel(), 11),
                                 1);
    spalte->addWidget(m_vorbereitung);
}

// Replaces the stored Zeile and redraws from it. The buttons follow the flags in the Zeile; this
// class does not check whether the flags fit together.
void WhisperZeileAnsicht::setzen(const Zeile& z)
{
    m_zeile = z;
    m_titel->setText(z.karte.titel);
    // There is no default branch, so a new badge value leaves the old text standing until it gets
    // a case here.
    switch (z.abzeichen) {
    case Zeile::Abzeichen::keins:
        m_abzeichen->clear();
        break;
    case Zeile::Abzeichen::aktiv:
        m_abzeichen->setText(QStringLiteral("✓ ") + tr("Aktiv"));
        break;
    case Zeile::Abzeichen::gewaehlt:
        m_abzeichen->setText(tr("Gewählt"));
        break;
    case Zeile::Abzeichen::geladen:
        m_abzeichen->setText(tr("Geladen"));
        break;
    }
    // The colour has to be set in both directions, or a model that is no longer active would keep
    // the accent.
    WerkbankFarbBindung::binden(m_abzeichen, QPalette::WindowText,
                                z.abzeichen == Zeile::Abzeichen::aktiv ? Farbpalette::akzentText()
                                                                       : Farbpalette::tinteMittel());
    m_abzeichen->setVisible(z.abzeichen != Zeile::Abzeichen::keins);
    m_untertitel->setText(z.karte.untertitel);
    m_sprache->setText(z.karte.sprachText());
    m_laden->setVisible(z.ladenKnopf);
    m_auswaehlen->setVisible(z.auswaehlenKnopf);
    m_loeschen->setVisible(z.loeschenKnopf);
    // Both lines test the same value, so bar and preparation line exclude each other, and with any
    // other value both are hidden.
    m_balkenZeile->setVisible(z.zeile == Zeile::Fortschrittszeile::balken);
    m_vorbereitung->setVisible(z.zeile == Zeile::Fortschrittszeile::vorbereitung);
    // A Zeile without a share leaves bar and text at their last values; whether they are seen is
    // decided above.
    if (z.fortschritt) {
        // Rounds to the nearest step: 0.4567 becomes 457.
        m_balken->setValue(qRound(*z.fortschritt * 1000));
        m_fortschritt->setText(ModellkartenTab::ladeFortschrittText(*z.fortschritt));
    }
}

#include "moc_WhisperZeileAnsicht.cpp"
