/*
 * Assembles the history window and keeps at most one instance open through zeigen. The search
 * field writes its text into a VerlaufFensterZustand, which the list and the detail column share
 * by reference. When the selection in that state changes, the right side switches between the
 * detail column and a placeholder. Deleting everything goes through a confirmation that hands the
 * state a fixed list of identifiers.
 */
#include "verlauf/ansicht/MacVerlaufFenster.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/VerlaufFensterZustand.h"
#include "verlauf/ansicht/VerlaufDetail.h"
#include "verlauf/ansicht/VerlaufEingabe.h"
#include "verlauf/ansicht/VerlaufListe.h"
#include "verlauf/ansicht/VerlaufSymbol.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFenster.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A QPointer turns null by itself when its window is destroyed, so a closed window is never
// mistaken for an open one.
QPointer<MacVerlaufFenster>& offenesFenster()
{
    static QPointer<MacVerlaufFenster> fenster;
    return fenster;
}

} // namespace

// The state is created first because the list and the detail column take a reference to it in
// their constructors. The detail column, the placeholder and the stacked layout start without a
// parent and get one when they are placed in the right column below.
MacVerlaufFenster::MacVerlaufFenster(MacVerlaufStore& store, ErneutPolieren::Politur politur, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_zustand(new VerlaufFensterZustand(store, this))
    , m_suche(VerlaufEingabe::feld(tr("Verlauf durchsuchen"), this))
    , m_mehr(new QToolButton(this))
    , m_liste(new VerlaufListe(*m_zustand, this))
    , m_detail(new VerlaufDetail(*m_zustand, std::move(politur)))
    , m_platzhalter(new QLabel(tr("Kein Eintrag ausgewählt")))
    , m_rechts(new QStackedLayout)
{
    setObjectName(kennung());
    setWindowTitle(tr("Verlauf"));
    setMinimumSize(640, 400);
    resize(720, 460);
    setAutoFillBackground(true);
    WerkbankFarbBindung::binden(this, QPalette::Window, Farbpalette::grund());

    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);

    // The bar: the search field and the "Mehr" menu.
    auto* leiste = new QWidget(this);
    auto* zeile = new QHBoxLayout(leiste);
    zeile->setContentsMargins(10, 8, 10, 8);
    zeile->setSpacing(8);
    m_suche->setClearButtonEnabled(true);
    m_suche->setAccessibleName(tr("Verlauf durchsuchen"));
    zeile->addWidget(m_suche, 1);
    m_mehr->setAccessibleName(tr("Mehr"));
    m_mehr->setToolTip(tr("Mehr"));
    m_mehr->setAutoRaise(true);
    m_mehr->setFixedSize(28, 24);
    m_mehr->setPopupMode(QToolButton::InstantPopup);
    m_mehr->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* punkte = new VerlaufSymbol(VerlaufSymbol::Art::punkte, Farbpalette::tinte(), 16, m_mehr);
    // Centres the symbol by hand, as no layout manages it. The button must already have its fixed
    // size: with 28 x 24 and a symbol of 16 x 16 the position is (6, 4).
    punkte->move((m_mehr->width() - punkte->width()) / 2, (m_mehr->height() - punkte->height()) / 2);
    auto* menue = new QMenu(m_mehr);
    QAction* alle = menue->addAction(tr("Alle löschen"), this, &MacVerlaufFenster::alleLoeschenFragen);
    // Decided each time the menu opens, so the action reflects the entries at that moment.
    connect(menue, &QMenu::aboutToShow, this, [this, alle] { alle->setEnabled(m_zustand->alleLoeschenMoeglich()); });
    m_mehr->setMenu(menue);
    zeile->addWidget(m_mehr);
    stapel->addWidget(leiste);
    auto* linie = new QWidget(this);
    linie->setFixedHeight(1);
    linie->setAutoFillBackground(true);
    WerkbankFarbBindung::binden(linie, QPalette::Window, Farbpalette::kante());
    stapel->addWidget(linie);

    // The two columns.
    auto* spalten = new QSplitter(Qt::Horizontal, this);
    spalten->setChildrenCollapsible(false);
    spalten->setHandleWidth(0);
    spalten->addWidget(m_liste);
    auto* rechts = new QWidget(spalten);
    // Installed before the pages are added, so that they become children of this widget.
    rechts->setLayout(m_rechts);
    m_platzhalter->setAlignment(Qt::AlignCenter);
    m_platzhalter->setFont(WerkbankAussehen::schrift(13));
    WerkbankFarbBindung::binden(m_platzhalter, QPalette::WindowText, Farbpalette::tinteMittel());
    m_rechts->addWidget(m_platzhalter);
    m_rechts->addWidget(m_detail);
    spalten->addWidget(rechts);
    // Extra width goes to the right column, while the list keeps its own. The initial sizes add up
    // to the window's starting width: 280 + 440 = 720.
    spalten->setStretchFactor(0, 0);
    spalten->setStretchFactor(1, 1);
    spalten->setSizes({280, 440});
    stapel->addWidget(spalten, 1);

    connect(m_suche, &QLineEdit::textChanged, m_zustand, &VerlaufFensterZustand::setSuchtext);
    connect(m_zustand, &VerlaufFensterZustand::auswahlGeaendert, this, &MacVerlaufFenster::detailZeigen);
    // The signal reports later changes only, so the first page has to be chosen here.
    detailZeigen();
    WerkbankFenster::schliesstastenEinrichten(this);
}

