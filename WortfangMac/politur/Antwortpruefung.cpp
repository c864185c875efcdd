#include "politur/Antwortpruefung.h"

#include "politur/Pruefstelle.h"
#include "politur/TonStufe2.h"
#include "textregeln/CleanupWache.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Textvergleich.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zahlenleser.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace Antwortpruefung {

namespace {

bool buchstabeOderZahl(char32_t c)
{
    return Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c);
}

// A number as the speaker may correct it on the spot: digits, or a number word.
bool istZahl(const QString& wort)
{
    return (!wort.isEmpty() && wort.front().isDigit()) || Zahlenleser::wort(wort).has_value();
}

// What of the input must survive: the text after the speaker's last self-correction, without a
// number corrected on the spot ("zwei äh drei": the "zwei" and the hesitation go). The rest keeps
// its marks and line breaks, which the fact check reads (times, dates, sentences).
QString vergleichsQuelle(const QString& eingabe, const QString& sprache)
{
    struct Stueck {
        qsizetype anfang = 0;
        qsizetype ende = 0;
    };
    QList<Stueck> stuecke;
    QStringList normen;
    for (qsizetype i = 0; i < eingabe.size();) {
        if (eingabe[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < eingabe.size() && !eingabe[j].isSpace())
            ++j;
        stuecke.append({i, j});
        normen.append(PoliturNachbereitung::normalform(QStringView(eingabe).mid(i, j - i)));
        i = j;
    }
    const std::optional<qsizetype> korrektur = Textvergleich::letzteKorrekturStelle(normen);
    const QSet<QString>& zoegern = Textnormalisierung::fuellwortMenge(sprache);
    QString quelle;
    for (qsizetype i = korrektur ? *korrektur + 1 : 0; i < stuecke.size(); ++i) {
        if (istZahl(normen[i])) {
            qsizetype j = i + 1;
            while (j < normen.size() && zoegern.contains(normen[j]))
                ++j;
            if (j > i + 1 && j < normen.size() && istZahl(normen[j])) {
                i = j - 1;
                continue;
            }
        }
        // The piece and the blanks after it.
        const qsizetype bis = i + 1 < stuecke.size() ? stuecke[i + 1].anfang : eingabe.size();
        quelle += QStringView(eingabe).mid(stuecke[i].anfang, bis - stuecke[i].anfang);
    }
    return quelle;
}

// The kinds of the reasons, for the log and the messages: "zahl:1250" says the dictated number,
// "zahl" does not.
QStringList arten(const QStringList& gruende)
{
    QStringList liste;
    for (const QString& g : gruende) {
        const QString art = g.section(u':', 0, 0);
        if (!liste.contains(art))
            liste.append(art);
    }
    return liste;
}

} // namespace

QString denkenEntfernen(const QString& text)
{
    const QLatin1String auf("<think>");
    const QLatin1String zu("</think>");
    QStringView rest(text);
    bool entfernt = false;
    // Only the end of the block came: everything before it was thinking.
    const qsizetype ohneAnfang = rest.indexOf(zu, 0, Qt::CaseInsensitive);
    if (ohneAnfang >= 0 && rest.left(ohneAnfang).indexOf(auf, 0, Qt::CaseInsensitive) < 0) {
        rest = rest.mid(ohneAnfang + zu.size());
        entfernt = true;
    }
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

qsizetype zeichenZaehlen(QStringView text)
{
    // Every unit but the second half of a pair.
    qsizetype n = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --n;
    }
    return n;
}

bool zuVieleZeichen(const QString& antwort, const QString& eingabe, Zweck zweck)
{
    const double eingabeZeichen = double(zeichenZaehlen(eingabe));
    const double grenze = zweck == Zweck::bearbeitung ? 2.0 * eingabeZeichen + 1000.0 : 1.5 * eingabeZeichen + 40.0;
    // An answer shorter in UTF-16 units than the bound holds no more code points either: a long one
    // is counted no further than needed.
    if (double(antwort.size()) <= grenze)
        return false;
    return double(zeichenZaehlen(antwort)) > grenze;
}

bool verlangtWeglassen(const QString& anweisung)
{
    static const QStringList staemme{u"kürz"_s,         u"verkürz"_s,     u"kurz"_s,      u"knapp"_s,   u"straff"_s,
                                     u"zusammenfass"_s, u"lösch"_s,       u"entfern"_s,   u"streich"_s, u"weglass"_s,
                                     u"formulier"_s,    u"umformulier"_s, u"umschreib"_s, u"umform"_s,  u"positiv"_s,
                                     u"vereinfach"_s,   u"komprimier"_s};
    QStringList woerter = TonStufe2::woerter(anweisung);
    for (QString& w : woerter)
        w = Schreibung::klein(w);
    const auto beginnt = [&woerter](QStringView anfang) {
        return std::any_of(woerter.cbegin(), woerter.cend(),
                           [anfang](const QString& w) { return w.startsWith(anfang); });
    };
    if (std::any_of(staemme.cbegin(), staemme.cend(), [&beginnt](const QString& s) { return beginnt(s); }))
        return true;
    // "lass das weg", "nimm den Satz raus", "fass das zusammen", "schreib das um"
    return woerter.contains(u"weg"_s) || woerter.contains(u"raus"_s) || woerter.contains(u"heraus"_s) ||
           (woerter.contains(u"zusammen"_s) && beginnt(u"fass")) ||
           (woerter.contains(u"um"_s) && (beginnt(u"schreib") || beginnt(u"form")));
}

