/*
 * Builds the tab's four sections once and then keeps them in step with ModiTabZustand and its
 * platte. User input goes to those two, their change signals come back to aktualisieren(), and
 * that rewrites every section from the current state, so no widget here is the source of a value.
 * Columns for the built-in modes are fixed after construction, while cards for custom modes are
 * matched to the list by kartenAbgleichen(). Showing and hiding the tab tells the state object
 * through erscheinen() and verschwinden(), kept in pairs by m_sichtbar.
 */
#include "modi/ansicht/ModiTab.h"

#include "diktat/MacDiktatController.h"
#include "erscheinung/Farbpalette.h"
#include "grund/Format.h"
#include "modi/ModiTabZustand.h"
#include "modi/ansicht/ModiAnlegenKnopf.h"
#include "modi/ansicht/ModiKopf.h"
#include "modi/ansicht/ModiNamensfeld.h"
#include "modi/ansicht/ModiSpalte.h"
#include "modi/ansicht/ModiSymbolTaste.h"
#include "modi/ansicht/ModiTextfeld.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int abschnittsAbstand = 18;

// Looks the text up in the translation context "ModiTab", the one tr() uses inside the class, and
// then fills in places such as %1$@.
QString fmt(const char* text, std::initializer_list<FormatWert> werte)
{
    return formatiert(QCoreApplication::translate("ModiTab", text), werte);
}

// A footnote of the kit that takes the height its text needs at its width: setting the kit's size
// policy drops the label's height-for-width, so it is asked for again.
WerkbankFusstext* fusstext(const QString& text, bool scharf, QWidget* eltern)
{
    auto* f = new WerkbankFusstext(text, scharf, eltern);
    QSizePolicy politik = f->sizePolicy();
    politik.setHeightForWidth(true);
    f->setSizePolicy(politik);
    return f;
}

} // namespace

ModiTab::ModiTab(QWidget* parent)
    : ModiTab(ModiMusterplatte::Dienste::system(), &MacDiktatController::shared(), parent)
{}

// The other constructor delegates here with the system services and the shared controller; a
// caller can pass its own instead. The state object is made in the initialiser list because the
// section builders below already read their first readings from it.
ModiTab::ModiTab(ModiMusterplatte::Dienste dienste, MacDiktatController* controller, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new ModiTabZustand(dienste, controller, this))
{
    setObjectName(QStringLiteral("modi"));
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto* rollbereich = new QScrollArea(this);
    rollbereich->setFrameShape(QFrame::NoFrame);
    rollbereich->setWidgetResizable(true);
    rollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own, as it would show no focus: Tab goes to the controls inside.
    rollbereich->setFocusPolicy(Qt::NoFocus);
    rollbereich->setAutoFillBackground(false);
    rollbereich->viewport()->setAutoFillBackground(false);
    aussen->addWidget(rollbereich);

    auto* inhalt = new QWidget(rollbereich);
    auto* stapel = new QVBoxLayout(inhalt);
    stapel->setContentsMargins(16, 14, 16, 14);
    stapel->setSpacing(0);
    // One flat stack: wrapped footnotes get exactly the height their width needs.
    kopfBauen(inhalt, stapel);
    stapel->addSpacing(abschnittsAbstand);
    pruefsatzBauen(inhalt, stapel);
    stapel->addSpacing(abschnittsAbstand);
    ergebnisseBauen(inhalt, stapel);
    stapel->addSpacing(abschnittsAbstand);
    eigeneBauen(inhalt, stapel);
    stapel->addStretch(1);
    // From here the scroll area owns the content, which by now has its complete layout.
    rollbereich->setWidget(inhalt);
    // The settings window paints the ground; the scroll area would make its content opaque.
    inhalt->setAutoFillBackground(false);

    ModiMusterplatte& p = m_zustand->platte();
    // The loop works because these six signals have the same type. None of them is handled more
    // finely: whichever fires, the whole tab is brought up to date.
    for (auto signal :
         {&ModiMusterplatte::pruefsatzGeaendert, &ModiMusterplatte::eigeneGeaendert, &ModiMusterplatte::namenGeaendert,
          &ModiMusterplatte::saetzeGeaendert, &ModiMusterplatte::ergebnisseGeaendert, &ModiMusterplatte::laufGeaendert})
        connect(&p, signal, this, &ModiTab::aktualisieren);
    connect(m_zustand, &ModiTabZustand::wegGeaendert, this, &ModiTab::aktualisieren);
    connect(m_zustand, &ModiTabZustand::letztesDiktatGeaendert, this, &ModiTab::aktualisieren);
    connect(m_zustand, &ModiTabZustand::loeschbereitGeaendert, this, &ModiTab::aktualisieren);
    // The builders leave columns, notices and footers without content; this first pass fills them
    // before the tab is shown.
    aktualisieren();
}

