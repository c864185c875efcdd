/*
 * Shows the history entries as a list or, when there are none to show, an explanatory empty page.
 * The selection belongs to the shared VerlaufFensterZustand: clicks and keys report to it, and its
 * signal leads back to auswahlZeigen, which moves the highlight in the view. A flag keeps that
 * second step from being reported as a new choice. Context menu actions either copy text directly
 * or pass the entry's identifier to the state.
 */
#include "verlauf/ansicht/VerlaufListe.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/VerlaufAnzeige.h"
#include "verlauf/VerlaufFensterZustand.h"
#include "verlauf/ansicht/VerlaufListenModell.h"
#include "verlauf/ansicht/VerlaufSymbol.h"
#include "verlauf/ansicht/VerlaufZeilenMaler.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

void kopieren(const QString& text)
{
    QClipboard* ablage = QGuiApplication::clipboard();
    ablage->clear();
    ablage->setText(VerlaufAnzeige::zumKopieren(text));
}

} // namespace

VerlaufListe::VerlaufListe(VerlaufFensterZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
    , m_modell(new VerlaufListenModell(zustand, this))
    , m_ansicht(new QListView(this))
    , m_leer(new QWidget(this))
    , m_leerTitel(new QLabel(m_leer))
    , m_leerText(new QLabel(m_leer))
    , m_stapel(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("verlaufListe"));
    setMinimumWidth(240);
    setAutoFillBackground(true);
    WerkbankFarbBindung::binden(this, QPalette::Window, Farbpalette::flaeche());
    // The one free pixel on the right is where paintEvent draws the dividing line; the child
    // widgets would cover it otherwise.
    m_stapel->setContentsMargins(0, 0, 1, 0);

    // Must precede the selectionModel() connection below, because setModel gives the view a new
    // selection model.
    m_ansicht->setModel(m_modell);
    // The view does not take ownership of a delegate, so the parent passed here is what deletes
    // it.
    m_ansicht->setItemDelegate(new VerlaufZeilenMaler(m_ansicht));
    m_ansicht->setFrameShape(QFrame::NoFrame);
    m_ansicht->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ansicht->setResizeMode(QListView::Adjust);
    m_ansicht->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_ansicht->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ansicht->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ansicht->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ansicht->setAccessibleName(tr("Verlauf"));
    m_ansicht->viewport()->setAutoFillBackground(false);
    m_ansicht->setAutoFillBackground(false);
    // Lets eventFilter see key presses before the view handles them.
    m_ansicht->installEventFilter(this);
    m_stapel->addWidget(m_ansicht);

    auto* leerStapel = new QVBoxLayout(m_leer);
    leerStapel->setContentsMargins(16, 16, 16, 16);
    leerStapel->setSpacing(6);
    leerStapel->addStretch();
    auto* symbol = new VerlaufSymbol(VerlaufSymbol::Art::uhr, Farbpalette::tinteMittel(), 36, m_leer);
    leerStapel->addWidget(symbol, 0, Qt::AlignHCenter);
    m_leerTitel->setFont(WerkbankAussehen::schrift(15, QFont::DemiBold));
    m_leerTitel->setAlignment(Qt::AlignCenter);
    WerkbankFarbBindung::binden(m_leerTitel, QPalette::WindowText, Farbpalette::tinte());
    m_leerText->setFont(WerkbankAussehen::schrift(12));
    m_leerText->setAlignment(Qt::AlignCenter);
    m_leerText->setWordWrap(true);
    m_leerText->setTextFormat(Qt::PlainText);
    WerkbankFarbBindung::binden(m_leerText, QPalette::WindowText, Farbpalette::tinteMittel());
    leerStapel->addWidget(m_leerTitel);
    leerStapel->addWidget(m_leerText);
    leerStapel->addStretch();
    m_stapel->addWidget(m_leer);

    // Needed besides currentChanged, which stays silent when the clicked row is already the
    // current one.
    connect(m_ansicht, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const MacVerlaufEintrag* e = m_modell->eintrag(index.row()))
            m_zustand.waehlen(e->id);
    });
    // Covers moves the view makes by itself, such as Home or Page Down. While auswahlZeigen sets
    // the row, the flag suppresses the report, as the state already knows that selection.
    connect(m_ansicht->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (m_gleicheAb)
            return;
        if (const MacVerlaufEintrag* e = m_modell->eintrag(index.row()))
            m_zustand.waehlen(e->id);
    });
    connect(m_ansicht, &QListView::customContextMenuRequested, this, [this](const QPoint& punkt) {
        // A point below the last row gives an invalid index with row -1; no menu opens when the
        // model has no entry for the row.
        const QModelIndex index = m_ansicht->indexAt(punkt);
        if (QMenu* menue = kontextmenue(index.row())) {
            // popup returns immediately, so the menu has to delete itself after closing.
            menue->setAttribute(Qt::WA_DeleteOnClose);
            menue->popup(m_ansicht->viewport()->mapToGlobal(punkt));
        }
    });
    connect(&zustand, &VerlaufFensterZustand::listeGeaendert, this, &VerlaufListe::listeZeigen);
    connect(&zustand, &VerlaufFensterZustand::auswahlGeaendert, this, &VerlaufListe::auswahlZeigen);
    listeZeigen();
}

