#pragma once

#include "einstellungen/WhisperKarten.h"

#include <QList>
#include <QWidget>

#include <functional>

class OnboardingStatusZeile;
class QLabel;
class WhisperMac;

// The content and footer of the engine tab's Whisper card: one row per model (title with its
// badge, subtitle, language line, the buttons to download and select, select, or delete, and the
// download bar or the preparation line), the card's status row, the language hint, and the footer.
// Everything follows the Whisper engine's published state; the buttons only start its work.
class WhisperKartenAnsicht : public QWidget {
    Q_OBJECT
public:
    class Reihe;

    // `motor` gives the engine chosen in the tab (the stored one by default).
    explicit WhisperKartenAnsicht(WhisperMac& whisper, std::function<MacMotor()> motor = &MacMotor::aktuell,
                                  QWidget* parent = nullptr);

    void aktualisieren();

    const QList<Reihe*>& reihen() const { return m_reihen; }
    OnboardingStatusZeile* status() const { return m_status; }
    OnboardingStatusZeile* sprachHinweis() const { return m_sprachHinweis; }
    QLabel* fussnote() const { return m_fussnote; }

private:
    WhisperMac& m_whisper;
    std::function<MacMotor()> m_motor;
    QList<Reihe*> m_reihen;
    OnboardingStatusZeile* m_status;
    OnboardingStatusZeile* m_sprachHinweis;
    QLabel* m_fussnote;
};

// One model's row.
class WhisperKartenAnsicht::Reihe : public QWidget {
    Q_OBJECT
public:
    Reihe(const WhisperModellKarte& karte, WhisperMac& whisper, QWidget* parent);
    void zeigen(const WhisperKarten::Zeile& zeile);

    const WhisperKarten::Zeile& zeile() const { return m_zeile; }
    QWidget* ladenKnopf() const { return m_laden; }
    QWidget* auswaehlenKnopf() const { return m_auswaehlen; }
    QWidget* loeschenKnopf() const { return m_loeschen; }
    // The download bar with its text.
    QWidget* balken() const { return m_balkenZeile; }
    QLabel* fortschrittText() const { return m_fortschrittText; }
    QWidget* vorbereitung() const { return m_vorbereitung; }
    QLabel* abzeichen() const { return m_abzeichen; }

private:
    WhisperKarten::Zeile m_zeile;
    QLabel* m_abzeichen;
    QWidget* m_laden;
    QWidget* m_auswaehlen;
    QWidget* m_loeschen;
    QWidget* m_balkenZeile;
    QWidget* m_balken;
    QLabel* m_fortschrittText;
    QWidget* m_vorbereitung;
};