ModiTab::~ModiTab()
{
    // A tab destroyed while visible can't count on its own hideEvent(), as the base destructor no
    // longer reaches this class. The closing call is made up for here, while m_zustand, a child
    // object, still exists.
    if (m_sichtbar)
        m_zustand->verschwinden();
}

void ModiTab::kopfBauen(QWidget* kopf, QVBoxLayout* stapel)
{
    auto* titel = new QLabel(tr("Ein Satz. Vier Werkzeuge."), kopf);
    titel->setFont(WerkbankAussehen::schrift(15, QFont::DemiBold));
    WerkbankFarbBindung::binden(titel, QPalette::WindowText, Farbpalette::tinte());
    auto* unter = new QLabel(tr("Derselbe Prüfsatz, für jedes Werkzeug einmal poliert — daneben stellst du jeden "
                                "Modus mit einem Satz auf dich ein."),
                             kopf);
    unter->setFont(WerkbankAussehen::schrift(11));
    unter->setWordWrap(true);
    WerkbankFarbBindung::binden(unter, QPalette::WindowText, Farbpalette::tinteMittel());
    // The explanation is attached to the title as well, so a screen reader can give it together
    // with the heading.
    titel->setAccessibleDescription(unter->text());
    stapel->addWidget(titel);
    stapel->addSpacing(4);
    stapel->addWidget(unter);
}

void ModiTab::pruefsatzBauen(QWidget* abschnitt, QVBoxLayout* stapel)
{
    m_pruefKopf = new ModiKopf(tr("Prüfsatz"), m_zustand->pruefsatzAblesung(), abschnitt);
    stapel->addWidget(m_pruefKopf);

    auto* platte = new WerkbankPlatte(10, abschnitt);
    m_pruefsatz = new ModiTextfeld(2, 4, platte);
    m_pruefsatz->setFont(WerkbankAussehen::schrift(12));
    m_pruefsatz->setPlaceholderText(ModiMusterplatte::beispielsatz());
    m_pruefsatz->setAccessibleName(tr("Prüfsatz"));
    m_pruefsatz->setTextFarbe(Farbpalette::tinte());
    WerkbankFarbBindung::binden(m_pruefsatz, QPalette::PlaceholderText, Farbpalette::etikett());
    // Typing goes straight to the platte; the field is written again only when aktualisieren()
    // runs.
    connect(m_pruefsatz, &ModiTextfeld::bearbeitet, this,
            [this](const QString& text) { m_zustand->platte().pruefsatzAendern(text); });
    platte->hinzufuegen(m_pruefsatz);
    platte->hinzufuegen(new WerkbankTrenner(platte));

    auto* reihe = new QWidget(platte);
    // The fixed height keeps the plate from changing size when the clear button at the end of the
    // row comes and goes.
    reihe->setFixedHeight(26);
    auto* reiheLayout = new QHBoxLayout(reihe);
    reiheLayout->setContentsMargins(0, 0, 0, 0);
    reiheLayout->setSpacing(8);
    m_probe = new WerkbankTaste(tr("Probe"), reihe);
    m_probe->setToolTip(tr("Rechnet alle vier Spalten neu — je ein Politur-Lauf."));
    connect(m_probe, &QAbstractButton::clicked, m_zustand, &ModiTabZustand::probe);
    m_uebernehmen = new WerkbankTaste(tr("Letztes Diktat übernehmen"), reihe);
    m_uebernehmen->setToolTip(tr("Nimmt das zuletzt diktierte Rohtranskript als Prüfsatz."));
    connect(m_uebernehmen, &QAbstractButton::clicked, m_zustand, &ModiTabZustand::letztesDiktatUebernehmen);
    m_leeren = new ModiSymbolTaste(ModiSymbolTaste::Symbol::kreuz, Farbpalette::tinte(), reihe);
    m_leeren->setToolTip(tr("Prüfsatz leeren — zurück auf die Werkseinstellung."));
    m_leeren->setAccessibleName(tr("Prüfsatz leeren"));
    connect(m_leeren, &QAbstractButton::clicked, m_zustand, &ModiTabZustand::pruefsatzLeeren);
    reiheLayout->addWidget(m_probe, 0, Qt::AlignVCenter);
    reiheLayout->addWidget(m_uebernehmen, 0, Qt::AlignVCenter);
    reiheLayout->addStretch(1);
    reiheLayout->addWidget(m_leeren, 0, Qt::AlignVCenter);
    platte->hinzufuegen(reihe);
    stapel->addWidget(platte);

    stapel->addWidget(fusstext(
        tr("Ein Satz für alle vier Spalten — nur so zeigt die Platte den Unterschied zwischen den Modi und nicht "
           "zwischen zwei Beispielen. Diktiere ihn wie gewohnt irgendwo und hol ihn dir mit „Letztes Diktat "
           "übernehmen“."),
        false, abschnitt));
}

