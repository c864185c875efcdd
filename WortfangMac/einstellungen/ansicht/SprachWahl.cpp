/*
 * Shows the languages in a list that narrows while the user types, and announces the tag of the
 * one chosen. The constructor fills the item model once; a proxy filters it by a folded search
 * text stored beside the display name, and the view shows the proxy. Indexes from the view
 * therefore belong to the proxy, and tags are read through them by role. Return and a click meet
 * in `waehlen`, the one place that emits `gewaehlt`.
 */
#include "einstellungen/ansicht/SprachWahl.h"

#include "audio/MacSprachStand.h"
#include "einstellungen/Statuszeile.h"
#include "grund/Format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int kennungsRolle = Qt::UserRole + 1;
constexpr int suchRolle = Qt::UserRole + 2;

// Case and accents do not count: "osterreich" finds "Österreich".
QString gefaltet(const QString& text)
{
    // Form D splits "Ö" into "O" and a combining mark; the mark is dropped here and the case
    // folded last, which leaves "o".
    QString ohne;
    for (const QChar z : text.normalized(QString::NormalizationForm_D)) {
        if (z.category() != QChar::Mark_NonSpacing)
            ohne.append(z);
    }
    return ohne.toCaseFolded();
}

} // namespace

SprachWahl::SprachWahl(const QStringList& kennungen, const QString& aktuell, QWidget* parent)
    : QFrame(parent)
    , m_suche(new QLineEdit(this))
    , m_liste(new QListView(this))
    , m_keineTreffer(new QLabel(this))
    , m_modell(new QStandardItemModel(this))
    , m_filter(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("sprachWahl"));
    setFrameShape(QFrame::StyledPanel);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(6, 6, 6, 6);
    stapel->setSpacing(6);

    m_suche->setPlaceholderText(tr("Sprache suchen …"));
    m_suche->setAccessibleName(tr("Sprache suchen"));
    m_suche->setClearButtonEnabled(true);
    m_suche->installEventFilter(this);
    stapel->addWidget(m_suche);

    for (const QString& kennung : kennungen) {
        const QString name = MacSprachStand::sprachName(kennung);
        auto* eintrag = new QStandardItem(name);
        eintrag->setEditable(false);
        eintrag->setData(kennung, kennungsRolle);
        // Name and tag are folded into one text, so a single filter finds both: "de-AT" is stored
        // as "de-at" and matches a search for "AT".
        eintrag->setData(gefaltet(name + u' ' + kennung), suchRolle);
        eintrag->setToolTip(kennung);
        if (kennung == aktuell) {
            QFont f = eintrag->font();
            f.setBold(true);
            eintrag->setFont(f);
            eintrag->setAccessibleDescription(tr("eingestellt"));
        }
        m_modell->appendRow(eintrag);
    }
    m_filter->setSourceModel(m_modell);
    m_filter->setFilterRole(suchRolle);
    // Both sides are folded already.
    m_filter->setFilterCaseSensitivity(Qt::CaseSensitive);
    m_liste->setModel(m_filter);
    m_liste->setAccessibleName(tr("Sprachen"));
    m_liste->setUniformItemSizes(true);
    // The focus stays in the search field, so typing goes on after a click in the list;
    // `eventFilter` passes the movement keys on instead.
    m_liste->setFocusPolicy(Qt::NoFocus);
    // With the first row current, Return chooses it without a search. On an empty list the index
    // is invalid and `waehlen` ignores it.
    m_liste->setCurrentIndex(m_filter->index(0, 0));
    stapel->addWidget(m_liste, 1);
    m_keineTreffer->setWordWrap(true);
    m_keineTreffer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_keineTreffer->setContentsMargins(4, 4, 4, 4);
    m_keineTreffer->hide();
    stapel->addWidget(m_keineTreffer, 1);

    connect(m_suche, &QLineEdit::textChanged, this, &SprachWahl::filtern);
    connect(m_suche, &QLineEdit::returnPressed, this, [this] { waehlen(m_liste->currentIndex()); });
    connect(m_liste, &QListView::clicked, this, &SprachWahl::waehlen);
    setFocusProxy(m_suche);
    resize(breite, hoehe);
}

SprachWahl* SprachWahl::aufklappen(QWidget* anker, const QStringList& kennungen, const QString& aktuell)
{
    auto* wahl = new SprachWahl(kennungen, aktuell, anker);
    // The popup flag makes the child of `anker` a window of its own. Changing window flags hides a
    // widget, so this comes before `show`.
    wahl->setWindowFlags(Qt::Popup);
    wahl->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the popup later, from the event loop, so slots connected to `gewaehlt` after
    // this one still run with a live sender.
    connect(wahl, &SprachWahl::gewaehlt, wahl, &QWidget::close);
    QPoint ort = anker->mapToGlobal(QPoint(0, anker->height()));
    if (const QScreen* schirm = anker->screen()) {
        const QRect platz = schirm->availableGeometry();
        // On a screen from 0 to 1920 the last possible left edge is 1920 - 300 = 1620, so an
        // anchor at 1800 opens the list at 1620. The inner `max` keeps the bounds of `clamp` in
        // order on a screen narrower than the list.
        ort.setX(std::clamp(ort.x(), platz.left(), std::max(platz.left(), platz.right() + 1 - breite)));
        // Without room below, the list goes above the anchor: on a screen 1080 high, 900 + 320 is
        // too far down, and an anchor whose top is at 870 puts it at 550. It does not start above
        // the screen's top.
        if (ort.y() + hoehe > platz.bottom() + 1)
            ort.setY(std::max(platz.top(), anker->mapToGlobal(QPoint(0, 0)).y() - hoehe));
    }
    wahl->move(ort);
    wahl->show();
    wahl->m_suche->setFocus(Qt::PopupFocusReason);
    return wahl;
}

QStringList SprachWahl::sichtbare() const
{
    QStringList liste;
    for (int i = 0; i < m_filter->rowCount(); ++i)
        liste.append(m_filter->index(i, 0).data(kennungsRolle).toString());
    return liste;
}

QString SprachWahl::markierte() const
{
    // Empty when nothing matches, as an invalid index yields no data.
    return m_liste->currentIndex().data(kennungsRolle).toString();
}

void SprachWahl::filtern(const QString& text)
{
    // A fixed string matches anywhere in the search text. Blanks alone are trimmed to nothing,
    // which shows the whole list again.
    m_filter->setFilterFixedString(gefaltet(text.trimmed()));
    // The best row to offer is the first hit, so Return takes it; filtering may have removed the
    // row that was current.
    m_liste->setCurrentIndex(m_filter->index(0, 0));
    const bool keine = m_filter->rowCount() == 0;
    m_keineTreffer->setText(
        keine ? formatiert(tr("Keine Sprache passt zu %1$@."), {Statuszeile::angefuehrt(text.trimmed())}) : QString());
    m_liste->setVisible(!keine);
    m_keineTreffer->setVisible(keine);
}

void SprachWahl::waehlen(const QModelIndex& index)
{
    if (index.isValid())
        Q_EMIT gewaehlt(index.data(kennungsRolle).toString());
}

bool SprachWahl::eventFilter(QObject* objekt, QEvent* ereignis)
{
    // The keys that move in a list work in the search field too.
    if (objekt == m_suche && ereignis->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(ereignis)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The list gets the key although it has no focus. Returning true keeps the field from
            // handling it as well.
            QApplication::sendEvent(m_liste, ereignis);
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(objekt, ereignis);
}

#include "moc_SprachWahl.cpp"