QSize VerlaufListe::sizeHint() const
{
    return {280, 400};
}

// Chooses the page from the state and then restores the highlight, since a changed list can move
// the selected entry to another row or drop it.
void VerlaufListe::listeZeigen()
{
    const std::optional<VerlaufFensterZustand::Leer> leer = m_zustand.leer();
    if (leer) {
        m_leerTitel->setText(leer->titel);
        m_leerText->setText(leer->text);
        m_stapel->setCurrentWidget(m_leer);
    } else {
        m_stapel->setCurrentWidget(m_ansicht);
    }
    // The arrow keys reach the list only while it shows rows.
    m_ansicht->setFocusPolicy(leer ? Qt::NoFocus : Qt::StrongFocus);
    auswahlZeigen();
}

void VerlaufListe::auswahlZeigen()
{
    // The result is -1 when nothing is selected, and a negative row from the model is treated the
    // same way: the highlight is removed, but the selection in the state stays as it is.
    const int zeile = m_zustand.auswahlID() ? m_modell->zeile(*m_zustand.auswahlID()) : -1;
    // Both branches below emit currentChanged synchronously, so the flag must be set before them
    // and reset after them.
    m_gleicheAb = true;
    if (zeile < 0) {
        m_ansicht->selectionModel()->clear();
    } else {
        const QModelIndex index = m_modell->index(zeile);
        m_ansicht->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_ansicht->scrollTo(index);
    }
    m_gleicheAb = false;
    // A selected row is drawn in another weight: its height may change.
    m_ansicht->doItemsLayout();
}

bool VerlaufListe::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == m_ansicht && ereignis->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        // Up and Down go to the state, which determines the next entry. Returning true stops the
        // view from moving its own current row as well; other keys continue to the view.
        if (taste == Qt::Key_Up) {
            m_zustand.hoch();
            return true;
        }
        if (taste == Qt::Key_Down) {
            m_zustand.runter();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

// Returns null for a row without an entry. The caller opens the menu and arranges its deletion;
// until then it is a child of the list.
QMenu* VerlaufListe::kontextmenue(int zeile)
{
    const MacVerlaufEintrag* e = m_modell->eintrag(zeile);
    if (!e)
        return nullptr;
    auto* menue = new QMenu(this);
    // A copy, because the actions run later, when the model's rows may have changed and the
    // pointer may no longer be valid.
    const MacVerlaufEintrag eintrag = *e;
    QAction* poliert = menue->addAction(tr("Poliert kopieren"), this, [eintrag] { kopieren(*eintrag.poliert); });
    // Also protects the lambda above, which dereferences the optional: a disabled action cannot be
    // triggered.
    poliert->setEnabled(eintrag.poliert.has_value());
    menue->addAction(tr("Roh kopieren"), this, [eintrag] { kopieren(eintrag.roh); });
    // Just a request: the state signals it and the detail column opens the popover at its own
    // button.
    menue->addAction(tr("Erneut polieren …"), this, [this, id = eintrag.id] { m_zustand.erneutPolierenAnfragen(id); });
    menue->addAction(tr("Wort korrigieren …"), this, [this, id = eintrag.id] { m_zustand.wortKorrekturAnfragen(id); });
    menue->addSeparator();
    menue->addAction(tr("Löschen"), this, [this, id = eintrag.id] { m_zustand.loeschen(id); });
    return menue;
}

void VerlaufListe::paintEvent(QPaintEvent* ereignis)
{
    QWidget::paintEvent(ereignis);
    QPainter maler(this);
    // Fills the last pixel column, for example x = 279 at a width of 280. The colour is looked up
    // on each paint, so the line follows a change of appearance.
    maler.fillRect(QRect(width() - 1, 0, 1, height()), WerkbankAussehen::farbe(this, Farbpalette::kante()));
}

#include "moc_VerlaufListe.cpp"