void ModiTab::ergebnisseBauen(QWidget* abschnitt, QVBoxLayout* stapel)
{
    m_ergebnisKopf = new ModiKopf(tr("Ergebnisse"), m_zustand->ergebnisAblesung(), abschnitt);
    stapel->addWidget(m_ergebnisKopf);

    auto* reihe = new QWidget(abschnitt);
    auto* reiheLayout = new QHBoxLayout(reihe);
    reiheLayout->setContentsMargins(0, 0, 0, 0);
    reiheLayout->setSpacing(8);
    // Each handler below captures its mode by value, as the loop variable is gone by the time a
    // signal arrives.
    for (const DictationMode modus : ModiMusterplatte::bankModi()) {
        const QString werksname = DictationMode::lokalisierterName(modus.kennung());
        // The announcement for the sentence field stays empty here: it contains the mode's current
        // display name, so spalteZeigen() sets it on each refresh.
        auto* spalte = new ModiSpalte(fmt("Name für %1$@ — leer heißt Werksname", {werksname}),
                                      tr("Name des Modus — leer heißt Werksname"), QString(), reihe);
        connect(spalte, &ModiSpalte::nameBearbeitet, this, [this, modus](const QString& text) {
            m_zustand->platte().nameTippen(text, modus);
            // A cut value may equal the stored one: the field shows what was kept.
            aktualisieren();
        });
        // Typing and the end of an edit take different calls on the platte, nameTippen() and
        // nameSetzen(); both are followed by a refresh, so the field shows what was stored.
        connect(spalte, &ModiSpalte::nameFertig, this, [this, modus](const QString& text) {
            m_zustand->platte().nameSetzen(text, modus);
            aktualisieren();
        });
        connect(spalte, &ModiSpalte::satzBearbeitet, this, [this, modus](const QString& text) {
            m_zustand->platte().satzSetzen(text, modus);
            aktualisieren();
        });
        // Clearing is the same as setting an empty sentence; the redraw is left to the change
        // signals connected in the constructor.
        connect(spalte, &ModiSpalte::knopfGeklickt, this,
                [this, modus] { m_zustand->platte().satzSetzen(QString(), modus); });
        // The focus decides between placeholder and overlay and also sets text colours, so a mere
        // change of focus needs a refresh.
        connect(spalte, &ModiSpalte::fokusGeaendert, this, &ModiTab::aktualisieren);
        // Equal stretch shares the width evenly, and the top alignment keeps the name fields level
        // when one column grows taller through a notice.
        reiheLayout->addWidget(spalte, 1, Qt::AlignTop);
        m_spalten.insert(modus.kennung(), spalte);
    }
    stapel->addWidget(reihe);

    m_brems = fusstext(QString(), false, abschnitt);
    m_brems->hide();
    stapel->addWidget(m_brems);
    // hinweiseZeigen() later inserts a varying number of notices into this stack, directly before
    // m_ergebnisFuss, so both are kept as members.
    m_hinweisStapel = stapel;
    m_ergebnisFuss = fusstext(QString(), false, abschnitt);
    stapel->addWidget(m_ergebnisFuss);
}

