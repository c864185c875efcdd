// The verdict on a tone-stage rewrite, and the German test before it.

#include "politur/SprachBestimmung.h"
#include "politur/TonStufe2.h"

#include "textregeln/CleanupWache.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zeichenklassen.h"

#include <QHash>
#include <QMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

// A word table written as one text, words separated by blanks.
QSet<QString> mengeAus(const QString& woerter)
{
    // Empty parts are skipped, so a doubled blank in a table adds no empty word to the set.
    const QStringList liste = woerter.split(u' ', Qt::SkipEmptyParts);
    return QSet<QString>(liste.cbegin(), liste.cend());
}

} // namespace

// The set is built on the first call and shared from then on. rollenPruefen, fehlalarmeFiltern and
// rueckfallGrund count its words, so adding one changes both role reasons, ichweg and ichRunter.
const QSet<QString>& ichWoerter()
{
    static const QSet<QString> menge{u"ich"_s,    u"mir"_s,     u"mich"_s,    u"mein"_s,   u"meine"_s, u"meinen"_s,
                                     u"meinem"_s, u"meiner"_s,  u"meins"_s,   u"wir"_s,    u"uns"_s,   u"unser"_s,
                                     u"unsere"_s, u"unseren"_s, u"unserem"_s, u"unserer"_s};
    return menge;
}

const QSet<QString>& befehlsVerben()
{
    // Entries are lower case because rollenPruefen lowers a sentence's first word before the
    // lookup. Each piece of the literal but the last must end in a blank, or two words would fuse
    // into one.
    static const QSet<QString> menge = mengeAus(
        u"schick schicke schickt bring bringe bringt mach mache macht guck gucke schau schaue erklär erkläre "
        u"schreib schreibe fass fasse gib gebt übersetz übersetze ruf rufe sag sage nimm leg lege stell stelle "
        u"prüf prüfe check checke besorg besorge hol hole komm komme meld melde denk denke vergiss lass lasse "
        u"setz setze füg füge entfern entferne erstell erstelle such suche zeig zeige sortier sortiere formulier "
        u"formuliere kürz kürze warte achte beachte informier informiere send sende antworte frag frage kauf "
        u"kaufe buch buche plan plane notier notiere ergänz ergänze korrigier korrigiere überprüf überprüfe teil "
        u"teile gibt"_s);
    return menge;
}

const QSet<QString>& grossErlaubt()
{
    // The lookup in grossPruefen uses the word as spelled, so an entry covers just this
    // capitalisation: "Bitte" is allowed, "BITTE" is not.
    static const QSet<QString> menge = mengeAus(
        u"Sie Ihnen Ihr Ihre Ihren Ihrem Ihrer Ihres Bitte Leider Also Dann Wir Ich Und Der Die Das Es Was Wie "
        u"Warum Wann Wo Wer Kannst Können Könnten Könntest Habt Haben Hast Hat Bringen Bring Schicken Schick "
        u"Schicke Sehen Sehe Erstellen Erstelle Schreiben Schreibe Übersetzen Übersetze Informieren Informiere "
        u"Wissen Weißt Vergessen Vergiss Holen Hol Machen Mach Mache Gib Gibt Fass Fasse Guck Gucke Schau Schaue "
        u"Ein Eine Einen Einem Nicht Kein Keine Mit Für Von Bei Auf In Am Um Zum Zur Aus Nach Vor Über Habe Hab "
        u"Bin Ist Sind Wird Wurde Werde Möchte Wollte Wollten Will Muss Soll Darf Kann Teile Lade Sage Sagen Sag "
        u"Bringe Finde Komme Brauche Schaffe Melde Bestätige Entschuldige Ja Nein Ok Okay"_s);
    return menge;
}