MacVerlaufFenster::~MacVerlaufFenster() = default;

MacVerlaufFenster* MacVerlaufFenster::zeigen()
{
    QPointer<MacVerlaufFenster>& fenster = offenesFenster();
    if (fenster) {
        WerkbankFenster::nachVorn(fenster);
        return fenster;
    }
    fenster = new MacVerlaufFenster(MacVerlaufStore::shared());
    // Closing must destroy the window: that empties the pointer above, and the next call builds a
    // new one with a fresh state. Without it a closed window would merely be hidden and found
    // again.
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    WerkbankFenster::zentriertZeigen(fenster);
    return fenster;
}

void MacVerlaufFenster::detailZeigen()
{
    // The cast gives both branches a common type, since VerlaufDetail and QLabel pointers do not
    // convert to each other.
    m_rechts->setCurrentWidget(m_zustand->ausgewaehlt() ? static_cast<QWidget*>(m_detail) : m_platzhalter);
}

QMessageBox* MacVerlaufFenster::alleLoeschenFragen()
{
    // What the question counts is what goes: a dictation that arrives while it is open stays.
    const QList<QUuid> gezaehlt = m_zustand->alleKennungen();
    auto* frage = new QMessageBox(this);
    frage->setAttribute(Qt::WA_DeleteOnClose);
    frage->setWindowTitle(tr("Verlauf"));
    frage->setText(tr("Wirklich den gesamten Verlauf löschen?"));
    frage->setInformativeText(m_zustand->alleLoeschenText());
    QPushButton* loeschen = frage->addButton(tr("Alle löschen"), QMessageBox::DestructiveRole);
    QPushButton* abbrechen = frage->addButton(tr("Abbrechen"), QMessageBox::RejectRole);
    // One Return or Escape never empties the history: both keep it.
    frage->setDefaultButton(abbrechen);
    frage->setEscapeButton(abbrechen);
    // The lambda keeps its own copy of the list, because the click comes long after this function
    // has returned. With m_zustand as context, the connection ends when the state is destroyed.
    connect(loeschen, &QPushButton::clicked, m_zustand,
            [zustand = m_zustand, gezaehlt] { zustand->alleLoeschen(gezaehlt); });
    // Opens window-modal and returns at once; nothing has been deleted when the caller gets the
    // box.
    frage->open();
    return frage;
}

#include "moc_MacVerlaufFenster.cpp"
