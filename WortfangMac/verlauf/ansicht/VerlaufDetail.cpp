/*
 * Shows the selected history entry and offers copying, re-polishing and word correction for it.
 * The shared VerlaufFensterZustand holds both the selection and the choice between delivered and
 * raw text; a change to either leads to zeigen, which fills the widgets again from the state. The
 * version switch writes only to the state, so the text follows through the signal. Buttons and
 * requests signalled by the state end in the same two opening methods, each of which keeps one
 * popover at a time.
 */
#include "verlauf/ansicht/VerlaufDetail.h"

#include "erscheinung/Farbpalette.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/VerlaufAnzeige.h"
#include "verlauf/VerlaufFensterZustand.h"
#include "verlauf/WortKorrektur.h"
#include "verlauf/ansicht/ErneutPolierenPopover.h"
#include "verlauf/ansicht/WortKorrekturPopover.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankSegment.h"
#include "werkbank/WerkbankTaste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

VerlaufDetail::VerlaufDetail(VerlaufFensterZustand& zustand, ErneutPolieren::Politur politur, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
    , m_politur(std::move(politur))
    , m_ohnePolitur(new QLabel(tr("Nur Rohtranskript — dieses Diktat lief ohne Politur."), this))
    , m_text(new QPlainTextEdit(this))
    , m_meta(new QLabel(this))
    , m_korrigieren(new WerkbankTaste(tr("Wort korrigieren …"), this))
    , m_polieren(new WerkbankTaste(tr("Erneut polieren …"), this))
    , m_kopieren(new WerkbankTaste(tr("Kopieren"), this))
{
    setObjectName(QStringLiteral("verlaufDetail"));
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(20, 20, 20, 20);
    stapel->setSpacing(12);

    // One switch per kind of delivered text, at the same place; the entry's kind shows its own.
    using Politur = MacVerlaufEintrag::Politur;
    // Each switch puts the delivered version at index 0 and the raw one at index 1; zeigen and the
    // handler below both rely on that order.
    for (const Politur geliefert : {Politur::ki, Politur::regeln}) {
        auto* fassung = new WerkbankSegment(
            {VerlaufAnzeige::fassungsName(geliefert), VerlaufAnzeige::fassungsName(Politur::roh)}, 0, this);
        fassung->setFixedWidth(104);
        fassung->setAccessibleName(tr("Fassung"));
        // True just for the first switch, as the list is still empty then. It matches m_fassung,
        // which starts as the first one.
        fassung->setVisible(m_fassungen.isEmpty());
        connect(fassung, &WerkbankSegment::auswahlGeaendert, this,
                [this](int auswahl) { m_zustand.setZeigtPoliert(auswahl == 0); });
        stapel->addWidget(fassung, 0, Qt::AlignLeft);
        m_fassungen.append(fassung);
    }
    m_fassung = m_fassungen.first();
    m_ohnePolitur->setFont(WerkbankAussehen::schrift(11));
    WerkbankFarbBindung::binden(m_ohnePolitur, QPalette::WindowText, Farbpalette::tinteMittel());
    stapel->addWidget(m_ohnePolitur);

    // A read-only text view rather than a label: a label breaks lines only between words, so an
    // address or a path longer than the pane was cut off at its right edge.
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setFont(WerkbankAussehen::schrift(12));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setBackgroundVisible(false);
    m_text->setAutoFillBackground(false);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->document()->setDocumentMargin(0);
    WerkbankFarbBindung::binden(m_text, QPalette::Text, Farbpalette::tinte());
    stapel->addWidget(m_text, 1);

    m_meta->setFont(WerkbankAussehen::schrift(10));
    WerkbankFarbBindung::binden(m_meta, QPalette::WindowText, Farbpalette::tinteMittel());
    stapel->addWidget(m_meta);

    auto* aktionen = new QHBoxLayout;
    aktionen->setSpacing(8);
    aktionen->addStretch();
    aktionen->addWidget(m_korrigieren);
    aktionen->addWidget(m_polieren);
    aktionen->addWidget(m_kopieren);
    stapel->addLayout(aktionen);

    connect(m_korrigieren, &WerkbankTaste::clicked, this, &VerlaufDetail::wortKorrekturOeffnen);
    connect(m_polieren, &WerkbankTaste::clicked, this, &VerlaufDetail::erneutPolierenOeffnen);
    connect(m_kopieren, &WerkbankTaste::clicked, this, &VerlaufDetail::kopieren);
    connect(&zustand, &VerlaufFensterZustand::auswahlGeaendert, this, &VerlaufDetail::zeigen);
    connect(&zustand, &VerlaufFensterZustand::zeigtPoliertGeaendert, this, &VerlaufDetail::zeigen);
    connect(&zustand, &VerlaufFensterZustand::erneutPolierenAngefragt, this, &VerlaufDetail::erneutPolierenOeffnen);
    connect(&zustand, &VerlaufFensterZustand::wortKorrekturAngefragt, this, &VerlaufDetail::wortKorrekturOeffnen);
    // Fills the pane if an entry is already selected; otherwise it returns without touching the
    // widgets.
    zeigen();
}

void VerlaufDetail::zeigen()
{
    const std::optional<MacVerlaufEintrag> e = m_zustand.ausgewaehlt();
    // Without a selection the old content stays in place, and m_fassung keeps pointing at the last
    // switch used.
    if (!e)
        return;
    // Empty when the entry has no delivered version. Then both switches are hidden and the note
    // about the missing polish takes their place.
    const std::optional<QString> geliefert = VerlaufAnzeige::fassungsTitel(*e);
    // Finds the switch whose first title equals the entry's version title. Both sides take their
    // wording from VerlaufAnzeige, so a title changed in just one of its functions would break the
    // match and leave the previous switch in use.
    for (WerkbankSegment* fassung : std::as_const(m_fassungen)) {
        if (geliefert && fassung->titel().value(0) == *geliefert)
            m_fassung = fassung;
    }
    for (WerkbankSegment* fassung : std::as_const(m_fassungen))
        fassung->setVisible(geliefert && fassung == m_fassung);
    m_ohnePolitur->setVisible(!geliefert);
    // Mirrors the state into the switch. Should the switch report this as a change, its handler
    // passes back the value the state already holds: true gives index 0, and index 0 gives true.
    m_fassung->setAuswahl(m_zustand.zeigtPoliert() ? 0 : 1);
    const QString text = m_zustand.gezeigterText(*e);
    // Setting the same text again would drop the user's selection and scroll position.
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
    m_meta->setText(VerlaufAnzeige::metaZeile(*e));
}

ErneutPolierenPopover* VerlaufDetail::polierenPopover() const
{
    return m_polierenPopover;
}

WortKorrekturPopover* VerlaufDetail::korrekturPopover() const
{
    return m_korrekturPopover;
}

// Returns null when nothing is selected. A popover that is still open is closed first, and the new
// one works on a copy of the entry taken now, so a later change of selection does not redirect it.
ErneutPolierenPopover* VerlaufDetail::erneutPolierenOeffnen()
{
    const std::optional<MacVerlaufEintrag> e = m_zustand.ausgewaehlt();
    if (!e)
        return nullptr;
    if (m_polierenPopover)
        m_polierenPopover->close();
    // After a success the pane shows the new polished text.
    const QPointer<VerlaufFensterZustand> zustand(&m_zustand);
    auto* logik = new ErneutPolieren(
        *e, m_zustand.store(),
        [zustand] {
            if (zustand)
                zustand->setZeigtPoliert(true);
        },
        m_politur);
    // The popover takes ownership of logik, so it is not kept or deleted here. m_polierenPopover
    // is a QPointer and becomes null once the popover is destroyed.
    m_polierenPopover = new ErneutPolierenPopover(logik, this);
    m_polierenPopover->zeigenAn(m_polieren);
    return m_polierenPopover;
}

WortKorrekturPopover* VerlaufDetail::wortKorrekturOeffnen()
{
    const std::optional<MacVerlaufEintrag> e = m_zustand.ausgewaehlt();
    if (!e)
        return nullptr;
    if (m_korrekturPopover)
        m_korrekturPopover->close();
    // Works on the version now visible: with the switch on raw, the correction starts from the raw
    // text, otherwise from the delivered one.
    auto* logik = new WortKorrektur(m_zustand.gezeigterText(*e), WortKorrektur::spracheFuer(*e));
    m_korrekturPopover = new WortKorrekturPopover(logik, this);
    m_korrekturPopover->zeigenAn(m_korrigieren);
    return m_korrekturPopover;
}

void VerlaufDetail::kopieren()
{
    const std::optional<MacVerlaufEintrag> e = m_zustand.ausgewaehlt();
    if (!e)
        return;
    QClipboard* ablage = QGuiApplication::clipboard();
    ablage->clear();
    // Takes the visible version too, so the switch decides what is copied. The text passes through
    // zumKopieren, as it does for the copy actions in the list's context menu.
    ablage->setText(VerlaufAnzeige::zumKopieren(m_zustand.gezeigterText(*e)));
}

#include "moc_VerlaufDetail.cpp"