const QStringList& funktionsWoerter()
{
    // These words carry too little content to show whether a text was kept; ueberlappung leaves
    // them out of its count. They are compared with lowered words, so they must be lower case.
    static const QStringList liste =
        (u"dass wenn aber oder weil noch schon auch doch dann eben halt bitte diese dieser dieses einen einem einer "
         u"eine sein seine ihre ihren wird werden wurde habe haben hast hatte kann kannst könnte könnten sind sollte "
         u"muss will wollte mich dich sich mein meine dein deine euch ihnen unser sehr ganz gerade grad nicht mal "
         u"etwas einfach eigentlich that this with have will would could your from they them there what when just"_s)
            .split(u' ', Qt::SkipEmptyParts);
    return liste;
}

const QStringList& hoeflichkeitsFloskeln()
{
    // These are regular expressions, applied in this order, each to what the one before left. The
    // bare "ich hoffe[,.]" has to stay behind the longer form at the top: run first, it would take
    // "Ich hoffe," out of "Ich hoffe, es geht dir gut" and leave the rest standing.
    static const QStringList liste{
        u"ich hoffe,? (es geht (dir|ihnen) gut|ich störe nicht|du kannst mir helfen|sie können mir helfen|das passt)[.!]?"_s,
        u"(vielen|herzlichen|tausend|besten) dank( im voraus| schon (mal|einmal)( dafür)?)?[.!]?"_s,
        u"danke (im voraus|schon mal|vielmals)[.!]?"_s,
        u"es tut mir (furchtbar |sehr )?leid[,.]?"_s,
        u"ich freue mich (sehr|riesig)?,?"_s,
        u"wenn (das für dich passt|es dir recht ist|du zeit hast)[.!]?"_s,
        u"(mit freundlichen grüßen|viele grüße|beste grüße|liebe grüße)[.!]?"_s,
        u"ich melde mich (nochmal|noch einmal)"_s,
        u"ich wollte (dir |ihnen |euch |dich |sie )?(nur |mal |einfach |ganz |eigentlich |kurz |eben )*"
        u"(sagen|mitteilen|nachfragen|nachhaken|fragen|erinnern)"_s,
        u"ich hoffe[,.]"_s};
    return liste;
}

namespace {

QString klein(const QString& text)
{
    return Schreibung::klein(text);
}

QString ohneRand(const QString& text)
{
    return Zeichenklassen::ohneRand(text).toString();
}

// The first five characters of a word.
QString stamm(const QString& wort)
{
    // The length is capped at the word's own, so a shorter word is its own stem. "schicken" and
    // "schickt" both give "schic" and therefore count as the same word.
    const Graphemfolge z(wort);
    return z.abschnitt(0, std::min<qsizetype>(5, z.size())).toString();
}

qsizetype zeichenzahl(const QString& wort)
{
    return Graphemfolge(wort).size();
}

const QList<Muster>& floskelMuster()
{
    // The patterns are compiled once, on first use, and match regardless of case. One that does
    // not compile is left out, and the others still work.
    static const QList<Muster> liste = [] {
        QList<Muster> l;
        for (const QString& quelle : hoeflichkeitsFloskeln()) {
            Muster m(quelle, Muster::Option::grossKleinEgal);
            if (m.gueltig())
                l.append(std::move(m));
        }
        return l;
    }();
    return liste;
}

QString zahl2(double wert)
{
    // QString::number ignores the user's locale, so the reasons carry a point as decimal sign
    // everywhere: 1.4 becomes "1.40".
    return QString::number(wert, 'f', 2);
}

} // namespace

// The source without its polite phrases, as the measure for what a rewrite had to keep. Each
// phrase is replaced by a blank, not by nothing, so the words on either side do not run together;
// splitting and joining then tidies up the blanks.
QString bereinigteVorlage(const QString& vorlage)
{
    QString text = vorlage;
    for (const Muster& m : floskelMuster())
        text = m.ersetzenWoertlich(text, u" "_s);
    return PoliturNachbereitung::woerterZerlegen(text).join(u' ');
}

bool istDeutsch(const QString& text)
{
    if (woerter(text).size() < 3)
        return true;
    const std::optional<SprachBestimmung::Vermutung> vermutung = SprachBestimmung::aktiv().dominant(text);
    if (!vermutung || vermutung->sprache == u"de")
        return true;
    return vermutung->wahrscheinlichkeit < 0.8;
}

