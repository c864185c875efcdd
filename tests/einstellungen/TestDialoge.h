#pragma once

#include "einstellungen/Dialoge.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

// Answers the dialogs as the test says: a folder, a place to save, a file, or a cancel (none). With
// `zurueckhalten` the answer waits until `freigeben`.
class TestDialoge final : public QObject, public Dialoge {
    Q_OBJECT
public:
    std::optional<QString> ordner;
    std::optional<QString> speicherort;
    std::optional<QString> datei;
    bool zurueckhalten = false;
    QStringList fragen; // "ordner <start>" / "speichern <vorschlag>" / "datei <start>"

    QCoro::Task<std::optional<QString>> ordnerWaehlen(QString start, QString, QString) override
    {
        fragen.append(QStringLiteral("ordner ") + start);
        if (zurueckhalten)
            co_await qCoro(this, &TestDialoge::freigegeben);
        co_return ordner;
    }
    QCoro::Task<std::optional<QString>> speichernUnter(QString vorschlag, QString) override
    {
        fragen.append(QStringLiteral("speichern ") + vorschlag);
        if (zurueckhalten)
            co_await qCoro(this, &TestDialoge::freigegeben);
        co_return speicherort;
    }
    QCoro::Task<std::optional<QString>> dateiWaehlen(QString start, QString, QString) override
    {
        fragen.append(QStringLiteral("datei ") + start);
        if (zurueckhalten)
            co_await qCoro(this, &TestDialoge::freigegeben);
        co_return datei;
    }
    void freigeben() { Q_EMIT freigegeben(); }

Q_SIGNALS:
    void freigegeben();
};
