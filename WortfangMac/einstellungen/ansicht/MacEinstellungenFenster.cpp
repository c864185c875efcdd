#include "einstellungen/ansicht/MacEinstellungenFenster.h"

#include "app/Farbpalette.h"
#include "einstellungen/ansicht/DiktatTabAnsicht.h"
#include "einstellungen/ansicht/ModellkartenTabAnsicht.h"
#include "einstellungen/ansicht/ModiTabFabrik.h"
#include "einstellungen/ansicht/PoliturTabAnsicht.h"
#include "einstellungen/ansicht/QtDialoge.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "einstellungen/ansicht/UeberTabAnsicht.h"
#include "einstellungen/ansicht/WortschatzTabAnsicht.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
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
    setFixedSize(breite, hoehe);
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
}

MacEinstellungenFenster* MacEinstellungenFenster::einbetten(QWidget* fenster)
{
    auto* inhalt = new MacEinstellungenFenster(fenster);
    auto* stapel = new QVBoxLayout(fenster);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->addWidget(inhalt);
    // Titled, closable and miniaturisable, never resizable.
    stapel->setSizeConstraint(QLayout::SetFixedSize);
    return inhalt;
}

void MacEinstellungenFenster::nachVorn(QWidget* fenster)
{
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

void MacEinstellungenFenster::zentriertZeigen(QWidget* fenster)
{
    fenster->adjustSize();
    fenster->show();
    // Centred once it is shown, when the frame around it is known.
    if (QScreen* schirm = QGuiApplication::primaryScreen()) {
        QRect rahmen = fenster->frameGeometry();
        rahmen.moveCenter(schirm->availableGeometry().center());
        fenster->move(rahmen.topLeft());
    }
    nachVorn(fenster);
}
