#pragma once

#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QString>

// The test of a pasted API key for the settings window: the provider from the key's form, then
// whether the service accepts it (a cheap authenticated listing) and whether it may generate text
// with quota left (one token). ElevenLabs keys are tested by reading the account's subscription.
// Never fails: every outcome, network failures included, is a German text with a verdict.
namespace SchluesselTest {

enum class Ausgang {
    gueltig,        // usable (also when its balance cannot be read)
    eingeschraenkt, // valid, but quota, balance or rate limit exhausted
    abgelehnt,      // empty, of no known form, or refused by the service
    fehler,         // no connection or an unexpected answer
};

struct Ergebnis {
    QString text;
    Ausgang ausgang = Ausgang::fehler;
    friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
};

QCoro::Task<Ergebnis> pruefen(QString schluessel, Abbruch abbruch);
QCoro::Task<Ergebnis> elevenLabsPruefen(QString schluessel, Abbruch abbruch);
QCoro::Task<Ergebnis> stufeZwei(QString schluessel, bool openAI, Abbruch abbruch);
QString kontingentText(const QByteArray& koerper, bool openAI);

} // namespace SchluesselTest
