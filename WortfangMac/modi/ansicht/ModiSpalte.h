#pragma once

#include "erscheinung/Farbe.h"
#include "modi/ansicht/ModiSymbolTaste.h"

#include <QString>
#include <QWidget>

#include <optional>

class ModiMessfenster;
class ModiNamensfeld;
class ModiTextfeld;
class QLabel;

// One column of the bench (a built-in mode) or one custom-mode card, top to bottom: the name field,
// the name notice, the result window, the on-device hint, the sentence field and the row with the
// character counter and a button (clear for a column, two-click delete for a card). It only shows
// what `anzeigen` hands it and reports edits and clicks; the rules live in ModiTabZustand.
class ModiSpalte : public QWidget {
    Q_OBJECT
public:
    // Everything a column shows at one moment.
    struct Ansicht {
        QString name;
        QString namensPlatzhalter;
        std::optional<QString> namensUeberlagerung;
        bool ueberlagerungKraeftig = false;
        bool wirkt = false;
        QString namensHinweis; // empty: none
        QString beispiel;
        bool grau = true;
        QString geraeteHinweis; // empty: none
        QString satz;
        QString zaehler;
        Farbe zaehlerFarbe;
        QString zaehlerAnsage;
        bool knopfSichtbar = false;
        ModiSymbolTaste::Symbol knopfSymbol = ModiSymbolTaste::Symbol::kreuz;
        Farbe knopfFarbe;
        QString knopfHilfe;
        QString knopfAnsage;
    };

    ModiSpalte(const QString& namensAnsage, const QString& namensHilfe, const QString& satzAnsage,
               QWidget* parent = nullptr);

    void anzeigen(const Ansicht& ansicht);

    ModiNamensfeld* namensfeld() const { return m_name; }
    ModiTextfeld* satzfeld() const { return m_satz; }
    ModiMessfenster* messfenster() const { return m_messfenster; }
    ModiSymbolTaste* knopf() const { return m_knopf; }
    QLabel* namensHinweis() const { return m_namensHinweis; }
    QLabel* geraeteHinweis() const { return m_geraeteHinweis; }
    QLabel* zaehler() const { return m_zaehler; }

Q_SIGNALS:
    void nameBearbeitet(const QString& text);
    // Editing the name ended (Return, the focus leaving).
    void nameFertig(const QString& text);
    void satzBearbeitet(const QString& text);
    void knopfGeklickt();
    // A field gained or lost the focus: the owner redraws.
    void fokusGeaendert();

private:
    ModiNamensfeld* m_name;
    QLabel* m_namensHinweis;
    ModiMessfenster* m_messfenster;
    QLabel* m_geraeteHinweis;
    ModiTextfeld* m_satz;
    QLabel* m_zaehler;
    ModiSymbolTaste* m_knopf;
};