void ModiTab::eigeneBauen(QWidget* abschnitt, QVBoxLayout* stapel)
{
    m_eigeneKopf = new ModiKopf(tr("Eigene Modi"), m_zustand->eigeneAblesung(), abschnitt);
    stapel->addWidget(m_eigeneKopf);

    auto* reihe = new QWidget(abschnitt);
    m_kartenReihe = new QHBoxLayout(reihe);
    m_kartenReihe->setContentsMargins(0, 0, 0, 0);
    m_kartenReihe->setSpacing(8);
    m_anlegen = new ModiAnlegenKnopf(reihe);
    // This replaces the policy from the button's constructor: with its width wish ignored, the
    // button shares the row evenly with the cards.
    m_anlegen->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_anlegen->setToolTip(tr("Legt einen eigenen Modus an — Name und Satz, sonst nichts."));
    m_anlegen->setAccessibleName(tr("Eigenen Modus anlegen"));
    connect(m_anlegen, &QAbstractButton::clicked, this, &ModiTab::anlegen);
    // An empty widget that takes up one share of the row while there are fewer than two cards, so
    // the button or a single card doesn't spread too wide.
    m_fueller = new QWidget(reihe);
    m_fueller->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_kartenReihe->addWidget(m_anlegen, 1, Qt::AlignTop);
    m_kartenReihe->addWidget(m_fueller, 1, Qt::AlignTop);
    stapel->addWidget(reihe);

    m_eigeneFuss = fusstext(QString(), false, abschnitt);
    stapel->addWidget(m_eigeneFuss);
}

ModiSpalte* ModiTab::spalte(DictationMode modus) const
{
    // Gives null for a mode that has no column.
    return m_spalten.value(modus.kennung());
}

ModiSpalte* ModiTab::karte(const QString& id) const
{
    return m_karten.value(id);
}

void ModiTab::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Qt can send show events repeatedly, for instance when a minimised window returns; the flag
    // lets only the first one through until a hide follows.
    if (m_sichtbar)
        return;
    m_sichtbar = true;
    // The state object is told first, so the refresh after it already shows what erscheinen() may
    // have changed.
    m_zustand->erscheinen();
    aktualisieren();
}

void ModiTab::hideEvent(QHideEvent* ereignis)
{
    QWidget::hideEvent(ereignis);
    // A hide without a preceding show would otherwise call verschwinden() without its counterpart.
    if (!m_sichtbar)
        return;
    m_sichtbar = false;
    m_zustand->verschwinden();
}

void ModiTab::anlegen()
{
    const std::optional<QString> id = m_zustand->eigenenAnlegen();
    // No id means that no mode was created, so the row and the focus stay as they are.
    if (!id)
        return;
    // The new card must exist before it can take the focus. If a change signal has already led to
    // the matching, this call finds equal ids and returns at once.
    kartenAbgleichen();
    if (ModiSpalte* k = m_karten.value(*id))
        k->namensfeld()->setFocus(Qt::OtherFocusReason);
}

// Rewrites the whole tab from the state and may run at any time, even in the middle of typing.
// That is bearable because the steps with a cost or a side effect compare first: the headers, the
// name fields, the cards and the notices are left alone when nothing differs.
void ModiTab::aktualisieren()
{
    const ModiMusterplatte& p = m_zustand->platte();
    m_pruefKopf->setAblesung(m_zustand->pruefsatzAblesung());
    m_pruefsatz->setzen(p.pruefsatz());
    // A run in progress locks the button, so a second one can't be started from here.
    m_probe->setEnabled(!p.laeuft());
    m_uebernehmen->setEnabled(m_zustand->uebernehmenMoeglich());
    m_leeren->setVisible(p.pruefsatzGetrimmt());

    m_ergebnisKopf->setAblesung(m_zustand->ergebnisAblesung());
    for (const DictationMode modus : ModiMusterplatte::bankModi())
        spalteZeigen(modus);
    // The text is emptied along with hiding, so no old notice stays in the hidden label.
    m_brems->setText(p.bremshinweis().value_or(QString()));
    m_brems->setVisible(p.bremshinweis().has_value());
    hinweiseZeigen();
    m_ergebnisFuss->setText(m_zustand->ergebnisFusstext());

    // Must come before karteZeigen(): the cards of new modes are created here and would otherwise
    // stay unfilled in this pass.
    kartenAbgleichen();
    m_eigeneKopf->setAblesung(m_zustand->eigeneAblesung());
    for (const EigenerModus& modus : p.eigene())
        karteZeigen(modus);
    m_anlegen->setText(m_zustand->anlegenText());
    m_eigeneFuss->setText(m_zustand->eigeneFussnote());
}

