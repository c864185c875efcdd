/*
 * Builds the common parts of a settings tab. `seite` comes first and hands out the column that
 * both forms of `abschnitt` append to; `seiteAbschliessen` comes last. The structs carry plain
 * pointers to widgets owned by the Qt parent tree, so copying them is cheap and they must not be
 * used once the tab is gone. Labels get their colour through a binding to a palette entry, not a
 * fixed value.
 */
#include "einstellungen/ansicht/TabBausteine.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankQuittung.h"
#include "werkbank/WerkbankZonenkopf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace TabBausteine {

Seite seite(QWidget* tab)
{
    auto* aussen = new QVBoxLayout(tab);
    aussen->setContentsMargins(0, 0, 0, 0);
    Seite s;
    s.flaeche = new QScrollArea(tab);
    // Lets the content take the viewport's width, so wrapping texts break there; with the
    // horizontal bar switched off, anything wider could not be reached.
    s.flaeche->setWidgetResizable(true);
    s.flaeche->setFrameShape(QFrame::NoFrame);
    s.flaeche->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    s.flaeche->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own, as it would show no focus: Tab goes to the controls, and the window
    // scrolls each one's section into view.
    s.flaeche->setFocusPolicy(Qt::NoFocus);
    // The window's ground shows through.
    s.flaeche->setAutoFillBackground(false);
    s.flaeche->viewport()->setAutoFillBackground(false);
    s.inhalt = new QWidget;
    s.inhalt->setAutoFillBackground(false);
    s.spalte = new QVBoxLayout(s.inhalt);
    s.spalte->setContentsMargins(seitenRand, seitenRandOben, seitenRand, seitenRandOben);
    s.spalte->setSpacing(abschnittsAbstand);
    // The scroll area takes ownership of the content here. The layout has to be set before this
    // call, or the content would not be shown; sections may still be added to it later.
    s.flaeche->setWidget(s.inhalt);
    aussen->addWidget(s.flaeche);
    return s;
}

void seiteAbschliessen(const Seite& seite)
{
    // The stretch takes the surplus height. A section added after it would sit below the gap.
    seite.spalte->addStretch(1);
}

namespace {

// The common part of both `abschnitt` forms. It leaves `kopf` in the result null, as it knows the
// header as a bare widget; the form with a title fills it in.
Abschnitt abschnittUm(const Seite& seite, QWidget* kopf, const QString& fusstext)
{
    Abschnitt a;
    a.widget = new QWidget(seite.inhalt);
    auto* stapel = new QVBoxLayout(a.widget);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);
    kopf->setParent(a.widget);
    stapel->addWidget(kopf);
    a.platte = new WerkbankPlatte(10, a.widget);
    stapel->addWidget(a.platte);
    // A null string means no footnote, and `fuss` stays null. An empty string that is not null
    // still creates the label, for a text that `fussSetzen` supplies later.
    if (!fusstext.isNull()) {
        a.fuss = new WerkbankFusstext(fusstext, false, a.widget);
        stapel->addWidget(a.fuss);
    }
    seite.spalte->addWidget(a.widget);
    return a;
}

} // namespace

Abschnitt abschnitt(const Seite& seite, const QString& titel, const QString& fusstext)
{
    auto* kopf = new WerkbankZonenkopf(titel);
    Abschnitt a = abschnittUm(seite, kopf, fusstext);
    a.kopf = kopf;
    return a;
}

Abschnitt abschnitt(const Seite& seite, QWidget* kopf, const QString& fusstext)
{
    // `kopf` of the result stays null here; the caller already holds its own header.
    return abschnittUm(seite, kopf, fusstext);
}

void fussSetzen(WerkbankFusstext* fuss, const QString& text, bool scharf)
{
    // `fuss` is used unchecked, so the section must have been created with a footnote text that is
    // not null.
    fuss->setText(text);
    WerkbankFarbBindung::binden(fuss, QPalette::WindowText,
                                scharf ? Farbpalette::signalText() : Farbpalette::tinteMittel());
}

