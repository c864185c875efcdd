#pragma once

#include "einstellungen/DiktatTab.h"

#include <QList>
#include <QWidget>

class KurzbefehlRekorder;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class StatuszeileAnsicht;
class WerkbankFusstext;
class WerkbankKippschalter;
class WerkbankTaste;
class WerkbankZonenkopf;
namespace TabBausteine {
class Meldung;
}

// The settings tab "Diktat" (DiktatTab holds its state): status rows with the missing rights, the
// shortcut recorders with the conflict hint, mode, insertion, automatic send, transcript files,
// sounds and the start at login. Redrawn from its state at every change. Main thread.
class DiktatTabAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit DiktatTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    DiktatTab& zustand() const { return *m_zustand; }

    // The controls, for tests.
    QList<StatuszeileAnsicht*> statusZeilen() const { return m_statusZeilen; }
    WerkbankZonenkopf* statusKopf() const { return m_statusKopf; }
    WerkbankFusstext* rechteFuss() const { return m_rechteFuss; }
    QLabel* konfliktText() const { return m_konflikt; }
    // The recorders of "diktat", "bearbeiten" and "modusWeiter", and the message under each.
    KurzbefehlRekorder* rekorder(const QString& name) const;
    TabBausteine::Meldung* kuerzelMeldung(const QString& name) const;
    QComboBox* modusWahl() const { return m_modus; }
    WerkbankKippschalter* schalter(const QString& text) const;
    QSlider* lautstaerke() const { return m_lautstaerke; }
    WerkbankFusstext* startFuss() const { return m_startFuss; }
    TabBausteine::Meldung* mitschriftStand() const { return m_mitschriftStand; }
    QLabel* ordnerPfad() const { return m_ordnerPfad; }
    WerkbankTaste* ordnerAendern() const { return m_ordnerAendern; }
    WerkbankTaste* ordnerOeffnen() const { return m_ordnerOeffnen; }

protected:
    void showEvent(QShowEvent* ereignis) override;

private:
    void aufbauen();
    void aktualisieren();

    DiktatTab* m_zustand;
    WerkbankZonenkopf* m_statusKopf = nullptr;
    QList<StatuszeileAnsicht*> m_statusZeilen;
    WerkbankFusstext* m_rechteFuss = nullptr;
    QWidget* m_konfliktKasten = nullptr;
    QWidget* m_konfliktTrenner = nullptr;
    QLabel* m_konflikt = nullptr;
    QList<KurzbefehlRekorder*> m_rekorder;
    QList<TabBausteine::Meldung*> m_kuerzelMeldungen;
    QComboBox* m_modus = nullptr;
    WerkbankKippschalter* m_automatik = nullptr;
    WerkbankKippschalter* m_browser = nullptr;
    WerkbankKippschalter* m_nurAblage = nullptr;
    WerkbankKippschalter* m_behalten = nullptr;
    WerkbankKippschalter* m_autoSend = nullptr;
    WerkbankKippschalter* m_mitschrift = nullptr;
    QLabel* m_cloudHinweis = nullptr;
    QWidget* m_ordnerZeile = nullptr;
    QLabel* m_ordnerPfad = nullptr;
    WerkbankTaste* m_ordnerAendern = nullptr;
    WerkbankTaste* m_ordnerOeffnen = nullptr;
    WerkbankKippschalter* m_herkunft = nullptr;
    QWidget* m_standTrenner = nullptr;
    TabBausteine::Meldung* m_mitschriftStand = nullptr;
    WerkbankKippschalter* m_toene = nullptr;
    QSlider* m_lautstaerke = nullptr;
    QWidget* m_lautstaerkeZeile = nullptr;
    WerkbankKippschalter* m_autostart = nullptr;
    WerkbankFusstext* m_startFuss = nullptr;
};
