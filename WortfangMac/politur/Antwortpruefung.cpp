#include "politur/Antwortpruefung.h"

#include "politur/TonStufe2.h"
#include "textregeln/CleanupWache.h"
#include "textregeln/Muster.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Textvergleich.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace Antwortpruefung {

namespace {

bool buchstabeOderZahl(char32_t c)
{
    return Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c);
}

// "1.250", "1’250" and "1250" are one amount: the separators between groups of three digits go.
QString ohneTausenderTrenner(const QString& text)
{
    static const Muster trenner(u"(?<=\\p{Nd})[.,'’\\u00A0\\u202F](?=\\p{Nd}{3}(?!\\p{Nd}))"_s);
    return trenner.ersetzenWoertlich(text, QString());
}

// The value of a number word of the fact check's table; none for any other word.
std::optional<int> zahlwortWert(const QString& wort)
{
    const auto& tabelle = TonStufe2::zahlwoerter();
    const auto z = std::find_if(tabelle.cbegin(), tabelle.cend(), [&wort](const auto& p) { return p.first == wort; });
    return z == tabelle.cend() ? std::nullopt : std::optional<int>(z->second);
}

// A number the fact check compares: a number word of its table, or digits alone.
bool istZahl(const QString& wort)
{
    return zahlwortWert(wort) || (!wort.isEmpty() && Zeichenklassen::alle(wort, Zeichenklassen::zahlzeichen));
}

// What of the input must survive: the words after the speaker's last self-correction, without a
// number corrected on the spot ("zwei äh drei"); the number words of a spoken time ("um acht",
// "viertel vor drei", "zehn nach halb vier") apart, for a polish writes a time in figures its own way.
struct Vergleichsquelle {
    QString text;
    QList<std::pair<QString, int>> uhrZahlen; // the number words of spoken times, with their values
};

Vergleichsquelle vergleichsQuelle(const QString& eingabe, const QString& sprache)
{
    static const QSet<QString> uhrWoerter{u"uhr"_s,  u"um"_s,      u"vor"_s,        u"nach"_s,
                                          u"halb"_s, u"viertel"_s, u"dreiviertel"_s};
    const QStringList woerter =
        Textnormalisierung::woerter(ohneTausenderTrenner(eingabe)).split(u' ', Qt::SkipEmptyParts);
    const std::optional<qsizetype> korrektur = Textvergleich::letzteKorrekturStelle(woerter);
    const QSet<QString>& zoegern = Textnormalisierung::fuellwortMenge(sprache);
    Vergleichsquelle quelle;
    QStringList bleiben;
    for (qsizetype i = korrektur ? *korrektur + 1 : 0; i < woerter.size(); ++i) {
        const QString& w = woerter[i];
        if (istZahl(w)) {
            qsizetype j = i + 1;
            while (j < woerter.size() && zoegern.contains(woerter[j]))
                ++j;
            if (j > i + 1 && j < woerter.size() && istZahl(woerter[j]))
                continue;
        }
        const std::optional<int> wert = zahlwortWert(w);
        if (wert && ((i > 0 && uhrWoerter.contains(woerter[i - 1])) ||
                     (i + 1 < woerter.size() && uhrWoerter.contains(woerter[i + 1])))) {
            quelle.uhrZahlen.append({w, *wert});
            continue;
        }
        bleiben.append(w);
    }
    quelle.text = bleiben.join(u' ');
    return quelle;
}

// A number of a spoken time survives in any figure that time may be written with: the number
// itself, the hour after noon, the hour before ("halb drei", "viertel vor drei": 2), the minutes
// before the hour or around the half ("zehn vor": 50, "fünf nach halb": 35, "fünf vor halb": 25).
// Digit runs count by their value here: "14:05" holds a 5.
bool uhrZahlErhalten(int n, const QStringList& ziffern)
{
    QSet<int> werte;
    for (const QString& z : ziffern) {
        bool ok = false;
        const int wert = z.toInt(&ok);
        if (ok)
            werte.insert(wert);
    }
    for (const int form : {n, n + 12, n - 1, n + 11, 60 - n, 30 + n, 30 - n}) {
        if (werte.contains(form))
            return true;
    }
    return false;
}

// The kinds of the reasons, for the log: "zahl:1250" says the dictated number, "zahl" does not.
QString arten(const QStringList& gruende)
{
    QStringList liste;
    for (const QString& g : gruende) {
        const QString art = g.section(u':', 0, 0);
        if (!liste.contains(art))
            liste.append(art);
    }
    return liste.join(u',');
}

} // namespace