QWidget* zeile(const QString& titel, QWidget* bedienung, QWidget* eltern)
{
    auto* z = new QWidget(eltern);
    auto* reihe = new QHBoxLayout(z);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(9);
    QLabel* etikett = text(titel, Farbpalette::tinte(), 0, z);
    // `text` switches wrapping on; a row's label stays on one line.
    etikett->setWordWrap(false);
    etikett->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    reihe->addWidget(etikett, 0, Qt::AlignVCenter);
    reihe->addStretch(1);
    bedienung->setParent(z);
    reihe->addWidget(bedienung, 0, Qt::AlignVCenter);
    // The buddy ties the label to the control. It also makes a single "&" in the title a keyboard
    // shortcut marker, so a literal one has to be written "&&".
    etikett->setBuddy(bedienung);
    z->setMinimumHeight(zeilenHoehe);
    return z;
}

void platzhalterSetzen(QLineEdit* feld, const QString& text)
{
    feld->setPlaceholderText(text);
    // As the field lays out its text: inside the frame, its text margins and 2 on either side.
    QStyleOptionFrame option;
    option.initFrom(feld);
    option.lineWidth = feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, feld);
    const QMargins raender = feld->textMargins();
    // A text 120 wide without text margins needs 120 + 4 = 124; the style then adds its frame
    // around that.
    const QSize inhalt(feld->fontMetrics().horizontalAdvance(text) + 2 * 2 + raender.left() + raender.right(),
                       feld->fontMetrics().height());
    const int noetig = feld->style()->sizeFromContents(QStyle::CT_LineEdit, &option, inhalt, feld).width();
    // Raises the minimum and does not lower it: after a shorter placeholder the field keeps its
    // width.
    if (noetig > feld->minimumWidth())
        feld->setMinimumWidth(noetig);
}

const Farbe& platzhalter()
{
    // The primary ink, faded: about 150/152/150 on the light field, 120/123/122 on the dark one.
    static const Farbe farbe = Farbpalette::dynamisch(QColor(35, 40, 43, 115), QColor(232, 229, 220, 102));
    // Alpha 115 of 255 is about 45 %, 102 is 40 %. Being static, the colour outlives the call, so
    // the reference stays valid.
    return farbe;
}

QLabel* text(const QString& inhalt, const Farbe& farbe, int groesse, QWidget* eltern)
{
    auto* l = new QLabel(inhalt, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    // At 0 no font is set, and the label inherits its parent's.
    if (groesse > 0)
        l->setFont(WerkbankAussehen::schrift(groesse));
    WerkbankFarbBindung::binden(l, QPalette::WindowText, farbe);
    return l;
}

// Builds a quiet label and a boxed warning label, one of which shows at a time. The free function
// is called with its namespace because the member `text` hides it inside this class.
Meldung::Meldung(QWidget* eltern)
    : QWidget(eltern)
    , m_leise(TabBausteine::text(QString(), Farbpalette::tinteMittel(), 11))
    , m_warnText(TabBausteine::text(QString(), Farbpalette::signalText(), 11))
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);
    for (QLabel* l : {m_leise, m_warnText})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_warnText->setContentsMargins(9, 5, 0, 5);
    m_warnKasten = new WerkbankQuittung(m_warnText, Farbpalette::signal());
    stapel->addWidget(m_leise);
    stapel->addWidget(m_warnKasten);
    // Matches the initial `m_warnung` of false.
    m_warnKasten->hide();
}

void Meldung::setzen(const QString& inhalt, bool warnung)
{
    m_warnung = warnung;
    // Both labels get the text, whichever is shown, so `text` can read the quiet one in either
    // case.
    m_leise->setText(inhalt);
    m_warnText->setText(inhalt);
    m_leise->setVisible(!warnung);
    m_warnKasten->setVisible(warnung);
}

QString Meldung::text() const
{
    return m_leise->text();
}

} // namespace TabBausteine

#include "moc_TabBausteine.cpp"
