#pragma once

#include "audio/WhisperFehler.h"
#include "grund/Abbruch.h"

#include <QObject>
#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

class WhisperMotor;

// One load of a Whisper model (download if needed, check, initialisation), as WhisperMac hands it
// out: callers keep or drop it and learn the outcome through WhisperMac's published state;
// `fertig` fires once on the main thread with the result. Cancelling it through `abbrechen`
// stops its download or its wait; a model already initialising finishes and is dropped.
class WhisperLadung : public QObject {
    Q_OBJECT
public:
    using Ergebnis = tl::expected<std::shared_ptr<WhisperMotor>, WhisperFehler>;

    WhisperLadung(QString variante, int generation)
        : m_variante(std::move(variante))
        , m_generation(generation)
    {}

    const QString& variante() const { return m_variante; }
    int generation() const { return m_generation; }
    bool laeuft() const { return !m_ergebnis.has_value(); }
    const std::optional<Ergebnis>& ergebnis() const { return m_ergebnis; }

    void abbrechen() { m_abbruch.abbrechen(); }
    const Abbruch& abbruch() const { return m_abbruch; }

    void beenden(Ergebnis e)
    {
        if (m_ergebnis)
            return;
        m_ergebnis = std::move(e);
        Q_EMIT fertig();
    }

Q_SIGNALS:
    void fertig();

private:
    QString m_variante;
    int m_generation;
    Abbruch m_abbruch;
    std::optional<Ergebnis> m_ergebnis;
};