void ModiTab::spalteZeigen(DictationMode modus)
{
    const ModiMusterplatte& p = m_zustand->platte();
    ModiSpalte* spalte = m_spalten.value(modus.kennung());
    const QString id = modus.kennung();
    const QString werksname = DictationMode::lokalisierterName(id);
    const QString anzeigename = modus.anzeigeName();
    const bool nameFokus = spalte->namensfeld()->hasFocus();
    // The overlay is only for an empty name without the focus. A name of nothing but spaces counts
    // as empty as well.
    const bool nameLeer = !nameFokus && p.name(modus).trimmed().isEmpty();
    const QString satz = p.satz(modus);
    const int zeichen = ModiTabZustand::zeichen(satz);

    ModiSpalte::Ansicht a;
    a.name = p.name(modus);
    // Placeholder and overlay exclude each other, or the factory name would be drawn twice in the
    // same place: with the focus the field shows it as its placeholder, without the focus as the
    // overlay.
    a.namensPlatzhalter = nameFokus ? werksname.toUpper() : QString();
    a.wirkt = m_zustand->wirkt(modus);
    if (nameLeer)
        a.namensUeberlagerung = werksname;
    a.ueberlagerungKraeftig = a.wirkt;
    a.namensHinweis = p.namenshinweise().value(id);
    a.beispiel = m_zustand->beispiel(id);
    a.grau = m_zustand->grau(id);
    a.geraeteHinweis = m_zustand->hinweis(modus).value_or(QString());
    a.satz = satz;
    a.zaehler = ModiTabZustand::zaehlerText(zeichen);
    a.zaehlerFarbe = ModiTabZustand::zaehlerFarbe(zeichen);
    a.zaehlerAnsage = ModiTabZustand::zaehlerAnsage(zeichen);
    // The button only clears the sentence, so without one there is nothing for it to do.
    a.knopfSichtbar = !satz.isEmpty();
    a.knopfSymbol = ModiSymbolTaste::Symbol::kreuz;
    a.knopfFarbe = Farbpalette::tinte();
    a.knopfHilfe = tr("Satz leeren");
    a.knopfAnsage = fmt("Satz für %1$@ leeren", {anzeigename});
    // Set on each pass because the display name in it can change with every edit of the name.
    spalte->satzfeld()->setAccessibleName(fmt("Zusatzsatz für %1$@", {anzeigename}));
    spalte->anzeigen(a);
}

void ModiTab::karteZeigen(const EigenerModus& modus)
{
    const ModiMusterplatte& p = m_zustand->platte();
    ModiSpalte* karte = m_karten.value(modus.id);
    // A mode without a card is skipped; kartenAbgleichen() makes one for each entry of the list,
    // so this covers only calls out of step.
    if (!karte)
        return;
    // True for the card whose bin has had its first click; symbol, colour, tooltip and
    // announcement below all switch together with it.
    const bool scharf = m_zustand->loeschbereit() == modus.id;
    const int zeichen = ModiTabZustand::zeichen(modus.satz);

    ModiSpalte::Ansicht a;
    a.name = p.eigenenNamen(modus.id);
    // Cards have no factory name to fall back on, so there is a general placeholder and no
    // overlay, with the focus or without.
    a.namensPlatzhalter = tr("NAME");
    a.wirkt = m_zustand->eigenerSatzWirkt(modus);
    a.namensHinweis = p.namenshinweise().value(modus.id);
    a.beispiel = m_zustand->beispiel(modus.id);
    a.grau = m_zustand->grau(modus.id);
    a.geraeteHinweis = m_zustand->eigenerHinweis(modus).value_or(QString());
    a.satz = modus.satz;
    a.zaehler = ModiTabZustand::zaehlerText(zeichen);
    a.zaehlerFarbe = ModiTabZustand::zaehlerFarbe(zeichen);
    a.zaehlerAnsage = ModiTabZustand::zaehlerAnsage(zeichen);
    // Unlike the clear button of a column, the bin is there even with an empty sentence, since it
    // removes the whole mode.
    a.knopfSichtbar = true;
    a.knopfSymbol = scharf ? ModiSymbolTaste::Symbol::eimerVoll : ModiSymbolTaste::Symbol::eimer;
    a.knopfFarbe = scharf ? Farbpalette::signalText() : Farbpalette::etikett();
    a.knopfHilfe = scharf ? tr("Noch einmal klicken — dann ist der Modus weg.") : tr("Modus löschen (zwei Klicks)");
    a.knopfAnsage = scharf ? tr("Modus wirklich löschen") : tr("Modus löschen");
    karte->anzeigen(a);
}

