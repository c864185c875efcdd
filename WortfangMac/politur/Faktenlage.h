#pragma once

#include "textregeln/Zahlenleser.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace TonStufe2 {

// What one text holds of the facts a rewrite must keep, read once: its words, its numbers as the
// number reader reads them, its runs of digits, its months and its sentences. The fact checks
// compare two of these, so an answer of any length is read by each of them once, never once per
// fact of the other text. A plain value; any thread may build and read one.
struct Faktenlage {
    explicit Faktenlage(const QString& text);

    QString text;
    QString klein;                   // lower-cased
    QStringList woerter;             // lower-cased, in order (`TonStufe2::woerter`)
    QSet<QString> wortMenge;         // the same as a set
    QList<Zahlenleser::Zahl> zahlen; // in text order
    // Every run of digits with what may stand between them in one number ("0171 234567",
    // "2–3", "0171/23 45 67"): its digits, and where each group as written ends in them. A number
    // said digit by digit may be grouped any way, but begins and ends with a group.
    struct Ziffernkette {
        QString ziffern;
        QList<qsizetype> grenzen;
    };
    QList<Ziffernkette> ketten;
    // The whole numbers written in groups of three ("1 250", "2.300.000", the 15000 of
    // "15.000,00"), their digits: "12,00" is none.
    QSet<QString> tausender;
    QSet<int> monateGenannt; // by name ("März", "Jänner")
    QSet<int> monate;        // by name, cut short ("Sept.") or as a date's month ("12.3.")
    // The words of each sentence, lower-cased: a negation reaches no further.
    QList<QStringList> saetze;
};

} // namespace TonStufe2
