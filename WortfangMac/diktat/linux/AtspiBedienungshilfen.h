#pragma once

#include "diktat/Bedienungshilfen.h"

#include <QObject>

// The accessibility reads on AT-SPI: the right is the session's switch for the accessibility bus
// (org.a11y.Status.IsEnabled), everything else runs on the AT-SPI worker. Main thread.
class AtspiBedienungshilfen final : public QObject, public Bedienungshilfen {
    Q_OBJECT
public:
    explicit AtspiBedienungshilfen(QObject* eltern = nullptr);

    QCoro::Task<bool> vertraut() override;
    QCoro::Task<bool> sichereEingabe(std::optional<qint32> vordergrundPid) override;
    QCoro::Task<MacZielstand<MacAXIdentitaet>> feldErfassen(MacZielApp app, MacZielLesezweck zweck) override;
    QCoro::Task<std::optional<QRectF>> caretRechteck(std::optional<qint32> vordergrundPid) override;
    QCoro::Task<std::optional<QString>> fenstertitel(MacZielApp app, bool kurzesLimit) override;
};
