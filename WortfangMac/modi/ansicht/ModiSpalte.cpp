/*
 * Stacks the parts of one column and passes their signals on as its own. Data goes one way:
 * anzeigen() writes a complete Ansicht into the child widgets, and edits go out as signals without
 * changing anything else here. Some colours depend on which field has the focus when anzeigen()
 * runs, so the owner has to call it again after fokusGeaendert.
 */
#include "modi/ansicht/ModiSpalte.h"

#include "erscheinung/Farbpalette.h"
#include "modi/ansicht/ModiMessfenster.h"
#include "modi/ansicht/ModiNamensfeld.h"
#include "modi/ansicht/ModiTextfeld.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* kleinerText(QWidget* eltern)
{
    auto* l = new QLabel(eltern);
    l->setFont(WerkbankAussehen::schrift(10));
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    // Ignored lets the column be narrower than the unwrapped text; height-for-width then gives the
    // wrapped lines the height they need.
    QSizePolicy politik(QSizePolicy::Ignored, QSizePolicy::Preferred);
    politik.setHeightForWidth(true);
    l->setSizePolicy(politik);
    WerkbankFarbBindung::binden(l, QPalette::WindowText, Farbpalette::etikett());
    // Starts hidden, as there is no text yet; textZeigen() decides from then on.
    l->hide();
    return l;
}

void textZeigen(QLabel* etikett, const QString& text)
{
    etikett->setText(text);
    // A hidden label takes neither height nor the 7 points of spacing in the stack, so an empty
    // notice leaves no gap.
    etikett->setVisible(!text.isEmpty());
}

} // namespace

ModiSpalte::ModiSpalte(const QString& namensAnsage, const QString& namensHilfe, const QString& satzAnsage,
                       QWidget* parent)
    : QWidget(parent)
    , m_name(new ModiNamensfeld(this))
    , m_namensHinweis(kleinerText(this))
    , m_messfenster(new ModiMessfenster(this))
    , m_geraeteHinweis(kleinerText(this))
    , m_satz(new ModiTextfeld(1, 3, this))
    , m_zaehler(new QLabel(this))
    , m_knopf(new ModiSymbolTaste(ModiSymbolTaste::Symbol::kreuz, Farbpalette::etikett(), this))
{
    // The column's own width wish is ignored, so equal stretch factors in the owner's row give
    // equal columns whatever their content.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(7);

    m_name->setAccessibleName(namensAnsage);
    m_name->setToolTip(namensHilfe);
    WerkbankFarbBindung::binden(m_name, QPalette::PlaceholderText, Farbpalette::etikett());
    stapel->addWidget(m_name);
    stapel->addWidget(m_namensHinweis);
    stapel->addWidget(m_messfenster);
    stapel->addWidget(m_geraeteHinweis);

    m_satz->setFont(WerkbankAussehen::schrift(11));
    m_satz->setPlaceholderText(tr("Zusatzsatz"));
    m_satz->setAccessibleName(satzAnsage);
    WerkbankFarbBindung::binden(m_satz, QPalette::PlaceholderText, Farbpalette::etikett());
    stapel->addWidget(m_satz);

    auto* reihe = new QWidget(this);
    // The fixed height keeps the row in place when the button is hidden, as it is for a column
    // without a sentence.
    reihe->setFixedHeight(22);
    auto* reiheLayout = new QHBoxLayout(reihe);
    reiheLayout->setContentsMargins(0, 0, 0, 0);
    reiheLayout->setSpacing(6);
    QFont zaehlerSchrift = WerkbankAussehen::festbreite(10);
    m_zaehler->setFont(zaehlerSchrift);
    reiheLayout->addWidget(m_zaehler, 0, Qt::AlignVCenter);
    reiheLayout->addStretch(1);
    reiheLayout->addWidget(m_knopf, 0, Qt::AlignVCenter);
    stapel->addWidget(reihe);

    connect(m_name, &ModiNamensfeld::bearbeitet, this, &ModiSpalte::nameBearbeitet);
    connect(m_name, &ModiNamensfeld::fertig, this, &ModiSpalte::nameFertig);
    connect(m_satz, &ModiTextfeld::bearbeitet, this, &ModiSpalte::satzBearbeitet);
    connect(m_knopf, &QAbstractButton::clicked, this, &ModiSpalte::knopfGeklickt);
    connect(m_name, &ModiNamensfeld::fokusGeaendert, this, &ModiSpalte::fokusGeaendert);
    connect(m_satz, &ModiTextfeld::fokusGeaendert, this, &ModiSpalte::fokusGeaendert);
}

void ModiSpalte::anzeigen(const Ansicht& a)
{
    // The value goes back into the field being typed in; ModiNamensfeld::setzen() leaves an equal
    // text alone and otherwise looks after the cursor.
    m_name->setzen(a.name);
    m_name->setPlaceholderText(a.namensPlatzhalter);
    m_name->setWirkt(a.wirkt);
    // The ink colour applies if the sentence takes effect or the name is being edited; otherwise
    // the name steps back to the label colour. The binding is renewed on each call because either
    // condition may have changed.
    WerkbankFarbBindung::binden(m_name, QPalette::Text,
                                a.wirkt || m_name->hasFocus() ? Farbpalette::tinte() : Farbpalette::etikett());
    m_name->setUeberlagerung(a.namensUeberlagerung, a.ueberlagerungKraeftig);
    textZeigen(m_namensHinweis, a.namensHinweis);
    m_messfenster->setzen(a.beispiel, a.grau);
    textZeigen(m_geraeteHinweis, a.geraeteHinweis);
    m_satz->setzen(a.satz);
    // For the sentence only the focus decides the colour, not whether it takes effect.
    m_satz->setTextFarbe(m_satz->hasFocus() ? Farbpalette::tinte() : Farbpalette::etikett());
    m_zaehler->setText(a.zaehler);
    m_zaehler->setAccessibleName(a.zaehlerAnsage);
    WerkbankFarbBindung::binden(m_zaehler, QPalette::WindowText, a.zaehlerFarbe);
    m_knopf->setVisible(a.knopfSichtbar);
    m_knopf->setSymbol(a.knopfSymbol, a.knopfFarbe);
    m_knopf->setToolTip(a.knopfHilfe);
    m_knopf->setAccessibleName(a.knopfAnsage);
}

#include "moc_ModiSpalte.cpp"
