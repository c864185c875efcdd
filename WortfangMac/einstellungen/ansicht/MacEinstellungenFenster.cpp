#include "einstellungen/ansicht/MacEinstellungenFenster.h"

#include "einstellungen/ansicht/DiktatTabAnsicht.h"
#include "einstellungen/ansicht/FenstermenueLeiste.h"
#include "einstellungen/ansicht/ModellkartenTabAnsicht.h"
#include "einstellungen/ansicht/ModiTabFabrik.h"
#include "einstellungen/ansicht/PoliturTabAnsicht.h"
#include "einstellungen/ansicht/QtDialoge.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "einstellungen/ansicht/UeberTabAnsicht.h"
#include "einstellungen/ansicht/WortschatzTabAnsicht.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFenster.h"

#include <QApplication>
#include <QIcon>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The palette of the window from the kit's colours: ground, ink, surfaces, accent; disabled text in
// the faint ink, example text in fields fainter still. Every control of every tab inherits it.
void farbenBinden(QWidget* w)
{
    using R = QPalette::ColorRole;
    WerkbankFarbBindung::binden(w, R::Window, Farbpalette::grund());
    WerkbankFarbBindung::binden(w, R::WindowText, Farbpalette::tinte(), Farbpalette::etikett());
    WerkbankFarbBindung::binden(w, R::Base, Farbpalette::tastenFlaeche());
    WerkbankFarbBindung::binden(w, R::AlternateBase, Farbpalette::flaeche());
    WerkbankFarbBindung::binden(w, R::Text, Farbpalette::tinte(), Farbpalette::etikett());
    WerkbankFarbBindung::binden(w, R::Button, Farbpalette::tastenFlaeche());
    WerkbankFarbBindung::binden(w, R::ButtonText, Farbpalette::tinte(), Farbpalette::etikett());
    WerkbankFarbBindung::binden(w, R::Highlight, Farbpalette::akzent());
    WerkbankFarbBindung::binden(w, R::HighlightedText, Farbpalette::blasenText());
    WerkbankFarbBindung::binden(w, R::PlaceholderText, TabBausteine::platzhalter());
    WerkbankFarbBindung::binden(w, R::Light, Farbpalette::tastenFlaeche());
    WerkbankFarbBindung::binden(w, R::Midlight, Farbpalette::flaeche());
    WerkbankFarbBindung::binden(w, R::Mid, Farbpalette::kante());
    WerkbankFarbBindung::binden(w, R::Dark, Farbpalette::kante());
    WerkbankFarbBindung::binden(w, R::Shadow, Farbpalette::schatten());
    WerkbankFarbBindung::binden(w, R::ToolTipBase, Farbpalette::flaeche());
    WerkbankFarbBindung::binden(w, R::ToolTipText, Farbpalette::tinte());
    WerkbankFarbBindung::binden(w, R::Link, Farbpalette::akzentText());
}

} // namespace

MacEinstellungenFenster::MacEinstellungenFenster(QWidget* parent)
    : MacEinstellungenFenster(EinstellungsUmgebung::system(), parent)
{}

MacEinstellungenFenster::MacEinstellungenFenster(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    if (!umgebung.dialoge)
        umgebung.dialoge = &QtDialoge::shared();
    setObjectName(QStringLiteral("MacEinstellungenFenster"));
    // The tabs scroll; a user who wants more of them at once can make the window larger.
    setMinimumSize(breite, hoehe);
    resize(breite, hoehe);
    setAutoFillBackground(true);
    farbenBinden(this);

    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 6, 0, 0);
    stapel->addWidget(m_tabs);
    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(false);

    const auto symbol = [](const char* name) { return QIcon::fromTheme(QLatin1String(name)); };
    m_tabs->addTab(new DiktatTabAnsicht(umgebung), symbol("audio-input-microphone"), tr("Diktat"));
    m_tabs->addTab(new ModellkartenTabAnsicht(umgebung), symbol("audio-x-generic"), tr("Erkennung"));
    m_tabs->addTab(new PoliturTabAnsicht(umgebung), symbol("tools-check-spelling"), tr("Politur"));
    m_tabs->addTab(modiTabErzeugen(nullptr), symbol("preferences-other"), tr("Modi"));
    m_tabs->addTab(new WortschatzTabAnsicht(umgebung), symbol("accessories-dictionary"), tr("Wortschatz"));
    m_tabs->addTab(new UeberTabAnsicht(umgebung), symbol("help-about"), tr("Über"));
    // Without a tray host this window stands in for the tray menu, with its entries along the
    // bottom on every tab ("Einstellungen …" is this window itself; "Einrichtung …" is the only way
    // back to the set-up window there).
    using Eintrag = Fenstermenue::Eintrag;
    m_menue = new FenstermenueLeiste(
        umgebung.fenstermenue, {Eintrag::verlauf, Eintrag::letztesEinfuegen, Eintrag::einrichtung, Eintrag::beenden},
        this);
    m_menue->setContentsMargins(12, 8, 12, 10);
    stapel->addWidget(m_menue);
    // The keyboard starts on the tabs, never in a field: a shortcut recorder with the focus would let
    // the global shortcuts go.
    m_tabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

MacEinstellungenFenster* MacEinstellungenFenster::einbetten(QWidget* fenster)
{
    return einbetten(fenster, EinstellungsUmgebung::system());
}

MacEinstellungenFenster* MacEinstellungenFenster::einbetten(QWidget* fenster, EinstellungsUmgebung umgebung)
{
    auto* inhalt = new MacEinstellungenFenster(std::move(umgebung), fenster);
    auto* stapel = new QVBoxLayout(fenster);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->addWidget(inhalt);
    fenster->resize(breite, hoehe);
    WerkbankFenster::schliesstastenEinrichten(fenster);
    return inhalt;
}

bool MacEinstellungenFenster::focusNextPrevChild(bool weiter)
{
    if (!QWidget::focusNextPrevChild(weiter))
        return false;
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus || !isAncestorOf(fokus))
        return true;
    for (QWidget* w = fokus->parentWidget(); w; w = w->parentWidget()) {
        auto* flaeche = qobject_cast<QScrollArea*>(w);
        if (!flaeche || !flaeche->widget() || !flaeche->widget()->isAncestorOf(fokus))
            continue;
        QWidget* abschnitt = fokus;
        while (abschnitt->parentWidget() != flaeche->widget())
            abschnitt = abschnitt->parentWidget();
        flaeche->ensureWidgetVisible(abschnitt, 0, 0);
        // A section taller than the page: at least the control itself.
        flaeche->ensureWidgetVisible(fokus);
        break;
    }
    return true;
}

void MacEinstellungenFenster::nachVorn(QWidget* fenster)
{
    WerkbankFenster::nachVorn(fenster);
}

void MacEinstellungenFenster::zentriertZeigen(QWidget* fenster)
{
    WerkbankFenster::zentriertZeigen(fenster);
}

#include "moc_MacEinstellungenFenster.cpp"