// Compares who speaks and what is asked. The reasons come back without a prefix; rueckfallGrund
// puts "rolle:" in front, and fehlalarmeFiltern relies on that form.
QStringList rollenPruefen(const QString& vorlage, const QString& ergebnis)
{
    QStringList gruende;
    if (zaehleTreffer(vorlage, ichWoerter()) > 0 && zaehleTreffer(ergebnis, ichWoerter()) == 0)
        gruende.append(u"ichweg"_s);
    const qsizetype qV = vorlage.count(u'?');
    const qsizetype qR = ergebnis.count(u'?');
    // Lost question marks count, added ones do not: two in the source and one in the result give
    // "frage:2→1".
    if (qR < qV)
        gruende.append(u"frage:%1→%2"_s.arg(qV).arg(qR));
    // A command must not turn into a question: "Schick mir die Datei." rewritten as "Könntest du
    // mir die Datei schicken?" is reported. A source that already had a question mark is exempt,
    // since the new one cannot be tied to a command.
    if (qV == 0 && qR > 0) {
        QString saetze = vorlage;
        // Sentence ends become line breaks, so the one split below separates at both sentence ends
        // and existing lines.
        for (const QChar c : {u'.', u'!', u'?'})
            saetze.replace(c, u'\n');
        for (const QString& satz : saetze.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList w = woerter(satz);
            if (!w.isEmpty() && befehlsVerben().contains(klein(w.first()))) {
                gruende.append(u"imperativ→frage"_s);
                break;
            }
        }
    }
    return gruende;
}

// Drops reasons that arose merely because the rewrite left out a polite phrase. It recognises them
// by their prefixed text, so it must run after rueckfallGrund has added "fakten:" and "rolle:";
// any reason it does not know is kept.
QStringList fehlalarmeFiltern(const QStringList& gruende, const QString& vorlage, const QString& bereinigt,
                              const QString& ergebnis)
{
    QStringList behalten;
    const QString bereinigtKlein = klein(woerter(bereinigt).join(u' '));
    for (const QString& grund : gruende) {
        if (grund.startsWith(u"fakten:zahlwort:")) {
            // The number word follows the last colon. For "fakten:zahlwort:tausend" and a source
            // with "Tausend Dank" the reason goes, as it does when the word is missing from the
            // cleaned source.
            const QString w = grund.mid(grund.lastIndexOf(u':') + 1);
            if (klein(vorlage).contains(w + u" dank"_s) || !bereinigtKlein.contains(w))
                continue;
        }
        // Measured against the cleaned source, a negation that stood in a phrase such as "ich
        // hoffe, ich störe nicht" may disappear with it.
        if (grund.startsWith(u"fakten:negation") &&
            zaehleTreffer(bereinigt, verneinungen()) <= zaehleTreffer(ergebnis, verneinungen()))
            continue;
        if (grund == u"rolle:ichweg" && zaehleTreffer(bereinigt, ichWoerter()) == 0)
            continue;
        behalten.append(grund);
    }
    return behalten;
}

// Finds capitalised words in the result that the source does not contain, a sign of invented names
// or nouns. The variant matters for greetings: "Hallo" and "Moin" are accepted for perDu alone.
QStringList grossPruefen(const QString& vorlage, const QString& ergebnis, Variante variante)
{
    QSet<QString> quellWoerter;
    QSet<QString> staemme;
    for (const QString& w : woerter(vorlage)) {
        const QString k = klein(w);
        quellWoerter.insert(k);
        // Stems are kept just for words of five characters or more. A four-letter word in the
        // result therefore has to occur in the source as it is, apart from case.
        if (zeichenzahl(k) >= 5)
            staemme.insert(stamm(k));
    }
    QStringList gemeldet;
    QSet<QString> gesehen;
    for (const QString& w : woerter(ergebnis)) {
        if (zeichenzahl(w) < 4 || !Zeichenklassen::istGross(Graphemfolge(w)[0]) ||
            !Zeichenklassen::buchstabe(Zeichenklassen::ersterSkalar(w)))
            continue;
        if (grossErlaubt().contains(w) || (variante == Variante::perDu && (w == u"Hallo" || w == u"Moin")))
            continue;
        // With "bericht" in the source, "Berichte" passes through the shared stem "beric";
        // "Meeting" without a counterpart is reported.
        const QString k = klein(w);
        if (quellWoerter.contains(k) || staemme.contains(stamm(k)))
            continue;
        if (!gesehen.contains(w)) {
            gesehen.insert(w);
            gemeldet.append(w);
        }
    }
    gemeldet.sort();
    return gemeldet;
}

