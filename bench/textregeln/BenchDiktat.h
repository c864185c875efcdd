#pragma once

#include <QString>
#include <QStringList>

// The dictated e-mail the rule benchmarks share, as a recogniser writes it: salutation, hesitation
// sounds, fillers, colloquial forms, numbers, an address, spoken marks, long sentences joined by
// ", und", formal pronouns and a closing with thanks and a name; its sentences repeated to about
// `woerter` words.
inline QString briefDiktat(int woerter)
{
    using namespace Qt::StringLiterals;
    const QStringList saetze{
        u"äh also ich wollte ihnen kurz Bescheid geben, dass das Treffen am Freitag um acht Uhr stattfindet"_s,
        u"können sie bitte die Unterlagen von Frau Meier mitbringen Fragezeichen"_s,
        u"die Adresse ist Hauptstraße zwölf, und wir treffen uns dort im zweiten Stock"_s,
        u"ich hab halt die Präsentation quasi fertig, aber ich brauche noch zwei Tage für die Zahlen"_s,
        u"ähm wir haben dreiundzwanzig Teilnehmer und elf Euro pro Person sind eingeplant"_s,
        u"ich hoffe es geht ihnen gut neue Zeile bitte denken sie an die Rechnung für den letzten Monat"_s,
        u"das Angebot klingt wirklich gut, und wir möchten es gerne bis Ende der Woche annehmen"_s,
        u"z.B. könnten wir die Lieferung auf Mittwoch legen, weil der Kunde sie dringend braucht"_s,
    };
    QString text = u"sehr geehrte frau dr. berg "_s;
    int n = 5;
    for (int i = 0; n < woerter - 10; ++i) {
        const QString& satz = saetze[i % saetze.size()];
        text += satz + u' ';
        n += int(satz.split(u' ', Qt::SkipEmptyParts).size());
    }
    return text + u"vielen dank und mit freundlichen grüßen jan weber"_s;
}
