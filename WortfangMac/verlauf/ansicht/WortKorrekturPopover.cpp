/*
 * Builds the correction form and ties it to a WortKorrektur object, which holds the actual state.
 * Typed text goes into that object through its setters, and Return or the button calls its
 * merken(). Each change it reports leads back to zustandZeigen(), which brings fields, live line,
 * outcome and button in line with it. The panel decides nothing about validity or wording itself.
 */
#include "verlauf/ansicht/WortKorrekturPopover.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/WortKorrektur.h"
#include "verlauf/ansicht/VerlaufEingabe.h"
#include "verlauf/ansicht/VerlaufSymbol.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankTaste.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

// The live row has to be created before its symbol and its text, which take it as their parent.
// Members are initialised in the order of their declaration in the class, so that order matters
// too.
WortKorrekturPopover::WortKorrekturPopover(WortKorrektur* logik, QWidget* parent)
    : VerlaufPopover(parent)
    , m_logik(logik)
    , m_falsch(VerlaufEingabe::feld(tr("zert lotse"), this))
    , m_richtig(VerlaufEingabe::feld(tr("VizeDezir"), this))
    , m_live(new QWidget(this))
    , m_liveSymbol(new VerlaufSymbol(VerlaufSymbol::Art::haken, Farbpalette::tinteMittel(), 13, m_live))
    , m_liveText(new QLabel(m_live))
    , m_hinweis(new QLabel(this))
    , m_knopf(new WerkbankTaste(tr("Korrektur merken"), this))
{
    setObjectName(QStringLiteral("wortKorrektur"));
    // As a child of the popover the logic object goes when the popover does, which deletes itself
    // on closing.
    logik->setParent(this);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(14, 14, 14, 14);
    stapel->setSpacing(10);

    auto* titel = new QLabel(tr("Falsch erkannt → richtig"), this);
    titel->setFont(WerkbankAussehen::schrift(13, QFont::DemiBold));
    WerkbankFarbBindung::binden(titel, QPalette::WindowText, Farbpalette::tinte());
    stapel->addWidget(titel);
    stapel->addWidget(m_falsch);
    stapel->addWidget(m_richtig);

    auto* live = new QHBoxLayout(m_live);
    live->setContentsMargins(0, 0, 0, 0);
    live->setSpacing(5);
    live->addWidget(m_liveSymbol);
    m_liveText->setFont(WerkbankAussehen::schrift(11));
    live->addWidget(m_liveText, 1);
    stapel->addWidget(m_live);

    m_hinweis->setFont(WerkbankAussehen::schrift(11));
    m_hinweis->setWordWrap(true);
    // The outcome is shown literally. Without this the label would guess the format and could take
    // text with angle brackets for markup.
    m_hinweis->setTextFormat(Qt::PlainText);
    stapel->addWidget(m_hinweis);

    auto* erklaerung = new QLabel(tr("Wortfang legt daraus eine Ersetzung an und nimmt die Schreibweise ins Wörterbuch "
                                     "auf — ab dem nächsten Diktat achtet schon die Erkennung darauf. Dieser Eintrag "
                                     "bleibt, wie er ist."),
                                  this);
    erklaerung->setFont(WerkbankAussehen::schrift(11));
    erklaerung->setWordWrap(true);
    WerkbankFarbBindung::binden(erklaerung, QPalette::WindowText, Farbpalette::tinteMittel().mitDeckkraft(0.75));
    stapel->addWidget(erklaerung);

    auto* zeile = new QHBoxLayout;
    zeile->addStretch();
    zeile->addWidget(m_knopf);
    stapel->addLayout(zeile);

    // textEdited comes only from the user's input, not from setText(). So the texts that
    // zustandZeigen() writes back do not run into the setters again.
    connect(m_falsch, &QLineEdit::textEdited, logik, &WortKorrektur::setFalsch);
    connect(m_richtig, &QLineEdit::textEdited, logik, &WortKorrektur::setRichtig);
    connect(m_falsch, &QLineEdit::returnPressed, logik, &WortKorrektur::merken);
    connect(m_richtig, &QLineEdit::returnPressed, logik, &WortKorrektur::merken);
    connect(m_knopf, &WerkbankTaste::clicked, logik, &WortKorrektur::merken);
    connect(logik, &WortKorrektur::geaendert, this, &WortKorrekturPopover::zustandZeigen);
    connect(logik, &WortKorrektur::fokusErbeten, this, [this] { m_falsch->setFocus(Qt::OtherFocusReason); });
    // The first display has no signal to trigger it, so it is made by hand.
    zustandZeigen();
}

void WortKorrekturPopover::zustandZeigen()
{
    // Written only when different: setText() moves the cursor to the end, which would throw the
    // user out of the middle of a word at each keystroke. A real difference arises when the logic
    // changes its texts itself.
    if (m_falsch->text() != m_logik->falsch())
        m_falsch->setText(m_logik->falsch());
    if (m_richtig->text() != m_logik->richtig())
        m_richtig->setText(m_logik->richtig());
    // The pair holds the text and a flag. A set flag gives the exclamation mark in the signal
    // colour, a clear one the check mark in the secondary colour; without a value the row
    // disappears.
    const auto live = m_logik->liveHinweis();
    m_live->setVisible(live.has_value());
    if (live) {
        const Farbe& farbe = live->second ? Farbpalette::signalText() : Farbpalette::tinteMittel();
        m_liveSymbol->setzen(live->second ? VerlaufSymbol::Art::ausruf : VerlaufSymbol::Art::haken, farbe);
        m_liveText->setText(live->first);
        WerkbankFarbBindung::binden(m_liveText, QPalette::WindowText, farbe);
    }
    m_hinweis->setVisible(m_logik->hinweis().has_value());
    m_hinweis->setText(m_logik->hinweis().value_or(QString()));
    WerkbankFarbBindung::binden(m_hinweis, QPalette::WindowText,
                                m_logik->hinweisIstWarnung() ? Farbpalette::signalText() : Farbpalette::tinteMittel());
    m_knopf->setEnabled(m_logik->gueltig());
    // Rows that appear, vanish or wrap differently change the height needed.
    adjustSize();
}

void WortKorrekturPopover::showEvent(QShowEvent* ereignis)
{
    // The focus is set through a zero timer, so only when the event loop runs again after this
    // event. With the field as context the call is dropped if the field is gone by then.
    VerlaufPopover::showEvent(ereignis);
    // Typing starts in the first field.
    QTimer::singleShot(0, m_falsch, [f = m_falsch] { f->setFocus(Qt::PopupFocusReason); });
}

void WortKorrekturPopover::keyPressEvent(QKeyEvent* ereignis)
{
    if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter) {
        m_logik->merken();
        return;
    }
    // The rest goes to the base class, where QWidget closes a popup on Escape.
    VerlaufPopover::keyPressEvent(ereignis);
}

#include "moc_WortKorrekturPopover.cpp"