// A line is a list item if it starts with a bullet or dash and a blank, or with digits followed by
// ". " or ") ". "12. Punkt" counts, while "3.5 Liter" does not, because no blank follows the
// point.
bool istListenzeile(const QString& zeile)
{
    const QString t = Zeichenklassen::trimmen(zeile, Zeichenklassen::zeilenLeerraum).toString();
    for (const QStringView anfang : {u"- ", u"* ", u"• ", u"– "}) {
        if (t.startsWith(anfang))
            return true;
    }
    qsizetype i = 0;
    while (i < t.size() && Zeichenklassen::zahlzeichen(t[i].unicode()))
        ++i;
    if (i == 0)
        return false;
    const QStringView rest = QStringView(t).mid(i);
    return rest.startsWith(u". ") || rest.startsWith(u") ");
}

// Compares the layout: number of non-blank lines, number of list items and words newly set in
// capitals. Blank lines may come and go without a reason.
QStringList strukturPruefen(const QString& vorlage, const QString& ergebnis)
{
    QStringList gruende;
    auto zeilen = [](const QString& text) {
        QStringList volle;
        for (const QString& z : text.split(u'\n')) {
            if (!Zeichenklassen::trimmen(z, Zeichenklassen::zeilenLeerraum).isEmpty())
                volle.append(z);
        }
        return volle;
    };
    const QStringList zV = zeilen(vorlage);
    const QStringList zR = zeilen(ergebnis);
    if (zV.size() != zR.size())
        gruende.append(u"zeilen:%1→%2"_s.arg(zV.size()).arg(zR.size()));
    const auto listen = [](const QStringList& z) { return std::count_if(z.cbegin(), z.cend(), istListenzeile); };
    const qsizetype lV = listen(zV);
    const qsizetype lR = listen(zR);
    // Only added list items are reported here; turning a list into prose shows up, if at all,
    // through the line count.
    if (lR > lV)
        gruende.append(u"liste:%1→%2"_s.arg(lV).arg(lR));

    QSet<QString> gemischt;
    QSet<QString> versal;
    // Sorts the source words by spelling under their lowered form. A word that occurs both ways
    // lands in both sets.
    for (const QString& w : woerter(vorlage)) {
        (Schreibung::gross(w) == w ? versal : gemischt).insert(klein(w));
    }
    QSet<QString> gesehen;
    for (const QString& w : woerter(ergebnis)) {
        if (gesehen.contains(w))
            continue;
        gesehen.insert(w);
        if (zeichenzahl(w) < 3 || !Zeichenklassen::alle(w, Zeichenklassen::buchstabe) || Schreibung::gross(w) != w)
            continue;
        // With "Projekt" in the source, "PROJEKT" in the result gives "versal:PROJEKT", unless the
        // source also wrote it in capitals. A word that is new altogether is not reported here but
        // left to grossPruefen.
        const QString k = klein(w);
        if (gemischt.contains(k) && !versal.contains(k))
            gruende.append(u"versal:"_s + w);
    }
    return gruende;
}

// Share of the cleaned source's content words whose stem reappears in the result: three of four
// give 0.75. With fewer than three such words the share would say little, so there is no value. A
// repeated word counts each time.
std::optional<double> ueberlappung(const QString& bereinigt, const QString& ergebnis)
{
    QStringList inhalt;
    for (const QString& w : woerter(bereinigt)) {
        const QString k = klein(w);
        if (zeichenzahl(k) >= 4 && !Zeichenklassen::einige(k, Zeichenklassen::zahlzeichen) &&
            !funktionsWoerter().contains(k))
            inhalt.append(k);
    }
    if (inhalt.size() < 3)
        return std::nullopt;
    QSet<QString> staemme;
    for (const QString& w : woerter(ergebnis))
        staemme.insert(stamm(klein(w)));
    const auto erhalten =
        std::count_if(inhalt.cbegin(), inhalt.cend(), [&](const QString& w) { return staemme.contains(stamm(w)); });
    return double(erhalten) / double(inhalt.size());
}

