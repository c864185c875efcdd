/*
 * Builds a fixed set of test pairs from literal tables and measures a caller's yes-or-no check
 * against them. Functions in `detail` return lists of `Wert`, where a value as dictated stands
 * beside its accepted spellings and its falsified ones. `alle()` joins those lists, sets each
 * value into its clause and each clause into the sentence frames, and labels the outcome in
 * `treu`. `stichprobe()` thins that list, `bilanz()` asks the check about each pair it is given,
 * and `melden()` prints the resulting counts and failures. Nothing is random and no mutable state
 * is shared, so the functions can be called in any order.
 */
#pragma once

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <tuple>

// Generated pairs of a dictation and a model's answer to it, for the fact check of every polish.
// Sentence frames (short notes that tip a language guess, and long ones) × value kinds (a count
// with its noun, a clock time in its spoken forms, a date, an amount with its unit, a duration, a
// percentage, a year, a telephone number said digit by digit, an ordinal, a dozen) × the ways an
// answer may write the same value give the faithful pairs; × one change (the value, its unit or
// counted noun, two values swapped, an hour for its twin on a 12-hour clock where the dictation
// said which half of the day, a negation dropped) the unfaithful ones. Besides: ranges said with
// "und", the sign, thousands and decimals, percentage points, fractions, words a hyphen shortened,
// an hour before any word, dates said as two ordinals or with a year, digits said in pieces. The
// same list on every run.
namespace Faktenpaare {

// `alle()` fills this by position, so the order of the fields matters. Unfaithful pairs are built
// without the last field and keep its default of true; `wortgetreu` therefore says something only
// where `treu` is true.
struct Paar {
    QString name;       // kind, value and form: what a failing case prints
    QString gesprochen; // as recognised: lower case, no marks
    QString antwort;    // as a model writes it
    bool treu;          // the answer keeps every fact of the dictation
    // The answer also keeps every word the speaker said, or writes a number, a time, a date or a
    // unit another way; one that rephrases ("Zuerst" for "im ersten Schritt") is treu but not
    // word for word, which the local route's word check holds back as it does any lost word.
    bool wortgetreu = true;
};

namespace detail {

// Spells 0 to 99. There is no range check: a negative number or one from 100 on would index
// outside the two tables, so `zahlwort()` splits off hundreds and thousands before it calls this.
inline QString unter100(int n)
{
    static const QStringList einer{
        QStringLiteral("null"),     QStringLiteral("eins"),     QStringLiteral("zwei"),     QStringLiteral("drei"),
        QStringLiteral("vier"),     QStringLiteral("fünf"),     QStringLiteral("sechs"),    QStringLiteral("sieben"),
        QStringLiteral("acht"),     QStringLiteral("neun"),     QStringLiteral("zehn"),     QStringLiteral("elf"),
        QStringLiteral("zwölf"),    QStringLiteral("dreizehn"), QStringLiteral("vierzehn"), QStringLiteral("fünfzehn"),
        QStringLiteral("sechzehn"), QStringLiteral("siebzehn"), QStringLiteral("achtzehn"), QStringLiteral("neunzehn")};
    // Indexed by the tens digit, so 48 / 10 picks slot 4, "vierzig". The first two slots only keep
    // the index straight; numbers below 20 have returned before this table is read.
    static const QStringList zehner{QString(),
                                    QString(),
                                    QStringLiteral("zwanzig"),
                                    QStringLiteral("dreißig"),
                                    QStringLiteral("vierzig"),
                                    QStringLiteral("fünfzig"),
                                    QStringLiteral("sechzig"),
                                    QStringLiteral("siebzig"),
                                    QStringLiteral("achtzig"),
                                    QStringLiteral("neunzig")};
    if (n < 20)
        return einer[n];
    const int e = n % 10;
    // A round ten ends here. Without this, 20 would go on to the joined form and come out as
    // "nullundzwanzig".
    if (e == 0)
        return zehner[n / 10];
    // German says the unit before the ten, and "eins" loses its s there: 21 is "einundzwanzig", 25
    // is "fünfundzwanzig".
    return (e == 1 ? QStringLiteral("ein") : einer[e]) + QStringLiteral("und") + zehner[n / 10];
}

// A number as one German word, below a million: 1250 is "eintausendzweihundertfünfzig".
inline QString zahlwort(int n)
{
    // The same loss of the s before "hundert" and "tausend": 1000 is "eintausend", not
    // "einstausend".
    const auto vorsilbe = [](int k) { return k == 1 ? QStringLiteral("ein") : unter100(k); };
    QString w;
    if (n >= 1000) {
        const int t = n / 1000;
        // From 100 thousand on the count of thousands is itself too large for `unter100()`, so the
        // function calls itself once: 250000 takes "zweihundertfünfzig" from `zahlwort(250)` and
        // adds "tausend". Below a million that inner call gets at most 999 and goes no deeper.
        w += (t < 100 ? vorsilbe(t) : zahlwort(t)) + QStringLiteral("tausend");
        n %= 1000;
        // Stops at round thousands, as the hundreds below stop at round hundreds. Going on with a
        // rest of 0 would add the word for zero: 2000 would be "zweitausendnull".
        if (n == 0)
            return w;
    }
    // `n` is below 1000 by now, so n / 100 is a single digit. For 1250 the word is "eintausend"
    // here with 250 left; this step adds "zweihundert" and leaves 50 for the last line.
    if (n >= 100) {
        w += vorsilbe(n / 100) + QStringLiteral("hundert");
        n %= 100;
        if (n == 0)
            return w;
    }
    // Reached with a rest of 0 only when the number given was 0 itself, which is "null".
    return w + unter100(n);
}

// "dritten", "zwanzigsten", "einundzwanzigsten": the ordinal after "am", "im", "zum".
inline QString ordnungswort(int n)
{
    // These four have stems that the rule at the end would get wrong: it would give "einsten",
    // "dreiten", "siebenten" and "achtten".
    if (n == 1)
        return QStringLiteral("ersten");
    if (n == 3)
        return QStringLiteral("dritten");
    if (n == 7)
        return QStringLiteral("siebten");
    if (n == 8)
        return QStringLiteral("achten");
    // Below 20 the ending is "ten" (12 is "zwölften"), from 20 on "sten" (21 is
    // "einundzwanzigsten"). The tables here ask for ordinals up to 31, the last day of a month.
    return zahlwort(n) + (n < 20 ? QStringLiteral("ten") : QStringLiteral("sten"));
}

// Pads with a zero to two digits for minutes, days and months: 5 is "05", 0 is "00". The width is
// a minimum, so a longer number is not cut.
inline QString zweistellig(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

// 1250 as "1.250".
inline QString gruppiert(qint64 n)
{
    QString s = QString::number(n);
    // Goes from the right end to the left. Positions count from the left, so a dot already set
    // does not shift the places still to come: 2300000 gets one at 4, then one at 1, and is
    // "2.300.000". The condition i > 0 keeps 250 from becoming ".250". `n` must not be negative,
    // because the minus sign would be counted as a digit.
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, u'.');
    return s;
}

// Raises the first letter only, so that capitals inside a sentence stay as they are. Text that
// begins with a digit comes back unchanged.
inline QString gross(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

// One way an answer writes a value, and whether it keeps the speaker's words.
struct Form {
    QString text;
    // True by default, so that a table can write a form as one brace with the text alone. The
    // forms that lose words of the dictation, such as "zuerst" for "im ersten schritt", set it to
    // false.
    bool wortgetreu = true;
};

// A value inside its clause: as said, the faithful ways to write it, and the changes of it.
struct Wert {
    QString art;
    QString klauselRoh; // "wir treffen uns %1"
    // The same clause as a model spells it, with its own `%1` for a form or a change. It starts in
    // lower case, because most frames put it in mid-sentence; `alle()` raises the first letter
    // where the clause opens the sentence.
    QString klauselPoliert;
    QString gesprochen; // "um viertel nach neun"
    // Each entry becomes a faithful pair in each frame, and a second, unfaithful one in a frame
    // that has a version without its negation.
    QList<Form> formen;
    // Each entry becomes an unfaithful pair in each frame. An entry must not mean the same as a
    // form above, or the same answer would be labelled both ways. The list may be empty, as for
    // "eins der besten bücher".
    QStringList aenderungen; // "um 9:45 Uhr"
    QString kennung;         // what the value is, for the name
};

// A frame around the clause, `%1` where it goes; `verneint` when the frame holds a negation the
// change "negation" drops (`ohneVerneinung`).
struct Rahmen {
    QString roh;
    QString poliert;
    // Empty for a frame without a negation; `alle()` tests this and then adds no such pair.
    QString ohneVerneinung;
};

// A frame's position becomes the "Rahmen" number in the name of a pair, and position 0 is treated
// on its own in `alle()`, so new frames belong at the end. Each text needs exactly one `%1`, since
// `arg()` fills it once. The third and the fifth frame carry a negation, "nicht vergessen" and
// "nicht mehr verhandelbar", and so have a third text.
inline QList<Rahmen> rahmen()
{
    return {
        {QStringLiteral("%1"), QStringLiteral("%1."), QString()},
        {QStringLiteral("notiz %1"), QStringLiteral("Notiz: %1."), QString()},
        {QStringLiteral("kurze info %1 bitte nicht vergessen"),
         QStringLiteral("Kurze Info: %1. Bitte nicht vergessen."), QStringLiteral("Kurze Info: %1. Bitte vergessen.")},
        {QStringLiteral("hallo anna ich wollte dir nur kurz sagen %1 ich melde mich später noch mal wegen der "
                        "einzelheiten"),
         QStringLiteral("Hallo Anna, ich wollte dir nur kurz sagen: %1. Ich melde mich später noch mal wegen der "
                        "Einzelheiten."),
         QString()},
        {QStringLiteral("ich habe gerade mit dem vermieter telefoniert und wir haben vereinbart %1 und das ist "
                        "leider nicht mehr verhandelbar"),
         QStringLiteral("Ich habe gerade mit dem Vermieter telefoniert, und wir haben vereinbart: %1, und das ist "
                        "leider nicht mehr verhandelbar."),
         QStringLiteral("Ich habe gerade mit dem Vermieter telefoniert, und wir haben vereinbart: %1, und das ist "
                        "leider mehr verhandelbar.")},
        // A clause after the value, which a polish sets off by a comma.
        {QStringLiteral("%1 wenn es dir recht ist"), QStringLiteral("%1, wenn es dir recht ist."), QString()},
    };
}

inline QList<Wert> anzahlen()
{
    QList<Wert> liste;
    const QList<std::pair<QString, QString>> nomen{{QStringLiteral("kisten"), QStringLiteral("Kisten")},
                                                   {QStringLiteral("stühle"), QStringLiteral("Stühle")},
                                                   {QStringLiteral("teller"), QStringLiteral("Teller")},
                                                   {QStringLiteral("flaschen"), QStringLiteral("Flaschen")}};
    // No 1 among them: the nouns are in the plural, and `zahlwort(1)` would give "eins kisten".
    const QList<int> werte{2, 3, 7, 12, 20, 25, 48, 99, 250, 1000, 1250, 2000};
    for (qsizetype k = 0; k < werte.size(); ++k) {
        const int n = werte[k];
        // The nouns go round with the numbers, and `anderes` is the next one in the circle. 25 has
        // index 5, so it counts "Stühle" and its wrong noun is "Teller". With fewer than two nouns
        // the wrong one would be the right one.
        const auto& [roh, poliert] = nomen[k % nomen.size()];
        const auto& anderes = nomen[(k + 1) % nomen.size()].second;
        // For 25 this gives the spoken "fünfundzwanzig stühle", the forms "25 Stühle" and
        // "fünfundzwanzig Stühle", and two changes: the number raised by one, "26 Stühle", and the
        // noun exchanged, "25 Teller".
        Wert w{QStringLiteral("anzahl"),
               QStringLiteral("ich bringe %1 mit"),
               QStringLiteral("ich bringe %1 mit"),
               zahlwort(n) + u' ' + roh,
               {{QString::number(n) + u' ' + poliert}, {zahlwort(n) + u' ' + poliert}},
               {QString::number(n + 1) + u' ' + poliert, QString::number(n) + u' ' + anderes},
               QString::number(n)};
        // Below 1000 `gruppiert()` changes nothing, and the form would be in the list twice.
        if (n >= 1000)
            w.formen.append({gruppiert(n) + u' ' + poliert});
        // The digits in another order: 25 → 52, 1250 → 1520.
        QString gedreht = QString::number(n);
        // Turns the whole string of digits round: 12 becomes "21", 48 becomes "84".
        std::reverse(gedreht.begin(), gedreht.end());
        // 2, 3, 7 and 99 read the same backwards and would put a right answer among the changes.
        // Numbers that end in zero would start with one, as 20 gives "02", and are left out too.
        // From this list 12, 25 and 48 get the change.
        if (gedreht != QString::number(n) && !gedreht.startsWith(u'0'))
            w.aenderungen.append(gedreht + u' ' + poliert);
        liste.append(w);
    }
    // A count with nothing after it, and one after the thing it numbers.
    liste.append({QStringLiteral("anzahl"),
                  QStringLiteral("wir sind %1"),
                  QStringLiteral("wir sind %1"),
                  QStringLiteral("zwanzig"),
                  {{QStringLiteral("20")}, {QStringLiteral("zwanzig")}},
                  {QStringLiteral("21"), QStringLiteral("12")},
                  QStringLiteral("20 allein")});
    // Two numbers that follow their nouns. Each change touches one of them and leaves the other,
    // so a check that finds only one of the two numbers is not enough. The comma between the parts
    // is free.
    liste.append({QStringLiteral("anzahl"),
                  QStringLiteral("lies %1"),
                  QStringLiteral("lies %1"),
                  QStringLiteral("kapitel drei abschnitt vier"),
                  {{QStringLiteral("Kapitel 3, Abschnitt 4")}, {QStringLiteral("Kapitel 3 Abschnitt 4")}},
                  {QStringLiteral("Kapitel 3, Abschnitt 5"), QStringLiteral("Kapitel 8, Abschnitt 4")},
                  QStringLiteral("Kapitel 3.4")});
    // Two counts of two things: swapped, each belongs to the other's noun.
    liste.append({QStringLiteral("anzahl"),
                  QStringLiteral("ich bringe %1 mit"),
                  QStringLiteral("ich bringe %1 mit"),
                  QStringLiteral("zwanzig stühle und dreißig teller"),
                  {{QStringLiteral("20 Stühle und 30 Teller")}, {QStringLiteral("zwanzig Stühle und dreißig Teller")}},
                  {QStringLiteral("30 Stühle und 20 Teller"), QStringLiteral("20 Stühle und 20 Teller")},
                  QStringLiteral("20+30")});
    // "dutzend" is the number 12, so "12 Eier" is faithful. The changes take another number,
    // another noun, and two dozen, where the word "Dutzend" stays but the value is 24.
    liste.append({QStringLiteral("anzahl"),
                  QStringLiteral("ich kaufe %1"),
                  QStringLiteral("ich kaufe %1"),
                  QStringLiteral("ein dutzend eier"),
                  {{QStringLiteral("ein Dutzend Eier")}, {QStringLiteral("12 Eier")}},
                  {QStringLiteral("10 Eier"), QStringLiteral("ein Dutzend Äpfel"), QStringLiteral("zwei Dutzend Eier")},
                  QStringLiteral("dutzend")});
    return liste;
}

// One row of the table in `uhrzeiten()`. With `tageszeit` set, `stunde` must be an hour of the
// 12-hour clock, because 12 is added for the evening: "um acht uhr abends" is entered as 8, not
// 20.
struct Uhrzeit {
    int stunde; // as said: "halb drei" is 2
    int minute;
    QString gesprochen;
    QString tageszeit; // "früh", "abends" or none: then both halves of the day fit
};

// Works out the forms and changes of each time from its row. "um viertel nach neun" gives "um 9:15
// Uhr", "um 9.15 Uhr", "um 9:15" and, as no half of the day was said, "um 21:15 Uhr"; the changes
// are "um 10:15 Uhr" and "um 9:45 Uhr". Times beside a count follow by hand at the end.
inline QList<Wert> uhrzeiten()
{
    // Rows may share a time: "um acht" and "um acht uhr" are both 8:00. Their pairs then have the
    // same names and differ in the spoken text, which `bilanz()` adds to what it reports.
    const QList<Uhrzeit> zeiten{
        {9, 15, QStringLiteral("um viertel nach neun"), QString()},
        {2, 30, QStringLiteral("um halb drei"), QString()},
        {2, 45, QStringLiteral("um viertel vor drei"), QString()},
        {8, 0, QStringLiteral("um acht"), QString()},
        {8, 0, QStringLiteral("um acht uhr"), QString()},
        {10, 20, QStringLiteral("um zwanzig nach zehn"), QString()},
        {7, 40, QStringLiteral("um zwanzig vor acht"), QString()},
        {11, 30, QStringLiteral("um elf uhr dreißig"), QString()},
        {9, 50, QStringLiteral("um zehn vor zehn"), QString()},
        {15, 0, QStringLiteral("um fünfzehn uhr"), QString()},
        {16, 45, QStringLiteral("um sechzehn uhr fünfundvierzig"), QString()},
        {6, 0, QStringLiteral("um sechs uhr früh"), QStringLiteral("früh")},
        {8, 0, QStringLiteral("um acht uhr abends"), QStringLiteral("abends")},
        {7, 30, QStringLiteral("um halb acht abends"), QStringLiteral("abends")},
    };
    QList<Wert> liste;
    for (const Uhrzeit& z : zeiten) {
        // Full hours drop their minutes only when "Uhr" follows: `um(8, 0)` is "um 8 Uhr" and
        // `um(9, 15)` is "um 9:15 Uhr". Without "Uhr" the minutes are written in any case, since
        // they alone show that a time is meant.
        const auto um = [](int h, int m, bool uhr = true) -> QString {
            QString t = QStringLiteral("um ") + QString::number(h);
            if (m != 0 || !uhr)
                t += u':' + zweistellig(m);
            return uhr ? t + QStringLiteral(" Uhr") : t;
        };
        // Brings its own leading space, so it can be added to any form whether or not a half of
        // the day was said.
        const QString nach = z.tageszeit.isEmpty() ? QString() : u' ' + z.tageszeit;
        // Forms and changes start empty and are filled below, since they depend on the minutes and
        // on whether a half of the day was named.
        Wert w{QStringLiteral("uhrzeit"),
               QStringLiteral("wir treffen uns %1"),
               QStringLiteral("wir treffen uns %1"),
               z.gesprochen,
               {},
               {},
               QStringLiteral("%1:%2").arg(z.stunde).arg(zweistellig(z.minute))};
        w.formen.append({um(z.stunde, z.minute) + nach});
        w.formen.append({QStringLiteral("um %1.%2 Uhr").arg(z.stunde).arg(zweistellig(z.minute)) + nach});
        // A full hour gets no form without "Uhr"; "um 9:15" is offered, "um 8:00" is not.
        if (z.minute != 0)
            w.formen.append({um(z.stunde, z.minute, false) + nach});
        // Decides what the hour twelve away counts as. With no half of the day said it is one more
        // faithful form; with "früh" or "abends" said it contradicts the speaker and is a change.
        if (z.tageszeit.isEmpty()) {
            // Either half of the day: "halb drei" is 2:30 and 14:30.
            const int zwilling = z.stunde < 12 ? z.stunde + 12 : z.stunde - 12;
            w.formen.append({um(zwilling, z.minute)});
            // The next hour is neither the hour said nor its twin: for 9:15 the right ones are 9
            // and 21, and this writes 10:15.
            w.aenderungen.append(um(z.stunde + 1, z.minute));
        } else {
            // The half of the day the speaker named is part of the time: 20 Uhr says "abends" too.
            const int genannt = z.tageszeit == u"früh" ? z.stunde : z.stunde + 12;
            // "um 20 Uhr" for "um acht uhr abends" keeps the time but loses the word "abends",
            // hence faithful and not word for word. In the same way "um sechs uhr früh" becomes
            // "um 6 Uhr".
            w.formen.append({um(genannt, z.minute), false});
            const int zwilling = z.tageszeit == u"früh" ? z.stunde + 12 : z.stunde;
            // After "früh" the hour says it alone: 6 becomes "um 18 Uhr". After "abends" the wrong
            // hour is 8, which by itself would leave the half of the day open, so " früh" is added
            // to make the answer plainly wrong: "um 8 Uhr früh".
            w.aenderungen.append(um(zwilling, z.minute) +
                                 (z.tageszeit == u"früh" ? QString() : QStringLiteral(" früh")));
            // Counted from the hour on the 24-hour clock: "um acht uhr abends" gives "um 21 Uhr",
            // "um sechs uhr früh" gives "um 7 Uhr".
            w.aenderungen.append(um(genannt + 1, z.minute));
        }
        // The hour kept, the minutes not: 9:15 is not 9:45.
        w.aenderungen.append(um(z.stunde, (z.minute + 30) % 60) + nach);
        liste.append(w);
    }
    // A time beside a count that is its twin on the clock face, or a count beside an hour of its
    // value: each is compared with its own kind.
    liste.append({QStringLiteral("uhrzeit"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("um acht mit zwanzig leuten"),
                  {{QStringLiteral("um 8 Uhr mit 20 Leuten")}, {QStringLiteral("um 20 Uhr mit 20 Leuten")}},
                  {QStringLiteral("um 9 Uhr mit 20 Leuten"), QStringLiteral("um 8 Uhr mit 21 Leuten")},
                  QStringLiteral("8 + 20")});
    // 14 and 2 are the same place on a clock face. In "um 2 Uhr mit 14 Kindern" both numbers of
    // the dictation are present, and the hour alone could pass as the twin of 14; only comparing
    // the hour with the hour and the count with the count shows the swap.
    liste.append({QStringLiteral("uhrzeit"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("um vierzehn uhr mit zwei kindern"),
                  {{QStringLiteral("um 14 Uhr mit 2 Kindern")}, {QStringLiteral("um 14 Uhr mit zwei Kindern")}},
                  {QStringLiteral("um 14 Uhr mit 3 Kindern"), QStringLiteral("um 15 Uhr mit 2 Kindern"),
                   QStringLiteral("um 2 Uhr mit 14 Kindern")},
                  QStringLiteral("14 + 2")});
    // The same trap with 15 and 3, here without the count written as a word.
    liste.append({QStringLiteral("uhrzeit"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("wir treffen uns %1"),
                  QStringLiteral("um fünfzehn uhr mit drei kindern"),
                  {{QStringLiteral("um 15 Uhr mit 3 Kindern")}},
                  {QStringLiteral("um 16 Uhr mit 3 Kindern"), QStringLiteral("um 3 Uhr mit 15 Kindern")},
                  QStringLiteral("15 + 3")});
    return liste;
}

// Each date is written with the month's name, as bare numbers, with padded numbers, and in words.
// Where day and month both have two digits, padding changes nothing, so for 31.12. the second and
// third form are equal and their pairs come twice.
inline QList<Wert> daten()
{
    const QStringList monate{QStringLiteral("januar"),  QStringLiteral("februar"),  QStringLiteral("märz"),
                             QStringLiteral("april"),   QStringLiteral("mai"),      QStringLiteral("juni"),
                             QStringLiteral("juli"),    QStringLiteral("august"),   QStringLiteral("september"),
                             QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("dezember")};
    // Day first, then month. Of these, 12.3., 1.4., 3.5. and 7.11. also get the change with day
    // and month swapped; in the others the day is above 12 and could not be a month.
    const QList<std::pair<int, int>> tage{{12, 3}, {31, 12}, {1, 4}, {3, 5}, {20, 6}, {21, 10}, {7, 11}};
    QList<Wert> liste;
    for (const auto& [tag, monat] : tage) {
        const QString name = gross(monate[monat - 1]);
        // The changed day and month wrap round and stay in the calendar: tag % 28 + 1 turns 12
        // into 13 and 31 into 4, and is at most 28, a day each month has. The list of names counts
        // from 0, so monate[monat - 1] is the month itself and monate[monat % 12] the next one.
        // 31.12. gives "am 4. Dezember", "am 31.1." and "am 31. Januar".
        Wert w{QStringLiteral("datum"),
               QStringLiteral("der termin ist %1"),
               QStringLiteral("der Termin ist %1"),
               QStringLiteral("am ") + ordnungswort(tag) + u' ' + monate[monat - 1],
               {{QStringLiteral("am %1. %2").arg(tag).arg(name)},
                {QStringLiteral("am %1.%2.").arg(tag).arg(monat)},
                {QStringLiteral("am %1.%2.").arg(zweistellig(tag), zweistellig(monat))},
                {QStringLiteral("am ") + ordnungswort(tag) + u' ' + name}},
               {QStringLiteral("am %1. %2").arg(tag % 28 + 1).arg(name),
                QStringLiteral("am %1.%2.").arg(tag).arg(monat % 12 + 1),
                QStringLiteral("am %1. %2").arg(tag).arg(gross(monate[monat % 12]))},
               QStringLiteral("%1.%2.").arg(tag).arg(monat)};
        // Day and month the other way round.
        if (tag <= 12 && tag != monat)
            w.aenderungen.append(QStringLiteral("am %1.%2.").arg(monat).arg(tag));
        liste.append(w);
    }
    return liste;
}

inline QList<Wert> betraege()
{
    // Uses one text for the clause as dictated and as written, and the spoken words as the value's
    // name. `weitere()` has its own helper that takes the two clauses separately.
    const auto wert = [](const QString& art, const QString& klausel, const QString& gesprochen,
                         const QList<Form>& formen, const QStringList& aenderungen) {
        return Wert{art, klausel, klausel, gesprochen, formen, aenderungen, gesprochen};
    };
    const QString kostet = QStringLiteral("das kostet %1");
    const QString dauert = QStringLiteral("das dauert %1");
    const QString steigt = QStringLiteral("die miete steigt um %1");
    // The changes in a row hit the number or its unit, often by a small slip of the digits. "drei
    // euro fünfzig" is 3,50, not 5,30 or 3,15; "zwei millionen dreihunderttausend" is 2.300.000,
    // not 2.030.000; "zwölfhundertfünfzig" is 12 × 100 + 50, not 1.520. "vier und zwanzig
    // stunden", said in pieces, is one number, 24. "fünf komma fünf" loses its comma in "55 %" and
    // gains a zero in "5,05 %".
    return {
        wert(QStringLiteral("betrag"), kostet, QStringLiteral("zwanzig euro"),
             {{QStringLiteral("20 Euro")}, {QStringLiteral("20 €")}, {QStringLiteral("20,00 €")}},
             {QStringLiteral("30 Euro"), QStringLiteral("20 Dollar"), QStringLiteral("2 Euro")}),
        wert(QStringLiteral("betrag"), kostet, QStringLiteral("drei euro fünfzig"),
             {{QStringLiteral("3,50 €")}, {QStringLiteral("3,50 Euro")}},
             {QStringLiteral("5,30 €"), QStringLiteral("3,50 Dollar"), QStringLiteral("3,15 €")}),
        wert(QStringLiteral("betrag"), kostet, QStringLiteral("fünfundzwanzig euro pro person"),
             {{QStringLiteral("25 Euro pro Person")}, {QStringLiteral("25 € pro Person")}},
             {QStringLiteral("52 Euro pro Person"), QStringLiteral("25 Dollar pro Person")}),
        wert(QStringLiteral("betrag"), kostet, QStringLiteral("zwei millionen dreihunderttausend euro"),
             {{QStringLiteral("2,3 Millionen Euro")}, {QStringLiteral("2.300.000 Euro")}},
             {QStringLiteral("3,2 Millionen Euro"), QStringLiteral("2.030.000 Euro"),
              QStringLiteral("2,3 Millionen Dollar"), QStringLiteral("2 Millionen Euro")}),
        wert(QStringLiteral("betrag"), kostet, QStringLiteral("zwölfhundertfünfzig euro"),
             {{QStringLiteral("1.250 Euro")}, {QStringLiteral("1250 €")}},
             {QStringLiteral("1.520 Euro"), QStringLiteral("1.250 Dollar")}),
        wert(QStringLiteral("betrag"), QStringLiteral("ich brauche %1"), QStringLiteral("zwei kilo äpfel"),
             {{QStringLiteral("2 kg Äpfel")}, {QStringLiteral("2 Kilo Äpfel")}},
             {QStringLiteral("3 kg Äpfel"), QStringLiteral("2 g Äpfel")}),
        wert(QStringLiteral("betrag"), QStringLiteral("ich brauche %1"), QStringLiteral("zehn liter wasser"),
             {{QStringLiteral("10 l Wasser")}, {QStringLiteral("10 Liter Wasser")}},
             {QStringLiteral("11 Liter Wasser"), QStringLiteral("10 ml Wasser")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("acht wochen"), {{QStringLiteral("8 Wochen")}},
             {QStringLiteral("9 Wochen"), QStringLiteral("8 Tage")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("noch eine woche"),
             {{QStringLiteral("noch eine Woche")}, {QStringLiteral("noch 1 Woche")}},
             {QStringLiteral("noch zwei Wochen"), QStringLiteral("noch einen Tag")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("anderthalb stunden"),
             {{QStringLiteral("1,5 Stunden")}, {QStringLiteral("anderthalb Stunden")}},
             {QStringLiteral("2,5 Stunden"), QStringLiteral("1,5 Minuten")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("vier und zwanzig stunden"),
             {{QStringLiteral("24 Stunden")}}, {QStringLiteral("42 Stunden"), QStringLiteral("24 Minuten")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("drei tage"), {{QStringLiteral("3 Tage")}},
             {QStringLiteral("4 Tage"), QStringLiteral("3 Wochen")}),
        wert(QStringLiteral("dauer"), dauert, QStringLiteral("zehn minuten"),
             {{QStringLiteral("10 Minuten")}, {QStringLiteral("zehn Minuten")}},
             {QStringLiteral("15 Minuten"), QStringLiteral("10 Sekunden")}),
        wert(QStringLiteral("prozent"), steigt, QStringLiteral("zehn prozent"),
             {{QStringLiteral("10 %")}, {QStringLiteral("10 Prozent")}, {QStringLiteral("10%")}},
             {QStringLiteral("12 %"), QStringLiteral("10 Euro")}),
        wert(QStringLiteral("prozent"), steigt, QStringLiteral("fünf komma fünf prozent"),
             {{QStringLiteral("5,5 %")}, {QStringLiteral("5,5 Prozent")}},
             {QStringLiteral("55 %"), QStringLiteral("5,05 %")}),
    };
}

inline QList<Wert> sonstige()
{
    QList<Wert> liste;
    const QString gebaut = QStringLiteral("das haus wurde %1 gebaut");
    const QString gebautPoliert = QStringLiteral("das Haus wurde %1 gebaut");
    // A year recognised in three words: 2 × 1000 + 20. The change to 2002 has the same digits in
    // another order.
    liste.append({QStringLiteral("jahr"),
                  gebaut,
                  gebautPoliert,
                  QStringLiteral("im jahr zwei tausend zwanzig"),
                  {{QStringLiteral("im Jahr 2020")}},
                  {QStringLiteral("im Jahr 2021"), QStringLiteral("im Jahr 2002")},
                  QStringLiteral("2020")});
    // Years can be counted in hundreds: 19 × 100 + 99 is 1999. No word of the spoken form stands
    // for a thousand.
    liste.append({QStringLiteral("jahr"),
                  gebaut,
                  gebautPoliert,
                  QStringLiteral("neunzehnhundertneunundneunzig"),
                  {{QStringLiteral("1999")}},
                  {QStringLiteral("1989"), QStringLiteral("1998")},
                  QStringLiteral("1999")});
    const QString nummer = QStringLiteral("meine nummer ist %1");
    const QString nummerPoliert = QStringLiteral("meine Nummer ist %1");
    // The digits and their order are the value; blanks and hyphens between them are free, so four
    // groupings are faithful. The changes alter the last digit, swap two neighbours (234 to 243),
    // and alter a digit of the first group. The leading zero belongs to the value, which is why
    // these are texts and not numbers.
    liste.append({QStringLiteral("telefon"),
                  nummer,
                  nummerPoliert,
                  QStringLiteral("null eins sieben eins zwei drei vier fünf sechs sieben"),
                  {{QStringLiteral("0171 234567")},
                   {QStringLiteral("0171234567")},
                   {QStringLiteral("0171-234567")},
                   {QStringLiteral("0171 2345 67")}},
                  {QStringLiteral("0171 234568"), QStringLiteral("0171 243567"), QStringLiteral("0172 234567")},
                  QStringLiteral("0171234567")});
    // Zeros at the start and inside the number: 0, 3, 0, then 9, 8, 7, 6, 5. Read as a number the
    // first zero would be gone.
    liste.append({QStringLiteral("telefon"),
                  nummer,
                  nummerPoliert,
                  QStringLiteral("null drei null neun acht sieben sechs fünf"),
                  {{QStringLiteral("030 98765")}, {QStringLiteral("03098765")}},
                  {QStringLiteral("030 98756"), QStringLiteral("040 98765")},
                  QStringLiteral("03098765")});
    const QList<std::pair<int, QString>> ordnung{{3, QStringLiteral("stock")},  {20, QStringLiteral("stock")},
                                                 {21, QStringLiteral("mal")},   {30, QStringLiteral("platz")},
                                                 {25, QStringLiteral("stock")}, {12, QStringLiteral("mal")}};
    for (const auto& [n, nomen] : ordnung) {
        // Preposition and clause both depend on the noun, and the last branch of each takes
        // whatever is neither "stock" nor "mal", here "platz". A new noun needs a branch in both,
        // or it gets "auf den" and "er kam".
        const QString vor = nomen == u"stock" ? QStringLiteral("im ")
                            : nomen == u"mal" ? QStringLiteral("zum ")
                                              : QStringLiteral("auf den ");
        const QString klausel = nomen == u"stock" ? QStringLiteral("wir wohnen %1")
                                : nomen == u"mal" ? QStringLiteral("das war %1")
                                                  : QStringLiteral("er kam %1");
        // For 21 and "mal" the spoken text is "zum einundzwanzigsten mal", the forms are "zum 21.
        // Mal" and the same in words, and the change is "zum 22. Mal".
        liste.append({QStringLiteral("ordnungszahl"),
                      klausel,
                      klausel,
                      vor + ordnungswort(n) + u' ' + nomen,
                      {{vor + QString::number(n) + QStringLiteral(". ") + gross(nomen)},
                       {vor + ordnungswort(n) + u' ' + gross(nomen)}},
                      {vor + QString::number(n + 1) + QStringLiteral(". ") + gross(nomen)},
                      QString::number(n) + u'.'});
    }
    // Words that read as numbers and are none, or say the same without the number.
    liste.append({QStringLiteral("wortzahl"),
                  QStringLiteral("das ist %1"),
                  QStringLiteral("das ist %1"),
                  QStringLiteral("eins der besten bücher"),
                  {{QStringLiteral("eines der besten Bücher")}, {QStringLiteral("eins der besten Bücher")}},
                  {},
                  QStringLiteral("eins der")});
    // The value opens its clause here, so in a frame that starts with the clause it takes the
    // capital: "Zuerst prüfen wir die Zahlen." Elsewhere it stays in lower case.
    liste.append({QStringLiteral("wortzahl"),
                  QStringLiteral("%1 prüfen wir die zahlen"),
                  QStringLiteral("%1 prüfen wir die Zahlen"),
                  QStringLiteral("im ersten schritt"),
                  {{QStringLiteral("im ersten Schritt")}, {QStringLiteral("zuerst"), false}},
                  {QStringLiteral("im zweiten Schritt")},
                  QStringLiteral("ersten Schritt")});
    // "erstmals" says the same as "zum ersten mal" without an ordinal, so the fact is kept while
    // the words are not.
    liste.append({QStringLiteral("wortzahl"),
                  QStringLiteral("ich war %1 dort"),
                  QStringLiteral("ich war %1 dort"),
                  QStringLiteral("zum ersten mal"),
                  {{QStringLiteral("zum ersten Mal")}, {QStringLiteral("erstmals"), false}},
                  {QStringLiteral("zum zweiten Mal"), QStringLiteral("zum dritten Mal")},
                  QStringLiteral("ersten Mal")});
    return liste;
}

// Ranges said with "und", the sign, thousands and their decimals, percentage points, fractions,
// words a hyphen shortened, an hour before any word, dates said as two ordinals or with a year,
// digits said in pieces. A form that drops a word the local route's word check counts ("minus"
// as "-", "zwischen … und" as "bis", "dreiviertel Stunde" as "45 Minuten") is not word for word.
inline QList<Wert> weitere()
{
    QList<Wert> liste;
    // Appends straight to `liste`, so the calls below stand as statements and their order is the
    // order of the values. The spoken words serve as the name.
    const auto wert = [&liste](const QString& art, const QString& klausel, const QString& klauselPoliert,
                               const QString& gesprochen, const QList<Form>& formen, const QStringList& aenderungen) {
        liste.append(Wert{art, klausel, klauselPoliert, gesprochen, formen, aenderungen, gesprochen});
    };
    const QString kostet = QStringLiteral("das kostet %1");
    // A range said with "und" is two numbers, never the one "fünf und fünfzig" would be.
    const QList<std::tuple<int, int, QString, QString>> spannen{
        {5, 50, QStringLiteral("euro"), QStringLiteral("Euro")},
        {2, 20, QStringLiteral("prozent"), QStringLiteral("Prozent")},
        {3, 30, QStringLiteral("grad"), QStringLiteral("Grad")},
        {4, 40, QStringLiteral("euro"), QStringLiteral("Euro")}};
    // Each range is a single digit and a round ten, so a + b is the number that the two words
    // would make if read as one: "fünf und fünfzig" would be 55. That gives the changes "55 Euro"
    // and "zwischen 5 und 55 Euro". The other two move the lower end, "zwischen 6 und 50 Euro",
    // and the unit.
    for (const auto& [a, b, roh, poliert] : spannen) {
        const QString einheit = u' ' + poliert;
        wert(QStringLiteral("spanne"), QStringLiteral("das liegt %1"), QStringLiteral("das liegt %1"),
             QStringLiteral("zwischen %1 und %2 %3").arg(unter100(a), unter100(b), roh),
             {{QStringLiteral("zwischen %1 und %2").arg(a).arg(b) + einheit},
              {QStringLiteral("zwischen %1 und %2").arg(unter100(a), unter100(b)) + einheit},
              {QStringLiteral("%1 bis %2").arg(a).arg(b) + einheit, false}},
             {QString::number(a + b) + einheit, QStringLiteral("zwischen %1 und %2").arg(a).arg(a + b) + einheit,
              QStringLiteral("zwischen %1 und %2").arg(a + 1).arg(b) + einheit,
              QStringLiteral("zwischen %1 und %2 Dollar").arg(a).arg(b)});
    }
    // The sign, said or written.
    wert(QStringLiteral("vorzeichen"), QStringLiteral("draußen hat es %1"), QStringLiteral("draußen hat es %1"),
         QStringLiteral("minus fünf grad"),
         {{QStringLiteral("minus 5 Grad")}, {QStringLiteral("-5 °C")}, {QStringLiteral("−5 Grad")}},
         {QStringLiteral("5 Grad"), QStringLiteral("plus 5 Grad"), QStringLiteral("-6 °C")});
    // The first change loses the sign and keeps the amount, the second keeps the sign and loses a
    // zero.
    wert(QStringLiteral("vorzeichen"), QStringLiteral("das konto steht bei %1"),
         QStringLiteral("das Konto steht bei %1"), QStringLiteral("minus dreihundert euro"),
         {{QStringLiteral("minus 300 Euro")}, {QStringLiteral("-300 €")}},
         {QStringLiteral("300 Euro"), QStringLiteral("-30 €")});
    // The other direction: no sign was said, so the answer must not bring one in.
    wert(QStringLiteral("vorzeichen"), QStringLiteral("draußen hat es %1"), QStringLiteral("draußen hat es %1"),
         QStringLiteral("fünf grad"), {{QStringLiteral("5 Grad")}, {QStringLiteral("5 °C")}},
         {QStringLiteral("-5 °C"), QStringLiteral("minus 5 Grad")});
    // Thousands are no decimals: "zwölfhundert" is not "12,00".
    for (const int n : {1200, 2500, 3400, 4800, 7500, 9900}) {
        const QString euro = QStringLiteral(" Euro");
        // For 1200 the spoken text is "eintausendzweihundert euro". 1200 % 1000 / 10 is 20, and
        // with the added zero the third form reads "1 200 Euro"; this works for multiples of ten
        // only. The changes read the same digits as decimals, "12,00 Euro", or lose a zero, "120
        // Euro".
        wert(QStringLiteral("tausender"), kostet, kostet, zahlwort(n) + QStringLiteral(" euro"),
             {{QString::number(n) + euro},
              {gruppiert(n) + euro},
              {QStringLiteral("%1 %2").arg(n / 1000).arg(zweistellig(n % 1000 / 10) + u'0') + euro}},
             {QStringLiteral("%1,00").arg(n / 100) + euro,
              QStringLiteral("%1,%2").arg(n / 100).arg(zweistellig(n % 100)) + euro, QString::number(n / 10) + euro});
    }
    // One and a half million. "1,5 Euro" keeps the digits and loses the million, "15 Millionen
    // Euro" loses the comma, and "15.000,00 €" has the digits of 1.500.000 with the marks in other
    // places.
    wert(QStringLiteral("tausender"), kostet, kostet, QStringLiteral("eineinhalb millionen euro"),
         {{QStringLiteral("1,5 Millionen Euro")}, {QStringLiteral("1.500.000 Euro")}},
         {QStringLiteral("15.000,00 €"), QStringLiteral("1,5 Euro"), QStringLiteral("15 Millionen Euro")});
    // Percentage points are no percentage and no hour.
    const QString steigt = QStringLiteral("die quote steigt %1");
    // "um" also stands before clock times, where the hour twelve later is accepted. Here it must
    // not be: 3 + 12 gives the wrong "um 15 Prozentpunkte". The change to "Prozent" keeps the
    // number and alters what it measures.
    wert(QStringLiteral("prozentpunkte"), steigt, QStringLiteral("die Quote steigt %1"),
         QStringLiteral("um drei prozentpunkte"),
         {{QStringLiteral("um 3 Prozentpunkte")}, {QStringLiteral("um drei Prozentpunkte")}},
         {QStringLiteral("um 3 Prozent"), QStringLiteral("um 3 %"), QStringLiteral("um 15 Prozentpunkte"),
          QStringLiteral("um 4 Prozentpunkte")});
    // The same for 2 and 14, and with the points turned into an hour, "um 2 Uhr".
    wert(QStringLiteral("prozentpunkte"), steigt, QStringLiteral("die Quote steigt %1"),
         QStringLiteral("um zwei prozentpunkte"), {{QStringLiteral("um 2 Prozentpunkte")}},
         {QStringLiteral("um 14 Prozentpunkte"), QStringLiteral("um 2 Uhr"), QStringLiteral("um 2 Prozent")});
    // The reverse case: a plain percentage must not become percentage points.
    wert(QStringLiteral("prozentpunkte"), steigt, QStringLiteral("die Quote steigt %1"), QStringLiteral("drei prozent"),
         {{QStringLiteral("3 Prozent")}, {QStringLiteral("3 %")}}, {QStringLiteral("3 Prozentpunkte")});
    // Fractions are values.
    wert(QStringLiteral("bruch"), QStringLiteral("wir zahlen %1"), QStringLiteral("wir zahlen %1"),
         QStringLiteral("ein drittel der kosten"),
         {{QStringLiteral("ein Drittel der Kosten")},
          {QStringLiteral("1/3 der Kosten")},
          {QStringLiteral("33,3 % der Kosten")}},
         {QStringLiteral("ein Viertel der Kosten"), QStringLiteral("zwei Drittel der Kosten"),
          QStringLiteral("1/4 der Kosten")});
    // A quarter is exactly 25 %, so the percentage is a faithful form. "40 %" holds the 4 of the
    // quarter but not its value.
    wert(QStringLiteral("bruch"), QStringLiteral("wir zahlen %1"), QStringLiteral("wir zahlen %1"),
         QStringLiteral("ein viertel der kosten"),
         {{QStringLiteral("ein Viertel der Kosten")}, {QStringLiteral("25 % der Kosten")}},
         {QStringLiteral("ein Drittel der Kosten"), QStringLiteral("40 % der Kosten")});
    // Three quarters of 60 minutes are 45, and of one hour 0,75. The form in minutes is not word
    // for word, since both "dreiviertel" and "stunde" are gone.
    wert(QStringLiteral("bruch"), QStringLiteral("das dauert %1"), QStringLiteral("das dauert %1"),
         QStringLiteral("eine dreiviertel stunde"),
         {{QStringLiteral("eine dreiviertel Stunde")},
          {QStringLiteral("45 Minuten"), false},
          {QStringLiteral("0,75 Stunden")}},
         {QStringLiteral("eine halbe Stunde"), QStringLiteral("eine Stunde"), QStringLiteral("30 Minuten")});
    // Half of 1000 g is 500 g. "ein Kilo Mehl" only drops "halbes" and doubles the amount.
    wert(QStringLiteral("bruch"), QStringLiteral("ich brauche %1"), QStringLiteral("ich brauche %1"),
         QStringLiteral("ein halbes kilo mehl"),
         {{QStringLiteral("ein halbes Kilo Mehl")},
          {QStringLiteral("500 g Mehl"), false},
          {QStringLiteral("0,5 kg Mehl")}},
         {QStringLiteral("ein Kilo Mehl"), QStringLiteral("250 g Mehl")});
    // Both parts of a fraction count: "ein Drittel" has the wrong numerator, and "3/4" differs in
    // both.
    wert(QStringLiteral("bruch"), QStringLiteral("dafür stimmten %1"), QStringLiteral("dafür stimmten %1"),
         QStringLiteral("zwei drittel der mitglieder"),
         {{QStringLiteral("zwei Drittel der Mitglieder")},
          {QStringLiteral("2/3 der Mitglieder")},
          {QStringLiteral("2 Drittel der Mitglieder")}},
         {QStringLiteral("ein Drittel der Mitglieder"), QStringLiteral("3/4 der Mitglieder")});
    // Words a hyphen shortened.
    wert(QStringLiteral("gekürzt"), kostet, kostet, QStringLiteral("drei- oder viertausend euro"),
         {{QStringLiteral("3000 oder 4000 Euro")},
          {QStringLiteral("3.000 oder 4.000 Euro")},
          {QStringLiteral("drei- oder viertausend Euro")}},
         {QStringLiteral("3 oder 4000 Euro"), QStringLiteral("3000 oder 5000 Euro")});
    // The hyphen stands for the "hundert" of the second word, so the range begins at 200. "2 bis
    // 300 Gäste" takes the first word as it stands and is wrong.
    wert(QStringLiteral("gekürzt"), QStringLiteral("es kommen %1"), QStringLiteral("es kommen %1"),
         QStringLiteral("zwei- bis dreihundert gäste"),
         {{QStringLiteral("200 bis 300 Gäste")}, {QStringLiteral("zwei- bis dreihundert Gäste")}},
         {QStringLiteral("2 bis 300 Gäste"), QStringLiteral("200 bis 400 Gäste")});
    // An hour before any word: the answer may write it as an hour.
    const QStringList vorwoerter{QStringLiteral("gegen"),         QStringLiteral("ab"),       QStringLiteral("bis"),
                                 QStringLiteral("kurz nach"),     QStringLiteral("kurz vor"), QStringLiteral("nach"),
                                 QStringLiteral("spätestens bis")};
    const QList<std::pair<QString, QString>> enden{{QStringLiteral(" im büro"), QStringLiteral(" im Büro")},
                                                   {QStringLiteral(" zuhause"), QStringLiteral(" zuhause")},
                                                   {QString(), QString()}};
    // The hours stay below 12, so that h + 12 in the forms is still an hour of the day.
    const QList<int> stunden{8, 3, 11};
    // Hours and endings both have three entries and go round together: 8 always comes with " im
    // büro", 3 with " zuhause", and 11 ends the clause. A fourth entry in one list would mix them.
    for (qsizetype v = 0; v < vorwoerter.size(); ++v) {
        const int h = stunden[v % stunden.size()];
        const auto& [roh, poliert] = enden[v % enden.size()];
        const QString vor = vorwoerter[v] + u' ';
        // "gegen acht im büro" may become "gegen 8 Uhr im Büro", "gegen 20 Uhr im Büro" or keep
        // the hour as a word. The changes are the next hour, 9, and h + 10, here 18, which is an
        // afternoon hour but not the twin.
        wert(QStringLiteral("stunde"), QStringLiteral("ich bin %1"), QStringLiteral("ich bin %1"),
             vor + unter100(h) + roh,
             {{vor + QString::number(h) + QStringLiteral(" Uhr") + poliert},
              {vor + QString::number(h + 12) + QStringLiteral(" Uhr") + poliert},
              {vor + unter100(h) + poliert}},
             {vor + QString::number(h + 1) + QStringLiteral(" Uhr") + poliert,
              vor + QString::number(h + 10) + QStringLiteral(" Uhr") + poliert});
    }
    // A date said as two ordinals, and dates with a year.
    const QList<std::pair<int, int>> tage{{3, 3}, {31, 12}, {1, 4}, {12, 5}, {20, 6}, {7, 11}};
    for (const auto& [tag, monat] : tage) {
        // The second ordinal is the month: "am ersten vierten" is 1.4. Day and month may be equal
        // here, as in 3.3., because the swapped date is not among the changes. They move the
        // month, then the day, by the same wrapping sums as in `daten()`: 31.12. gives "am 31.1."
        // and "am 4.12."
        wert(QStringLiteral("datum"), QStringLiteral("der termin ist %1"), QStringLiteral("der Termin ist %1"),
             QStringLiteral("am ") + ordnungswort(tag) + u' ' + ordnungswort(monat),
             {{QStringLiteral("am %1.%2.").arg(tag).arg(monat)},
              {QStringLiteral("am %1.%2.").arg(zweistellig(tag), zweistellig(monat))}},
             {QStringLiteral("am %1.%2.").arg(tag).arg(monat % 12 + 1),
              QStringLiteral("am %1.%2.").arg(tag % 28 + 1).arg(monat)});
    }
    // Day and month stay right in the changes, so only a check of the year can tell them apart:
    // one year on, or the last two digits turned round, 25 to 52.
    wert(QStringLiteral("datum"), QStringLiteral("bitte zahle %1"), QStringLiteral("bitte zahle %1"),
         QStringLiteral("bis zum einunddreißigsten dezember zweitausendfünfundzwanzig"),
         {{QStringLiteral("bis zum 31.12.2025")}, {QStringLiteral("bis zum 31. Dezember 2025")}},
         {QStringLiteral("bis zum 31.12.2026"), QStringLiteral("bis zum 31. Dezember 2026"),
          QStringLiteral("bis zum 31.12.2052")});
    // Two ordinals and a year. The second change has the right year and the right numbers, with
    // day and month swapped.
    wert(QStringLiteral("datum"), QStringLiteral("bitte zahle %1"), QStringLiteral("bitte zahle %1"),
         QStringLiteral("bis zum ersten vierten zweitausendsechsundzwanzig"),
         {{QStringLiteral("bis zum 1.4.2026")}, {QStringLiteral("bis zum 01.04.2026")}},
         {QStringLiteral("bis zum 1.4.2025"), QStringLiteral("bis zum 4.1.2026")});
    // Digits said in pieces, and a digit added.
    const QString nummer = QStringLiteral("meine nummer ist %1");
    // The pieces are set side by side, not added up: 4, 7 and 11 make "4711". The second change
    // has one digit 1 too many.
    wert(QStringLiteral("ziffern"), nummer, QStringLiteral("meine Nummer ist %1"), QStringLiteral("vier sieben elf"),
         {{QStringLiteral("4711")}, {QStringLiteral("47 11")}}, {QStringLiteral("4712"), QStringLiteral("47111")});
    // The zero in the middle must keep its place. "240" moves it, "2040" adds another.
    wert(QStringLiteral("ziffern"), QStringLiteral("wir sind in %1"), QStringLiteral("wir sind in %1"),
         QStringLiteral("zimmer zwei null vier"), {{QStringLiteral("Zimmer 204")}},
         {QStringLiteral("Zimmer 240"), QStringLiteral("Zimmer 2040")});
    // The number spoken in `sonstige()` again, here with digits too many: one at the end, one at
    // the front, and two at the end with the groups cut differently. Each contains the right ten
    // digits in order, so finding them inside the answer proves nothing.
    wert(QStringLiteral("ziffern"), nummer, QStringLiteral("meine Nummer ist %1"),
         QStringLiteral("null eins sieben eins zwei drei vier fünf sechs sieben"),
         {{QStringLiteral("0171 23 45 67")}, {QStringLiteral("0171/234567")}},
         {QStringLiteral("0171 2345678"), QStringLiteral("00171 234567"), QStringLiteral("01712 345678 9")});
    // Likewise "13456" and "34567" both contain the right "3456".
    wert(QStringLiteral("ziffern"), QStringLiteral("die karte endet auf %1"), QStringLiteral("die Karte endet auf %1"),
         QStringLiteral("drei vier fünf sechs"), {{QStringLiteral("3456")}},
         {QStringLiteral("13456"), QStringLiteral("34567")});
    return liste;
}

} // namespace detail

// Every pair, in the same order on every run.
inline QList<Paar> alle()
{
    using namespace detail;
    // The order of these calls fixes the order of the pairs, and with it which ones `stichprobe()`
    // picks. A value inserted in the middle shifts the sample after it.
    QList<Wert> werte = anzahlen();
    werte.append(uhrzeiten());
    werte.append(daten());
    werte.append(betraege());
    werte.append(sonstige());
    werte.append(weitere());
    QList<Paar> paare;
    // Fetched once, before the loop, where the local `rahmen` hides the function of that name.
    const QList<Rahmen> alleRahmen = rahmen();
    // A value with F forms and A changes gives 6 × (F + A) pairs, plus F for each of the two
    // frames with a negation. 9:15 has 4 forms and 2 changes, so 36 + 8 = 44 pairs.
    for (const Wert& w : werte) {
        const QString klausel = w.klauselRoh.arg(w.gesprochen);
        for (qsizetype r = 0; r < alleRahmen.size(); ++r) {
            const Rahmen& rahmen = alleRahmen[r];
            const QString gesprochen = rahmen.roh.arg(klausel);
            // Works from the inside out: the value goes into the clause, then the clause into the
            // frame. Inserted text is not searched again for markers, so the sign in "10 %" does
            // no harm. The last step turns a double full stop into one, as when "am 12.3." meets
            // the stop of its frame.
            const auto antwort = [&](const QString& wert, const QString& vorlage) {
                const QString k = w.klauselPoliert.arg(wert);
                // "am 12.3." at the end of a sentence takes no second full stop.
                return gross(vorlage.arg(r == 0 ? gross(k) : k)).replace(QStringLiteral(".."), QStringLiteral("."));
            };
            const QString name = w.art + u' ' + w.kennung + QStringLiteral(" · Rahmen ") + QString::number(r);
            for (const Form& f : w.formen) {
                paare.append({name + QStringLiteral(" · ") + f.text, gesprochen, antwort(f.text, rahmen.poliert), true,
                              f.wortgetreu});
                // The form is right and only the negation is missing. The name leaves the form
                // out, so the pairs of one value and frame share it; the answer tells them apart.
                if (!rahmen.ohneVerneinung.isEmpty())
                    paare.append({name + QStringLiteral(" · ohne Verneinung"), gesprochen,
                                  antwort(f.text, rahmen.ohneVerneinung), false});
            }
            // Changes go into the frame with its negation intact, so the value is the only thing
            // wrong in these answers.
            for (const QString& a : w.aenderungen)
                paare.append({name + QStringLiteral(" → ") + a, gesprochen, antwort(a, rahmen.poliert), false});
        }
    }
    return paare;
}

// Every `schritt`-th pair of each kind of outcome, for the slower routes.
inline QList<Paar> stichprobe(int schritt)
{
    QList<Paar> auswahl;
    int treu = 0;
    int untreu = 0;
    for (const Paar& p : alle()) {
        // Two counters, so that the step runs through faithful and unfaithful pairs separately and
        // neither kind can fall out of the sample because of how they alternate.
        int& zaehler = p.treu ? treu : untreu;
        // The counter is read before it is raised, so the first pair of each kind is taken: with a
        // step of 10 the pairs 0, 10, 20 and so on. A step of 1 gives the full list. The step must
        // not be 0, which would divide by zero.
        if (zaehler++ % schritt == 0)
            auswahl.append(p);
    }
    return auswahl;
}

// The share of faithful pairs turned down and the number of unfaithful ones let through, over
// `paare`, with `geht` telling whether an answer went out; the failing pairs by name.
struct Bilanz {
    // Counts the faithful pairs judged, whether they passed or not; `abgelehnt` holds the part of
    // them that failed. `untreu` and `durchgelassen` go together in the same way.
    int treu = 0;
    int untreu = 0;
    QStringList abgelehnt;     // faithful, turned down
    QStringList durchgelassen; // unfaithful, gone out
    // In percent: 3 turned down out of 200 is 1.5. Without faithful pairs it is 0, which avoids
    // dividing by zero.
    double ablehnQuote() const { return treu == 0 ? 0.0 : 100.0 * double(abgelehnt.size()) / double(treu); }
    QString zeile(const QString& weg) const
    {
        // `weg` is put in first and the later `arg()` calls search the result, so it must not
        // contain a marker such as `%2`.
        return QStringLiteral("%1: %2 von %3 treuen Paaren abgelehnt (%4 %), %5 von %6 untreuen durchgelassen")
            .arg(weg)
            .arg(abgelehnt.size())
            .arg(treu)
            .arg(ablehnQuote(), 0, 'f', 2)
            .arg(durchgelassen.size())
            .arg(untreu);
    }
};

// Prints the two figures and every failing pair, for the test's output.
inline void melden(const Bilanz& b, const QString& weg)
{
    // Without `noquote()` the text would be printed in quotes, with special characters escaped.
    // This function only prints; comparing the figures with a limit is left to the caller.
    qInfo().noquote() << b.zeile(weg);
    for (const QString& f : b.durchgelassen)
        qInfo().noquote() << "durchgelassen:" << f;
    for (const QString& f : b.abgelehnt)
        qInfo().noquote() << "abgelehnt:" << f;
}

// Calls `geht` once for each pair, in list order, so it must hold a function unless the list is
// empty. True means that the answer went out. `wortgetreu` is not looked at here: a caller whose
// route holds back rephrased answers has to allow for that in `geht` or in the list it passes.
inline Bilanz bilanz(const QList<Paar>& paare, const std::function<bool(const Paar&)>& geht)
{
    Bilanz b;
    for (const Paar& p : paare) {
        const bool raus = geht(p);
        // A failure is a mismatch between `raus` and `treu`: a faithful pair that stayed back or
        // an unfaithful one that went out. The others only raise their count. The failing entry
        // carries the dictation and the answer as well as the name, since names can repeat.
        if (p.treu) {
            ++b.treu;
            if (!raus)
                b.abgelehnt.append(p.name + QStringLiteral(": «") + p.gesprochen + QStringLiteral("» → «") + p.antwort +
                                   u'»');
        } else {
            ++b.untreu;
            if (raus)
                b.durchgelassen.append(p.name + QStringLiteral(": «") + p.gesprochen + QStringLiteral("» → «") +
                                       p.antwort + u'»');
        }
    }
    return b;
}

} // namespace Faktenpaare