namespace {

bool uebersetzWort(const QString& w)
{
    return w.startsWith(u"übersetz"_s) || w.startsWith(u"uebersetz"_s) || w.startsWith(u"translat"_s);
}

// "auf Englisch", "ins Französische", "in English"
bool sprachAngabe(const QStringList& woerter, qsizetype i)
{
    static const QStringList sprachen{u"engl"_s,    u"franz"_s,   u"französ"_s, u"span"_s,  u"ital"_s,   u"portug"_s,
                                      u"niederl"_s, u"holländ"_s, u"poln"_s,    u"russ"_s,  u"türk"_s,   u"chines"_s,
                                      u"japan"_s,   u"griech"_s,  u"schwed"_s,  u"dän"_s,   u"norweg"_s, u"tschech"_s,
                                      u"ungar"_s,   u"arab"_s,    u"deutsch"_s, u"german"_s};
    const QString& w = woerter[i];
    return (w == u"auf" || w == u"ins" || w == u"in") && i + 1 < woerter.size() &&
           std::any_of(sprachen.cbegin(), sprachen.cend(),
                       [&](const QString& s) { return woerter[i + 1].startsWith(s); });
}

// The instruction's clauses in lower-case words: cut at the marks and at the words that join two
// clauses ("Schreib knapp und übersetze keine Fachbegriffe" is two).
QList<QStringList> teilsaetze(const QString& anweisung)
{
    static const QSet<QString> bindewoerter{u"und"_s,  u"oder"_s, u"aber"_s, u"sondern"_s, u"jedoch"_s,
                                            u"doch"_s, u"and"_s,  u"or"_s,   u"but"_s};
    QList<QStringList> saetze{{}};
    const auto abschliessen = [&saetze] {
        if (!saetze.last().isEmpty())
            saetze.append(QStringList());
    };
    QString stueck;
    const auto stueckLesen = [&] {
        for (const QString& wort : TonStufe2::woerter(stueck)) {
            const QString w = Schreibung::klein(wort);
            if (bindewoerter.contains(w))
                abschliessen();
            else
                saetze.last().append(w);
        }
        stueck.clear();
    };
    for (const QChar c : anweisung) {
        if (u",;.:!?\n"_s.contains(c)) {
            stueckLesen();
            abschliessen();
        } else {
            stueck += c;
        }
    }
    stueckLesen();
    return saetze;
}

// Whether a clause says not to translate: a negation in it ("übersetze keine Fachbegriffe",
// "nicht übersetzen", "don't translate"), or "ohne" right before the translating ("ohne zu
// übersetzen", "ohne Übersetzung"). A negation of the manner is none ("nicht wörtlich", "nicht nur
// den Titel"), nor is "ohne" that goes with anything else ("ohne Floskeln").
bool verneint(const QStringList& woerter)
{
    static const QSet<QString> verneinungen{u"nicht"_s,   u"nichts"_s, u"nie"_s,    u"niemals"_s, u"kein"_s,
                                            u"keine"_s,   u"keinen"_s, u"keinem"_s, u"keiner"_s,  u"keins"_s,
                                            u"weder"_s,   u"nix"_s,    u"not"_s,    u"never"_s,   u"no"_s,
                                            u"nothing"_s, u"don"_s,    u"doesn"_s,  u"dont"_s,    u"doesnt"_s};
    static const QSet<QString> art{u"nur"_s, u"wörtlich"_s, u"woertlich"_s, u"zu"_s,
                                   u"so"_s,  u"only"_s,     u"literally"_s};
    for (qsizetype i = 0; i < woerter.size(); ++i) {
        const QString& w = woerter[i];
        if (w == u"ohne" || w == u"without") {
            for (qsizetype j = i + 1; j < woerter.size() && j <= i + 2; ++j) {
                if (uebersetzWort(woerter[j]))
                    return true;
            }
            continue;
        }
        if (!verneinungen.contains(w))
            continue;
        // "nicht zu wörtlich" speaks of the manner, "nicht zu übersetzen" of the translating.
        const bool derArt = i + 1 < woerter.size() && art.contains(woerter[i + 1]) &&
                            !(i + 2 < woerter.size() && uebersetzWort(woerter[i + 2]));
        if (!derArt)
            return true;
    }
    return false;
}

} // namespace

bool verlangtUebersetzung(const QString& anweisung)
{
    for (const QStringList& satz : teilsaetze(anweisung)) {
        if (verneint(satz))
            continue;
        for (qsizetype i = 0; i < satz.size(); ++i) {
            if (uebersetzWort(satz[i]) || sprachAngabe(satz, i))
                return true;
        }
    }
    return false;
}