// Runs the checks and collects their reasons; an empty list means that none objected. The list is
// sorted and free of duplicates.
QStringList rueckfallGrund(const QString& vorlage, const QString& ergebnis, Variante variante, const QString& sprache)
{
    const QString t = ohneRand(ergebnis);
    // An empty result ends the verdict here, since the other checks would only add consequences of
    // the same failure.
    if (t.isEmpty())
        return {u"leer"_s};
    QStringList gruende;
    if (CleanupWache::istMetaAntwort(t, vorlage, true, true, sprache))
        gruende.append(u"meta"_s);
    const qsizetype nV = woerter(vorlage).size();
    const qsizetype nT = woerter(t).size();
    // Ten source words allow thirteen; fourteen give "laengeTor:1.40". The test for zero also
    // guards the division.
    if (nV != 0 && double(nV) * 1.3 < double(nT))
        gruende.append(u"laengeTor:"_s + zahl2(double(nT) / double(nV)));
    for (const QString& g : faktenPruefen(vorlage, t))
        gruende.append(u"fakten:"_s + g);
    for (const QString& g : rollenPruefen(vorlage, t))
        gruende.append(u"rolle:"_s + g);
    const QString bereinigt = bereinigteVorlage(vorlage);
    // The filter must see the fact and role reasons with their prefixes, so it stands after both
    // loops.
    gruende = fehlalarmeFiltern(gruende, vorlage, bereinigt, t);
    // ichweg needs a total loss; this one already fires when three first-person words become two.
    // Counting in the cleaned source keeps those inside polite phrases from being demanded.
    if (zaehleTreffer(t, ichWoerter()) < zaehleTreffer(bereinigt, ichWoerter()))
        gruende.append(u"rolle:ichRunter"_s);
    if (variante == Variante::kurz && nV != 0) {
        const double r = double(nT) / double(nV);
        // For a source of ten words, four to ten are accepted; three give "ratio:0.30".
        if (r < 0.4 || r > 1.0)
            gruende.append(u"ratio:"_s + zahl2(r));
    }
    for (const QString& w : grossPruefen(vorlage, t, variante))
        gruende.append(u"gross:"_s + w);
    gruende.append(strukturPruefen(vorlage, t));
    // Without a value the source was too short to judge, and the check is passed over.
    if (const std::optional<double> anteil = ueberlappung(bereinigt, t); anteil && *anteil < 0.3)
        gruende.append(u"ueberlapp:"_s + zahl2(*anteil));
    gruende.removeDuplicates();
    gruende.sort();
    return gruende;
}

// Shortens the reasons to kinds with counts: "fakten:zahlwort:drei", "fakten:zahlwort:vier" and
// "gross:Meeting" become "fakten:zahlwort×2,gross". Other reasons keep their full text. The map
// sorts the keys, so the order of the input does not matter.
QString grundZusammenfassung(const QStringList& gruende)
{
    QMap<QString, int> anzahl;
    for (const QString& g : gruende) {
        const QStringList teile = g.split(u':');
        QString schluessel = g;
        if (teile.first() == u"fakten" && teile.size() >= 2)
            schluessel = teile[0] + u':' + teile[1];
        else if (teile.first() == u"gross" || teile.first() == u"versal")
            schluessel = teile.first();
        ++anzahl[schluessel];
    }
    QStringList teile;
    for (auto it = anzahl.cbegin(); it != anzahl.cend(); ++it)
        teile.append(it.value() > 1 ? it.key() + u"×"_s + QString::number(it.value()) : it.key());
    return teile.join(u',');
}

} // namespace TonStufe2
