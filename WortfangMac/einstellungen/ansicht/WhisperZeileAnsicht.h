#pragma once

#include "einstellungen/ModellkartenTab.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class WerkbankTaste;

// One model of the Whisper card: title with its badge ("Aktiv", "Gewählt", "Geladen"), subtitle and
// language line, the buttons its state allows, and below either the download bar with its
// percentage or the preparation line. Drawn from a ModellkartenTab::WhisperZeile; the buttons report
// through the signals. Main thread.
class WhisperZeileAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit WhisperZeileAnsicht(QWidget* parent = nullptr);

    void setzen(const ModellkartenTab::WhisperZeile& zeile);
    const ModellkartenTab::WhisperZeile& zeile() const { return m_zeile; }

    // For tests.
    QLabel* abzeichen() const { return m_abzeichen; }
    WerkbankTaste* ladenKnopf() const { return m_laden; }
    WerkbankTaste* auswaehlenKnopf() const { return m_auswaehlen; }
    WerkbankTaste* loeschenKnopf() const { return m_loeschen; }
    QProgressBar* balken() const { return m_balken; }
    QLabel* fortschrittText() const { return m_fortschritt; }
    QWidget* vorbereitung() const { return m_vorbereitung; }

Q_SIGNALS:
    void waehlen(const QString& variante);
    void loeschen(const QString& variante);

private:
    ModellkartenTab::WhisperZeile m_zeile;
    QLabel* m_titel;
    QLabel* m_abzeichen;
    QLabel* m_untertitel;
    QLabel* m_sprache;
    WerkbankTaste* m_laden;
    WerkbankTaste* m_auswaehlen;
    WerkbankTaste* m_loeschen;
    QWidget* m_balkenZeile;
    QProgressBar* m_balken;
    QLabel* m_fortschritt;
    QWidget* m_vorbereitung;
};