QStringList faktenVerloren(const QString& eingabe, const QString& antwort, const QString& sprache,
                           const QString& anweisung, Zweck zweck)
{
    // What the speaker said is compared in the language it was said in, whatever a recogniser
    // guesses of a short answer; only a translation that was asked for is another text.
    if (verlangtUebersetzung(anweisung) && TonStufe2::istDeutsch(eingabe) != TonStufe2::istDeutsch(antwort))
        return {};
    const QString quelle = vergleichsQuelle(eingabe, sprache);
    const TonStufe2::Spielraum spielraum = zweck == Zweck::eigenerStil || verlangtWeglassen(anweisung)
                                               ? TonStufe2::Spielraum::weglassen
                                               : TonStufe2::Spielraum::keiner;
    // Each text read once, whatever its length. A check nobody waits for any more stops between the
    // steps; what it found so far is never acted on.
    const TonStufe2::Faktenlage vorher(quelle);
    if (Pruefstelle::angehalten())
        return {};
    const TonStufe2::Faktenlage nachher(antwort);
    if (Pruefstelle::angehalten())
        return {};
    // The values, times, dates, weekdays and months the instruction names are the user's to
    // change; every other fact of the text is compared as in a polish.
    const TonStufe2::Freigabe freigabe = TonStufe2::freigabeAus(anweisung);
    QStringList gruende = TonStufe2::zahlenPruefen(vorher, nachher, spielraum, freigabe);
    if (Pruefstelle::angehalten())
        return gruende;
    gruende.append(TonStufe2::kalenderPruefen(vorher, nachher, spielraum, freigabe));
    // A style sentence with a "nicht" in it speaks of the style, not of the text's negations.
    if (zweck != Zweck::bearbeitung || TonStufe2::zaehleTreffer(anweisung, TonStufe2::verneinungen()) == 0)
        gruende.append(TonStufe2::verneinungenPruefen(vorher, nachher, spielraum));
    if (Pruefstelle::angehalten())
        return gruende;
    gruende.append(TonStufe2::namenPruefen(vorher, nachher, spielraum));
    return gruende;
}

Befund pruefen(const Modellantwort& antwort, const Auftrag& auftrag)
{
    Befund b;
    // Between the steps: a check nobody waits for any more ends at once.
    const auto angehalten = [&b] {
        if (!Pruefstelle::angehalten())
            return false;
        b.mangel = Mangel::angehalten;
        b.grund = u"angehalten"_s;
        return true;
    };
    b.text = denkenEntfernen(antwort.text);
    if (!normalesEnde(antwort.ende)) {
        b.mangel = Mangel::abgeschnitten;
        b.grund = u"Ende „%1“"_s.arg(antwort.ende);
        return b;
    }
    if (angehalten())
        return b;
    if (auftrag.aufbereiten)
        b.text = auftrag.aufbereiten(b.text);
    if (Zeichenklassen::ohneRand(b.text).isEmpty()) {
        b.mangel = Mangel::leer;
        b.grund = u"leer"_s;
        return b;
    }
    if (angehalten())
        return b;
    const bool nurMarker = auftrag.zweck != Zweck::politur;
    if (CleanupWache::istMetaAntwort(b.text, auftrag.eingabe, nurMarker, false, auftrag.sprache)) {
        b.mangel = Mangel::meta;
        b.grund = u"Meta-Antwort"_s;
        return b;
    }
    if (auftrag.zweck != Zweck::bearbeitung && zuLang(b.text, auftrag.eingabe)) {
        b.mangel = Mangel::endlos;
        b.grund = u"%1 → %2 Wörter"_s.arg(woerterZaehlen(auftrag.eingabe)).arg(woerterZaehlen(b.text));
        return b;
    }
    // Counted in characters before the facts are read: a run of marks, digits, emoji or joiners
    // adds no word but may add a megabyte.
    if (zuVieleZeichen(b.text, auftrag.eingabe, auftrag.zweck)) {
        b.mangel = Mangel::endlos;
        b.grund = u"%1 → %2 Zeichen"_s.arg(zeichenZaehlen(auftrag.eingabe)).arg(zeichenZaehlen(b.text));
        return b;
    }
    if (angehalten())
        return b;
    const QStringList verloren =
        faktenVerloren(auftrag.eingabe, b.text, auftrag.sprache, auftrag.anweisung, auftrag.zweck);
    if (angehalten())
        return b;
    if (!verloren.isEmpty()) {
        b.mangel = Mangel::faktVerloren;
        b.faktArten = arten(verloren);
        b.grund = u"verloren: "_s + b.faktArten.join(u',');
    }
    return b;
}

QCoro::Task<std::optional<Befund>> pruefenAbseits(Modellantwort antwort, Auftrag auftrag, Abbruch abbruch)
{
    std::function<Befund()> arbeit = [antwort = std::move(antwort), auftrag = std::move(auftrag)] {
        return pruefen(antwort, auftrag);
    };
    auto lauf = Pruefstelle::gemeinsam().ausfuehren(std::move(arbeit), std::move(abbruch));
    co_return co_await lauf;
}

} // namespace Antwortpruefung