// Brings the row of cards in line with the list of custom modes, by id and order. With cards for A
// and B and a list of B and C, A is deleted, B keeps its widget, C is created, and the row is laid
// out as B, C and then the button if there is room.
void ModiTab::kartenAbgleichen()
{
    QList<QString> ids;
    for (const EigenerModus& m : m_zustand->platte().eigene())
        ids.append(m.id);
    // The usual case, since each keystroke leads here through aktualisieren(). Only ids and their
    // order count; a changed name or sentence is karteZeigen()'s business.
    if (ids == m_kartenIds)
        return;
    // Cards of modes that are gone go; the others keep their fields (and the focus) and take
    // their place in the order of the list.
    for (auto it = m_karten.begin(); it != m_karten.end();) {
        if (!ids.contains(it.key())) {
            delete it.value();
            // erase() hands back the following entry, so the iterator must not be advanced as
            // well.
            it = m_karten.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& id : ids) {
        ModiSpalte* karte = m_karten.value(id);
        if (!karte) {
            // Button and cards share the row widget as their parent; the button stays its child
            // even while it is out of the layout, so this works with a full row too.
            karte = new ModiSpalte(tr("Name des eigenen Modus"), QString(), tr("Zusatzsatz für den eigenen Modus"),
                                   m_anlegen->parentWidget());
            // The handlers keep the id, not the mode or its position, so they stay right when the
            // list is reordered.
            connect(karte, &ModiSpalte::nameBearbeitet, this, [this, id](const QString& text) {
                m_zustand->platte().eigenenNamenTippen(text, id);
                aktualisieren();
            });
            connect(karte, &ModiSpalte::nameFertig, this, [this, id](const QString& text) {
                m_zustand->platte().eigenenNamenSetzen(text, id);
                aktualisieren();
            });
            connect(karte, &ModiSpalte::satzBearbeitet, this, [this, id](const QString& text) {
                m_zustand->platte().eigenenSatzSetzen(text, id);
                aktualisieren();
            });
            connect(karte, &ModiSpalte::knopfGeklickt, this, [this, id] { m_zustand->loeschenKlicken(id); });
            connect(karte, &ModiSpalte::fokusGeaendert, this, &ModiTab::aktualisieren);
            m_karten.insert(id, karte);
        }
        // Takes the card out of the layout only; the widget stays visible and keeps its focus. For
        // a card just created this does nothing.
        m_kartenReihe->removeWidget(karte);
    }
    m_kartenReihe->removeWidget(m_anlegen);
    m_kartenReihe->removeWidget(m_fueller);
    for (const QString& id : ids) {
        m_kartenReihe->addWidget(m_karten.value(id), 1, Qt::AlignTop);
        // A child created after its parent has been shown stays hidden until it is told to show.
        m_karten.value(id)->show();
    }
    const qsizetype anzahl = ids.size();
    m_anlegen->setVisible(anzahl < EigenerModus::maxSichtbar);
    // Without a card, button and filler take half the row each; with one card and room for more,
    // card, button and filler take a third each; from two cards on the filler is gone.
    m_fueller->setVisible(anzahl < 2);
    // Added after the cards, so the button always follows the last one.
    if (anzahl < EigenerModus::maxSichtbar)
        m_kartenReihe->addWidget(m_anlegen, 1, Qt::AlignTop);
    if (anzahl < 2)
        m_kartenReihe->addWidget(m_fueller, 1, Qt::AlignTop);
    // Noted only once the row is complete, as the comparison at the top takes this list for what
    // is on screen.
    m_kartenIds = ids;
}

void ModiTab::hinweiseZeigen()
{
    const QStringList& texte = m_zustand->platte().hinweise();
    QStringList bisher;
    for (const WerkbankFusstext* f : std::as_const(m_hinweise))
        bisher.append(f->text());
    // Equal texts in equal order leave the labels alone, so a refresh while typing doesn't rebuild
    // them.
    if (bisher == texte)
        return;
    qDeleteAll(m_hinweise);
    m_hinweise.clear();
    // Between the brake notice and the footer of the results section.
    int stelle = m_hinweisStapel->indexOf(m_ergebnisFuss);
    for (const QString& text : texte) {
        auto* f = fusstext(text, true, m_ergebnisFuss->parentWidget());
        // Each insertion pushes the footer down by one, and the index moves with it: with the
        // footer at 7, two notices land at 7 and 8 in their given order and the footer ends at 9.
        m_hinweisStapel->insertWidget(stelle++, f);
        m_hinweise.append(f);
    }
}

#include "moc_ModiTab.cpp"
