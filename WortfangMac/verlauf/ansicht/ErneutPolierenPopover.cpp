/*
 * Builds two pickers, two notes and a button around an ErneutPolieren object, which holds the
 * choices and does the work. Picker changes are written into that object, and the button or the
 * Return key starts it. Its signals for running state and error text both lead to zustandZeigen,
 * which rereads the object and updates the widgets. Its finished signal closes the popover.
 */
#include "verlauf/ansicht/ErneutPolierenPopover.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/ErneutPolieren.h"
#include "verlauf/ansicht/VerlaufEingabe.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankTaste.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Plain text format keeps a message that contains angle brackets from being rendered as rich text.
QLabel* fussnote(QWidget* eltern, const Farbe& farbe)
{
    auto* l = new QLabel(eltern);
    l->setFont(WerkbankAussehen::schrift(11));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    WerkbankFarbBindung::binden(l, QPalette::WindowText, farbe);
    return l;
}

} // namespace

ErneutPolierenPopover::ErneutPolierenPopover(ErneutPolieren* logik, QWidget* parent)
    : VerlaufPopover(parent)
    , m_logik(logik)
    , m_modus(new QComboBox(this))
    , m_weg(new QComboBox(this))
    , m_sprache(fussnote(this, Farbpalette::tinteMittel()))
    , m_fehler(fussnote(this, Farbpalette::signalText()))
    , m_arbeitet(new QProgressBar(this))
    , m_knopf(new WerkbankTaste(tr("Polieren"), this))
{
    setObjectName(QStringLiteral("erneutPolieren"));
    // Parenting makes the popover the owner, so logik is deleted together with it and must not be
    // deleted elsewhere.
    logik->setParent(this);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(14, 14, 14, 14);
    stapel->setSpacing(12);

    VerlaufEingabe::faerben(m_modus);
    VerlaufEingabe::faerben(m_weg);
    auto* wahl = new QFormLayout;
    wahl->setContentsMargins(0, 0, 0, 0);
    for (const DictationMode m : ErneutPolieren::angeboteneModi())
        m_modus->addItem(m.anzeigeName(), m.kennung());
    // findData returns -1 for a mode that is not among the offered ones, which leaves the picker
    // without a selection.
    m_modus->setCurrentIndex(m_modus->findData(logik->modus().kennung()));
    for (const MacPolitur w : MacPolitur::alle())
        m_weg->addItem(w.label(), w.kennung());
    m_weg->setCurrentIndex(m_weg->findData(logik->weg().kennung()));
    auto* modusEtikett = new QLabel(tr("Modus"), this);
    auto* wegEtikett = new QLabel(tr("Politur"), this);
    for (QLabel* l : {modusEtikett, wegEtikett})
        WerkbankFarbBindung::binden(l, QPalette::WindowText, Farbpalette::tinte());
    wahl->addRow(modusEtikett, m_modus);
    wahl->addRow(wegEtikett, m_weg);
    stapel->addLayout(wahl);

    // Read once here: zustandZeigen does not refresh the language note.
    m_sprache->setText(logik->sprachHinweis().value_or(QString()));
    m_sprache->setVisible(logik->sprachHinweis().has_value());
    stapel->addWidget(m_sprache);
    stapel->addWidget(m_fehler);

    auto* zeile = new QHBoxLayout;
    // A minimum and maximum of 0 turn the bar into a busy indicator without a percentage.
    m_arbeitet->setRange(0, 0);
    m_arbeitet->setTextVisible(false);
    m_arbeitet->setFixedSize(48, 6);
    zeile->addWidget(m_arbeitet);
    zeile->addStretch();
    zeile->addWidget(m_knopf);
    stapel->addLayout(zeile);

    // Connected after filling and preselecting: an empty combo box selects its first row as soon
    // as it is added, and that would overwrite the mode held by logik. The item data is the
    // identifier, and one that cannot be parsed back changes nothing.
    connect(m_modus, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto m = DictationMode::aus(m_modus->currentData().toString()))
            m_logik->setModus(*m);
    });
    connect(m_weg, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto w = MacPolitur::aus(m_weg->currentData().toString()))
            m_logik->setWeg(*w);
    });
    connect(m_knopf, &WerkbankTaste::clicked, logik, &ErneutPolieren::polieren);
    connect(logik, &ErneutPolieren::laeuftGeaendert, this, &ErneutPolierenPopover::zustandZeigen);
    connect(logik, &ErneutPolieren::fehlertextGeaendert, this, &ErneutPolierenPopover::zustandZeigen);
    connect(logik, &ErneutPolieren::erledigt, this, &QWidget::close);
    zustandZeigen();
}

void ErneutPolierenPopover::zustandZeigen()
{
    m_fehler->setText(m_logik->fehlertext().value_or(QString()));
    m_fehler->setVisible(m_logik->fehlertext().has_value());
    m_arbeitet->setVisible(m_logik->laeuft());
    m_knopf->setEnabled(!m_logik->laeuft());
    // Comes last, because showing or hiding the error line changes the height the popover needs.
    adjustSize();
}

void ErneutPolierenPopover::keyPressEvent(QKeyEvent* ereignis)
{
    // Key_Return is the main key, Key_Enter the one on the keypad. The button is disabled during a
    // run, so its state also stops the keyboard from starting a second one. The key is consumed
    // either way.
    if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter) {
        if (m_knopf->isEnabled())
            m_logik->polieren();
        return;
    }
    VerlaufPopover::keyPressEvent(ereignis);
}

#include "moc_ErneutPolierenPopover.cpp"
