/*
 * Declares a widget that pairs a PoliturTab state object with raw pointers to the controls that
 * change after construction. The constructor fills the pointers through aufbauen before the first
 * refresh, and the getters hand them out without giving up ownership.
 */
#pragma once

#include "einstellungen/PoliturTab.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class StatuszeileAnsicht;
class WerkbankFusstext;
class WerkbankTaste;
namespace TabBausteine {
class Meldung;
}

// The settings tab "Politur" (PoliturTab holds its state): the route, the ChatGPT login, the own
// key's row and the local language-model server. Main thread.
class PoliturTabAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit PoliturTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    // Gives write access although the method is const; the reference is valid as long as this view
    // lives.
    PoliturTab& zustand() const { return *m_zustand; }

    // For tests.
    QRadioButton* wegKnopf(MacPolitur weg) const { return m_wege.value(int(weg.fall())); }
    WerkbankFusstext* wegFuss() const { return m_wegFuss; }
    QWidget* verbundenZeile() const { return m_verbunden; }
    WerkbankTaste* verbindenKnopf() const { return m_verbinden; }
    WerkbankTaste* erneutKnopf() const { return m_erneut; }
    WerkbankTaste* trennenKnopf() const { return m_trennen; }
    QLineEdit* codeFeld() const { return m_code; }
    WerkbankTaste* codeKnopf() const { return m_codeKnopf; }
    QLabel* loginStatus() const { return m_loginStatus; }
    StatuszeileAnsicht* schluesselZeile() const { return m_schluessel; }
    QLineEdit* adresseFeld() const { return m_adresse; }
    QLineEdit* modellFeld() const { return m_modell; }
    WerkbankTaste* pruefenKnopf() const { return m_pruefen; }
    TabBausteine::Meldung* adressMeldung() const { return m_adressMeldung; }
    TabBausteine::Meldung* pruefMeldung() const { return m_pruefMeldung; }

protected:
    void showEvent(QShowEvent* ereignis) override;

private:
    void aufbauen();
    // Runs at the end of the constructor and on each geaendert signal of the state.
    void aktualisieren();

    // Created with this view as its Qt parent, which deletes it.
    PoliturTab* m_zustand;
    // One button per route, indexed by int(fall()). wegKnopf reads it with value(), which yields
    // nullptr for an index outside the list.
    QList<QRadioButton*> m_wege;
    WerkbankFusstext* m_wegFuss = nullptr;
    QWidget* m_verbunden = nullptr;
    WerkbankTaste* m_trennen = nullptr;
    QWidget* m_nichtVerbunden = nullptr;
    WerkbankTaste* m_verbinden = nullptr;
    WerkbankTaste* m_erneut = nullptr;
    // Lies inside m_nichtVerbunden, so it disappears with that row even while a login address is
    // set.
    QWidget* m_codeBereich = nullptr;
    QLineEdit* m_code = nullptr;
    WerkbankTaste* m_codeKnopf = nullptr;
    QLabel* m_loginStatus = nullptr;
    StatuszeileAnsicht* m_schluessel = nullptr;
    QLineEdit* m_adresse = nullptr;
    QLineEdit* m_modell = nullptr;
    WerkbankTaste* m_pruefen = nullptr;
    TabBausteine::Meldung* m_adressMeldung = nullptr;
    TabBausteine::Meldung* m_pruefMeldung = nullptr;
};