QString denkenEntfernen(const QString& text)
{
    const QLatin1String auf("<think>");
    const QLatin1String zu("</think>");
    QStringView rest(text);
    bool entfernt = false;
    while (true) {
        const QStringView vorne = Zeichenklassen::trimmenAnfang(rest, Zeichenklassen::leerraumOderUmbruch);
        if (!vorne.startsWith(auf, Qt::CaseInsensitive))
            break;
        entfernt = true;
        const qsizetype ende = vorne.indexOf(zu, auf.size(), Qt::CaseInsensitive);
        if (ende < 0)
            return QString();
        rest = vorne.mid(ende + zu.size());
    }
    if (!entfernt)
        return text;
    return Zeichenklassen::trimmenAnfang(rest, Zeichenklassen::leerraumOderUmbruch).toString();
}

bool normalesEnde(const QString& ende)
{
    static const QSet<QString> normal{u"stop"_s, u"eos"_s, u"eos_token"_s, u"stop_sequence"_s};
    return ende.isEmpty() || normal.contains(ende.toLower());
}

std::optional<QString> nutzbarerText(const Modellantwort& antwort)
{
    if (!normalesEnde(antwort.ende))
        return std::nullopt;
    QString text = denkenEntfernen(antwort.text);
    if (Zeichenklassen::ohneRand(text).isEmpty())
        return std::nullopt;
    return text;
}

qsizetype woerterZaehlen(const QString& text)
{
    const QStringList stuecke = PoliturNachbereitung::woerterZerlegen(text);
    return std::count_if(stuecke.cbegin(), stuecke.cend(),
                         [](const QString& s) { return Zeichenklassen::einige(s, buchstabeOderZahl); });
}

bool zuLang(const QString& antwort, const QString& eingabe)
{
    return double(woerterZaehlen(antwort)) > 1.3 * double(woerterZaehlen(eingabe)) + 3.0;
}

QStringList faktenVerloren(const QString& eingabe, const QString& antwort, const QString& sprache,
                           const QString& anweisung)
{
    if (TonStufe2::istDeutsch(eingabe) != TonStufe2::istDeutsch(antwort))
        return {};
    const Vergleichsquelle quelle = vergleichsQuelle(eingabe, sprache);
    const QString ziel = ohneTausenderTrenner(antwort);
    QStringList gruende;
    const bool zahlenFrei = !TonStufe2::ziffernFolgen(anweisung).isEmpty() ||
                            std::any_of(TonStufe2::zahlwoerter().cbegin(), TonStufe2::zahlwoerter().cend(),
                                        [&](const auto& z) { return TonStufe2::enthaeltWort(anweisung, z.first); });
    if (!zahlenFrei) {
        gruende.append(TonStufe2::zahlenPruefen(quelle.text, ziel));
        const QStringList ziffern = TonStufe2::ziffernFolgen(ziel);
        for (const auto& [wort, wert] : quelle.uhrZahlen) {
            if (!uhrZahlErhalten(wert, ziffern) && !TonStufe2::enthaeltWort(ziel, wort))
                gruende.append(u"uhrzeit:"_s + wort);
        }
    }
    if (TonStufe2::zaehleTreffer(anweisung, TonStufe2::verneinungen()) == 0)
        gruende.append(TonStufe2::verneinungenPruefen(quelle.text, ziel));
    return gruende;
}

Befund pruefen(const Modellantwort& antwort, const Auftrag& auftrag)
{
    Befund b;
    b.text = denkenEntfernen(antwort.text);
    if (!normalesEnde(antwort.ende)) {
        b.mangel = Mangel::abgeschnitten;
        b.grund = u"Ende „%1“"_s.arg(antwort.ende);
        return b;
    }
    if (auftrag.aufbereiten)
        b.text = auftrag.aufbereiten(b.text);
    if (Zeichenklassen::ohneRand(b.text).isEmpty()) {
        b.mangel = Mangel::leer;
        b.grund = u"leer"_s;
        return b;
    }
    const bool nurMarker = auftrag.zweck != Zweck::politur;
    if (CleanupWache::istMetaAntwort(b.text, auftrag.eingabe, nurMarker, false, auftrag.sprache)) {
        b.mangel = Mangel::meta;
        b.grund = u"Meta-Antwort"_s;
        return b;
    }
    if (auftrag.zweck == Zweck::eigenerStil)
        return b;
    if (auftrag.zweck == Zweck::politur && zuLang(b.text, auftrag.eingabe)) {
        b.mangel = Mangel::endlos;
        b.grund = u"%1 → %2 Wörter"_s.arg(woerterZaehlen(auftrag.eingabe)).arg(woerterZaehlen(b.text));
        return b;
    }
    const QStringList verloren = faktenVerloren(auftrag.eingabe, b.text, auftrag.sprache, auftrag.anweisung);
    if (!verloren.isEmpty()) {
        b.mangel = Mangel::faktVerloren;
        b.grund = u"verloren: "_s + arten(verloren);
    }
    return b;
}

} // namespace Antwortpruefung
