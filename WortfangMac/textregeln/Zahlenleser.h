#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Reads the numbers of a text as what they say, whether spoken or written: number words alone and
// in compounds ("dreihundertfünfundzwanzig", "zweitausendzwanzig"), numbers said in several words
// ("zwei tausend zwanzig", "neun hundert fünfzig", "vier und zwanzig", "zwei Millionen
// dreihunderttausend"), ordinals ("am einundzwanzigsten", "erstens"), digits said one by one ("null
// eins sieben eins …"), clock times with the hour they mean ("halb drei" is 2:30, "viertel vor
// drei" 2:45, "zehn nach halb vier" 3:40, "um acht", "acht Uhr dreißig", "14:30", "um 8.30"), dates
// ("12.3.") and amounts with their unit ("drei Euro fünfzig", "3,50 €", "zehn Prozent", "1,5
// Millionen", "zwei Kilo", "ein Dutzend"), fractions ("ein Drittel", "eine halbe Stunde", "¾"), the
// sign ("minus fünf Grad", "-5 °C", "fünf Grad unter null"), words a hyphen shortened ("drei- oder
// viertausend" is 3000 and 4000); "ein" or "eine" counts one of a unit of time or measure ("noch
// eine Woche") or before a second number ("ein bis zwei Tage"), "eins der besten" counts nothing.
// Words joined by "und" are one number ("vier und zwanzig") unless the words make them two: the
// two ends after "zwischen", items of a list ("zwei, drei und dreißig"). Two texts can so be
// compared by their values rather than by how they write them. The number words are those of the number rules
// (`FormRegel::zahlwoerter`), which read their words here as well.
//
// Pure functions over constant tables; any thread may call them.
namespace Zahlenleser {

// One word, any case.
struct Zahlwort {
    enum class Art : quint8 {
        grundzahl,    // "dreiundzwanzig", "zwo", "twelve"
        ordnungszahl, // "dritten", "einundzwanzigsten", "erstens"
        mal,          // "dreimal"
    };
    double wert = 0; // "zweieinhalb": 2.5
    Art art = Art::grundzahl;
    friend bool operator==(const Zahlwort&, const Zahlwort&) = default;
};
// None for every other word: "ein", "eine", "einmal", "einzig", "Jahrtausend", "Viertel".
std::optional<Zahlwort> wort(QStringView wort);
// A word a hyphen shortened, completed by the full word after it: "drei" of "drei- oder
// viertausend" is 3000, "zwei" of "zwei- bis dreimal" 2 times; none where the full word has no
// ending that completes it ("zwei- bis dreijährig", "zwei- bis dreihundertfünfzig").
std::optional<Zahlwort> ergaenzt(QStringView gekuerzt, QStringView voll);

// One number of a text.
struct Zahl {
    enum class Art : quint8 {
        wert,    // a value: 25, 3.5, 2020, 1500000, the 21 of "am einundzwanzigsten"
        ziffern, // a run of digits whose every digit counts: said one by one, or written with a leading zero ("05")
        uhrzeit, // a clock time
    };
    Art art = Art::wert;
    double wert = 0;
    QString ziffern;
    int stunde = 0; // 0..24 as said: "halb drei" gives 2, which may be 14 as well
    int minute = 0;
    // A date's part: 1 the day, 2 the month, 3 the year of "12.3.2024"; 0 for anything else.
    int datumsteil = 0;
    // Said as an ordinal ("am dritten") or written as one ("im 3. Stock").
    bool ordnung = false;
    // Below zero: "minus fünf", "-5", "fünf Grad unter null". `wert` is the amount without its sign.
    bool negativ = false;
    // A fraction: "ein Drittel", "eine halbe Stunde", "¾"; `teile` holds its numerator and
    // denominator.
    bool bruch = false;
    // Parts that say the same when read one by one: "vier und zwanzig" may be 24 or 4 and 20.
    QList<double> teile;
    QString text;                   // as the text writes it, without a unit after it: "halb drei", "1.250"
    qsizetype anfang = 0, ende = 0; // where it stands in the text (UTF-16), its unit included
    // The unit said or written with it ("euro", "prozent", keys of `einheitenZeichen`), and where
    // that unit stands; empty and -1 without one.
    QString einheit;
    qsizetype einheitAnfang = -1, einheitEnde = -1;
};

// The numbers of a text, in text order.
QList<Zahl> lesen(const QString& text);

// Whether a number word stands in `text` (a digit run or a word `wort` reads).
bool enthaeltZahl(const QString& text);

// The units a number may carry, by key, with the symbol that may stand for the word: "euro" "€",
// "prozent" "%", "grad" "°", "dollar" "$", "pfund" "£", "kilogramm" "kg", "liter" "l" ….
const QHash<QString, QString>& einheitenZeichen();

} // namespace Zahlenleser

// Its members move by their bytes, so a long list of numbers grows without copying each one.
Q_DECLARE_TYPEINFO(Zahlenleser::Zahl, Q_RELOCATABLE_TYPE);
