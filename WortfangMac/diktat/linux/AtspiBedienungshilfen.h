#pragma once

#include "diktat/Bedienungshilfen.h"

#include <QObject>

// The accessibility reads on AT-SPI: the right is the session's switch for the accessibility bus
// (org.a11y.Status.IsEnabled), everything else runs on the AT-SPI worker. Main thread.
//
// The checks around a paste (secure input, the target's identity) are answered here, without a
// trip to the worker, when the worker answered the same question last time from its memory alone
// and has heard of no change since.
class AtspiBedienungshilfen final : public QObject, public Bedienungshilfen {
    Q_OBJECT
public:
    explicit AtspiBedienungshilfen(QObject* eltern = nullptr);

    QCoro::Task<bool> vertraut() override;
    QCoro::Task<bool> sichereEingabe(std::optional<qint32> vordergrundPid) override;
    QCoro::Task<MacZielstand<MacAXIdentitaet>> feldErfassen(MacZielApp app, MacZielLesezweck zweck) override;
    QCoro::Task<std::optional<QRectF>> caretRechteck(std::optional<qint32> vordergrundPid) override;
    QCoro::Task<std::optional<QString>> fenstertitel(MacZielApp app, bool kurzesLimit) override;

    // Questions answered on the worker so far; main thread.
    quint64 fahrten() const { return m_fahrten; }

private:
    template <typename Frage, typename T>
    struct Antwort {
        Frage frage;
        quint64 stand = 0;
        T wert;
    };
    std::optional<Antwort<std::optional<qint32>, bool>> m_sicherheit;
    std::optional<Antwort<MacZielApp, MacZielstand<MacAXIdentitaet>>> m_identitaet;
    quint64 m_fahrten = 0;
};
