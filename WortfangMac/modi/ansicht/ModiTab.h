#pragma once

#include "modi/ModiMusterplatte.h"

#include <QHash>
#include <QList>
#include <QWidget>

class MacDiktatController;
class ModiAnlegenKnopf;
class ModiKopf;
class ModiSpalte;
class ModiSymbolTaste;
class ModiTabZustand;
class ModiTextfeld;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class WerkbankFusstext;
class WerkbankTaste;

// The settings tab "Modi": one test sentence polished by each of the four bench modes side by side,
// each with its own name and extra sentence, then the user's custom modes. A view over the tab's
// state (ModiTabZustand) and its test bench; every edit is stored as it is typed. Showing the tab
// checks the polish route and reads the last dictation; hiding it cancels a running probe and saves
// the custom modes. The settings window hosts it; main thread.
class ModiTab : public QWidget {
    Q_OBJECT
public:
    explicit ModiTab(QWidget* parent = nullptr);
    // With the polish routes, clock and controller given (tests; a null controller is not followed).
    ModiTab(ModiMusterplatte::Dienste dienste, MacDiktatController* controller, QWidget* parent = nullptr);
    ~ModiTab() override;

    ModiTabZustand& zustand() const { return *m_zustand; }

    // For tests and accessibility tools: the pieces by role.
    ModiSpalte* spalte(DictationMode modus) const;
    ModiSpalte* karte(const QString& id) const;
    ModiTextfeld* pruefsatzFeld() const { return m_pruefsatz; }
    WerkbankTaste* probeKnopf() const { return m_probe; }
    WerkbankTaste* uebernehmenKnopf() const { return m_uebernehmen; }
    ModiSymbolTaste* leerenKnopf() const { return m_leeren; }
    ModiAnlegenKnopf* anlegenKnopf() const { return m_anlegen; }
    ModiKopf* pruefsatzKopf() const { return m_pruefKopf; }
    ModiKopf* ergebnisKopf() const { return m_ergebnisKopf; }
    ModiKopf* eigeneKopf() const { return m_eigeneKopf; }
    WerkbankFusstext* bremsFusstext() const { return m_brems; }
    QList<WerkbankFusstext*> hinweisFusstexte() const { return m_hinweise; }
    WerkbankFusstext* ergebnisFusstext() const { return m_ergebnisFuss; }
    WerkbankFusstext* eigeneFusstext() const { return m_eigeneFuss; }

protected:
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    void kopfBauen(QWidget* inhalt, QVBoxLayout* stapel);
    void pruefsatzBauen(QWidget* inhalt, QVBoxLayout* stapel);
    void ergebnisseBauen(QWidget* inhalt, QVBoxLayout* stapel);
    void eigeneBauen(QWidget* inhalt, QVBoxLayout* stapel);
    void aktualisieren();
    void spalteZeigen(DictationMode modus);
    void karteZeigen(const EigenerModus& modus);
    void kartenAbgleichen();
    void hinweiseZeigen();
    void anlegen();

    ModiTabZustand* m_zustand;
    bool m_sichtbar = false;

    ModiKopf* m_pruefKopf = nullptr;
    ModiTextfeld* m_pruefsatz = nullptr;
    WerkbankTaste* m_probe = nullptr;
    WerkbankTaste* m_uebernehmen = nullptr;
    ModiSymbolTaste* m_leeren = nullptr;

    ModiKopf* m_ergebnisKopf = nullptr;
    QHash<QString, ModiSpalte*> m_spalten;
    WerkbankFusstext* m_brems = nullptr;
    QVBoxLayout* m_hinweisStapel = nullptr; // the results section's stack
    QList<WerkbankFusstext*> m_hinweise;
    WerkbankFusstext* m_ergebnisFuss = nullptr;

    ModiKopf* m_eigeneKopf = nullptr;
    QHBoxLayout* m_kartenReihe = nullptr;
    QList<QString> m_kartenIds;
    QHash<QString, ModiSpalte*> m_karten;
    ModiAnlegenKnopf* m_anlegen = nullptr;
    QWidget* m_fueller = nullptr;
    WerkbankFusstext* m_eigeneFuss = nullptr;
};
