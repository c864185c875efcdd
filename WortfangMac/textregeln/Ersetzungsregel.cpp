/*
 * Stores the replacement rules as a JSON array in the user defaults and applies them to a text.
 * Reading is tolerant: a broken entry is skipped and logged, and speichern first copies a value
 * that does not read cleanly to a backup key before it overwrites it. anwenden runs the rules in
 * list order, each form against the text as the forms before it left it, so the order of the rules
 * affects the result. The form decides how case is ignored: by the regex option or by a pattern
 * that spells out both cases.
 */
#include "textregeln/Ersetzungsregel.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/StarterWortschatz.h"
#include "textregeln/Zeichenklassen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

using namespace Qt::StringLiterals;

const QString Ersetzungsregel::schluessel = Einstellung::ersetzungsregeln.name();
const QString Ersetzungsregel::sicherungsPraefix = u"ersetzungsregeln_v1.unlesbar"_s;

// ---- Stored form ----

QByteArray Ersetzungsregel::kodieren(const QList<Ersetzungsregel>& regeln)
{
    QJsonArray liste;
    for (const Ersetzungsregel& regel : regeln) {
        QJsonObject objekt{{u"von"_s, regel.von}, {u"zu"_s, regel.zu}};
        // A rule without variants gets no key, while an empty list is written as []; regelAus
        // reads the two back as different states.
        if (regel.varianten)
            objekt.insert(u"varianten"_s, QJsonArray::fromStringList(*regel.varianten));
        liste.append(objekt);
    }
    return QJsonDocument(liste).toJson(QJsonDocument::Compact);
}

namespace {

// Takes an entry whole or not at all: one variant that is not a string discards the rule, so that
// it is not applied in a shortened form. A missing or null "varianten" is valid and means none.
// Unknown keys are ignored here and are gone after the next save.
std::optional<Ersetzungsregel> regelAus(const QJsonValue& wert)
{
    if (!wert.isObject())
        return std::nullopt;
    const QJsonObject objekt = wert.toObject();
    const QJsonValue von = objekt.value(u"von"_s);
    const QJsonValue zu = objekt.value(u"zu"_s);
    if (!von.isString() || !zu.isString())
        return std::nullopt;
    Ersetzungsregel regel{von.toString(), zu.toString(), std::nullopt};
    const QJsonValue varianten = objekt.value(u"varianten"_s);
    if (varianten.isUndefined() || varianten.isNull())
        return regel;
    if (!varianten.isArray())
        return std::nullopt;
    QStringList formen;
    for (const QJsonValue& form : varianten.toArray()) {
        if (!form.isString())
            return std::nullopt;
        formen.append(form.toString());
    }
    regel.varianten = formen;
    return regel;
}

// One log line per distinct unreadable value, not one per dictation.
void einmalMelden(const QByteArray& daten, const QString& meldung)
{
    // Shared by all callers, hence the lock. Only hashes are kept, not the stored data.
    static QMutex sperre;
    static QSet<size_t> gemeldet;
    QMutexLocker lock(&sperre);
    // Bounds the memory; the price is that a value already reported can be logged once more after
    // the set was emptied.
    if (gemeldet.size() > 64)
        gemeldet.clear();
    if (!gemeldet.contains(qHash(daten))) {
        gemeldet.insert(qHash(daten));
        DiagnoseLog::schreiben(meldung);
    }
}

} // namespace

// Sets `uebersprungen` to -1 when the data as a whole is no JSON array, otherwise counts the
// entries left out. laden tells the two cases apart by the sign.
Ersetzungsregel::Gelesen Ersetzungsregel::dekodieren(const QByteArray& json)
{
    Gelesen gelesen;
    QJsonParseError fehler;
    const QJsonDocument dokument = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isArray()) {
        gelesen.uebersprungen = -1;
        return gelesen;
    }
    for (const QJsonValue& wert : dokument.array()) {
        if (auto regel = regelAus(wert))
            gelesen.regeln.append(*regel);
        else
            ++gelesen.uebersprungen;
    }
    return gelesen;
}

// Does not fail towards the caller: a missing or unreadable value gives an empty list, and a
// partly readable one gives the rules that could be read, in stored order.
QList<Ersetzungsregel> Ersetzungsregel::laden(const UserDefaults& speicher)
{
    if (!speicher.contains(schluessel))
        return {};
    const std::optional<QByteArray> daten = speicher.data(schluessel);
    if (!daten) {
        // There are no bytes to tell this value by, so its text form serves as the key for logging
        // it once.
        einmalMelden(speicher.value(schluessel).toString().toUtf8(),
                     u"Ersetzungsregeln: gespeicherter Wert ist keine JSON-Datei, gelesen als leer"_s);
        return {};
    }
    Gelesen gelesen = dekodieren(*daten);
    if (gelesen.uebersprungen < 0)
        einmalMelden(*daten, u"Ersetzungsregeln: gespeicherte Daten unlesbar, gelesen als leer"_s);
    else if (gelesen.uebersprungen > 0)
        einmalMelden(*daten,
                     u"Ersetzungsregeln: %1 unlesbare Einträge übersprungen, %2 gelesen"_s.arg(gelesen.uebersprungen)
                         .arg(gelesen.regeln.size()));
    return gelesen.regeln;
}

namespace {

// Keeps a stored value that does not read cleanly under a free backup key, so that the next write
// cannot destroy what a user or a newer version stored there.
void unlesbaresAufbewahren(UserDefaults& speicher)
{
    if (!speicher.isStored(Ersetzungsregel::schluessel))
        return;
    const QVariant alt = speicher.value(Ersetzungsregel::schluessel);
    // A value that does not come back as bytes skips this test and is always backed up; bytes are
    // backed up only when decoding them lost something.
    if (const std::optional<QByteArray> daten = speicher.data(Ersetzungsregel::schluessel)) {
        if (Ersetzungsregel::dekodieren(*daten).vollstaendig())
            return;
    }
    // Ends at the first free key or at one that already holds the same value. The names run from
    // the bare prefix to "-2", "-3" and so on, and an existing backup is never overwritten.
    for (int nummer = 1;; ++nummer) {
        const QString ziel = nummer == 1 ? Ersetzungsregel::sicherungsPraefix
                                         : Ersetzungsregel::sicherungsPraefix + u'-' + QString::number(nummer);
        if (speicher.isStored(ziel)) {
            // The same broken value turning up again does not pile up copies.
            if (speicher.value(ziel) == alt)
                return;
            continue;
        }
        speicher.set(ziel, alt);
        DiagnoseLog::schreiben(u"Ersetzungsregeln: unlesbare Daten aufbewahrt unter "_s + ziel);
        return;
    }
}

} // namespace

// The backup has to come before the write, because it reads the old value from the very key that
// is then overwritten. An empty rule list is written too, as "[]", so deleting the last rule takes
// effect.
void Ersetzungsregel::speichern(const QList<Ersetzungsregel>& regeln, UserDefaults& speicher)
{
    const QByteArray daten = kodieren(regeln);
    if (daten.isEmpty())
        return;
    unlesbaresAufbewahren(speicher);
    speicher.set(schluessel, daten);
}

// ---- Application ----

const QSet<QChar>& Ersetzungsregel::satzendeZeichen()
{
    // The colon belongs here as well, so a replacement after "Hinweis: " is capitalised like one
    // after a full stop.
    static const QSet<QChar> zeichen{u'.', u'!', u'?', u':', QChar(0x0589)};
    return zeichen;
}

namespace {

// Adds \b only on a side where the form has a word character. For "C++" that gives a boundary
// before the C and none at the end: \b after "+" would demand a letter or digit right behind it,
// and "C++ " would never match. Scripts written without word boundaries get none, so a form there
// also matches inside a run of text.
QString mitWortgrenzen(const QString& form, QString muster, const Sprachprofil& sprache)
{
    if (sprache.schriftbau == Schriftbau::ohneWortgrenzen)
        return muster;
    if (Zeichenklassen::wortzeichen(Zeichenklassen::ersterSkalar(form)))
        muster.prepend(u"\\b"_s);
    // Looks at the first code point of the last grapheme, the base letter, and not at a combining
    // mark that may follow it.
    if (Zeichenklassen::wortzeichen(Zeichenklassen::ersterSkalar(Grapheme::letztes(form))))
        muster.append(u"\\b"_s);
    return muster;
}

// Keeps case mappings that grow out of the patterns, such as "SS" for "ß", which would no longer
// stand for a single character.
bool eineZeichenform(const QString& form)
{
    return !form.isEmpty() && Grapheme::anzahl(form) == 1;
}

// Two code units are one code point only as a surrogate pair; a letter with a combining mark also
// has two units but is two code points.
bool einCodepunkt(const QString& form)
{
    return form.size() == 1 || (form.size() == 2 && form[0].isHighSurrogate());
}

// Languages with a dotted and a dotless i map case differently even for ASCII letters.
bool hatEigenesI(const QByteArray& locale)
{
    // Asks the case mapping itself, so no list of such languages has to be kept here.
    return Schreibung::gross(u"i", locale) != u"I" || Schreibung::klein(u"I", locale) != u"i";
}

// Chooses between the regex option, which knows no locale, and a spelled-out pattern. A language
// with its own i needs the pattern for each form, other languages do not need it for pure ASCII,
// and beyond that only where a character maps differently with the locale than without it.
bool brauchtFaltung(const QString& form, const QByteArray& locale, bool eigenesI)
{
    if (eigenesI)
        return true;
    bool ascii = true;
    for (const QChar c : form)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return false;
    const Graphemfolge zeichen(form);
    for (qsizetype i = 0; i < zeichen.size(); ++i) {
        const QStringView z = zeichen[i];
        if (Schreibung::klein(z, locale) != Schreibung::klein(z) ||
            Schreibung::gross(z, locale) != Schreibung::gross(z))
            return true;
    }
    return false;
}

} // namespace

// Carries no case handling of its own; anwenden adds the option that ignores case.
QString Ersetzungsregel::wortMuster(const QString& form, const Sprachprofil& sprache)
{
    return mitWortgrenzen(form, Muster::maskieren(form), sprache);
}

// Writes the cases of each character into the pattern, so it is used without the option that
// ignores case. For "il" in Turkish, "i" brings "İ" and "l" brings "L", which matches like
// [iİ][lL] between word boundaries; a plain "I" is not accepted. Characters without a second form
// are only escaped.
QString Ersetzungsregel::faltungsMuster(const QString& form, const Sprachprofil& sprache)
{
    const QByteArray locale = sprache.locale();
    QString muster;
    const Graphemfolge zeichen(form);
    for (qsizetype i = 0; i < zeichen.size(); ++i) {
        const QString z = zeichen[i].toString();
        QStringList formen{z};
        for (const QString& f : {Schreibung::klein(z, locale), Schreibung::gross(z, locale)}) {
            if (eineZeichenform(f) && !formen.contains(f))
                formen.append(f);
        }
        if (formen.size() == 1) {
            muster += Muster::maskieren(z);
            continue;
        }
        // A set holds single code points; a form of several (i + combining dot) needs alternation.
        const bool alsMenge = std::all_of(formen.cbegin(), formen.cend(), einCodepunkt);
        QStringList maskiert;
        for (const QString& f : formen)
            maskiert.append(Muster::maskieren(f));
        if (alsMenge)
            muster += u'[' + maskiert.join(QString()) + u']';
        else
            muster += u"(?:"_s + maskiert.join(u'|') + u')';
    }
    return mitWortgrenzen(form, muster, sprache);
}

// Works out the i question on each call; anwenden does so once per text and calls brauchtFaltung
// directly.
bool Ersetzungsregel::brauchtSprachFaltung(const QString& form, const Sprachprofil& sprache)
{
    const QByteArray locale = sprache.locale();
    return brauchtFaltung(form, locale, hatEigenesI(locale));
}

// Steps back over blanks to the last visible character. In "Gut. danke" position 5 finds the full
// stop and is a start; after "Gut, " the comma says no. A line break on the way or nothing but
// blanks before it also counts as a start. Without a blank in between the answer is no, so the "b"
// in "z.b" does not become a capital. A closing quotation mark after the full stop gives no too.
bool Ersetzungsregel::istSatzanfang(QStringView text, qsizetype p)
{
    // Clamped first: an empty text with a position past its end is the start of the text.
    p = std::min(p, text.size());
    if (p <= 0)
        return true;
    const QChar davor = text[p - 1];
    if (davor.isSurrogate())
        return false;
    // Tested before the general blank test, so that a break that also counts as a blank is not
    // merely skipped.
    if (Zeichenklassen::zeilenumbruch(davor.unicode()))
        return true;
    if (!Zeichenklassen::leerraum(davor.unicode()))
        return false;
    for (qsizetype i = p - 2; i >= 0; --i) {
        const QChar c = text[i];
        if (c.isSurrogate())
            return false;
        if (Zeichenklassen::zeilenumbruch(c.unicode()))
            return true;
        if (Zeichenklassen::leerraum(c.unicode()))
            continue;
        return satzendeZeichen().contains(c);
    }
    return true;
}

// Raises only the first character, "guten tag" to "Guten tag". A capital anywhere means the
// spelling is deliberate, so "iPhone" stays as it is even at the start of a sentence.
QString Ersetzungsregel::grossschreibungUebernehmen(const QString& ersatz, const Sprachprofil& sprache)
{
    if (ersatz.isEmpty())
        return ersatz;
    const Graphemfolge zeichen(ersatz);
    for (qsizetype i = 0; i < zeichen.size(); ++i) {
        if (Zeichenklassen::istGross(zeichen[i]))
            return ersatz;
    }
    return Schreibung::titelZeichen(zeichen[0], sprache.locale()) + zeichen.abschnitt(1, zeichen.size());
}

QString Ersetzungsregel::anwenden(const QList<Ersetzungsregel>& regeln, const QString& text,
                                  const Sprachprofil& sprache)
{
    if (regeln.isEmpty())
        return text;
    const QByteArray locale = sprache.locale();
    const bool eigenesI = hatEigenesI(locale);
    // Text, forms and targets are all brought to NFC, or an "ü" made of two code points would not
    // match one made of a single code point.
    QString arbeit = Schreibung::nfc(text);
    bool geaendert = false;

    // Later rules see the output of earlier ones: with a to b followed by b to c, an "a" ends up
    // as "c".
    for (const Ersetzungsregel& regel : regeln) {
        const QString ziel = Schreibung::nfc(regel.zu);
        const QStringView erstes = Grapheme::erstes(ziel);
        // True only if the first character has a different uppercase, so targets starting with a
        // digit, a symbol or a capital skip the check for a sentence start.
        const bool beginntKlein = !ziel.isEmpty() && Schreibung::gross(erstes, locale) != erstes;
        QString grossZiel; // computed on first need
        // A seeded symbol's name keeps its word where it is plainly a noun or a name.
        const bool saatregel = StarterWortschatz::istSaatregel(regel);

        QStringList formen{regel.von};
        if (regel.varianten)
            formen += *regel.varianten;
        for (const QString& roheForm : formen) {
            const QString form = Schreibung::nfc(Zeichenklassen::ohneRand(roheForm).toString());
            // The comparison is exact, so a form that differs from the target only in case,
            // "github" for "GitHub", is still applied.
            if (form.isEmpty() || form == ziel)
                continue;
            const std::shared_ptr<const Muster> muster =
                brauchtFaltung(form, locale, eigenesI)
                    ? Muster::gespeichert(faltungsMuster(form, sprache))
                    : Muster::gespeichert(wortMuster(form, sprache), Muster::Option::grossKleinEgal);
            // A pattern that does not compile costs only this form; the other variants and rules
            // still run.
            if (!muster->gueltig())
                continue;
            // The positions refer to `arbeit`, which therefore must not change before the loop
            // over the matches is done.
            const QList<Treffer> treffer = muster->alle(arbeit);
            if (treffer.isEmpty())
                continue;
            // Built front to back; every decision looks at the text as it was before this form.
            QString neu;
            neu.reserve(arbeit.size() + treffer.size() * ziel.size());
            qsizetype bisher = 0;
            bool ersetzt = false;
            for (const Treffer& t : treffer) {
                neu += QStringView(arbeit).mid(bisher, t.anfang() - bisher);
                bisher = t.ende();
                if (saatregel &&
                    StarterWortschatz::symbolnameBleibtWort(QStringView(arbeit).left(t.anfang()), t.in(arbeit),
                                                            QStringView(arbeit).mid(t.ende()))) {
                    // Puts the match back as it was found. If this happens to all matches,
                    // `ersetzt` stays false and the text built here is dropped.
                    neu += t.in(arbeit);
                    continue;
                }
                ersetzt = true;
                if (beginntKlein && istSatzanfang(arbeit, t.anfang())) {
                    // Null means not yet computed. The target cannot be empty at this point
                    // because beginntKlein rules that out, so the work is done once per rule.
                    if (grossZiel.isNull())
                        grossZiel = grossschreibungUebernehmen(ziel, sprache);
                    neu += grossZiel;
                } else {
                    neu += ziel;
                }
            }
            if (!ersetzt)
                continue;
            // Adds the rest after the last match; without it the text would end there.
            neu += QStringView(arbeit).mid(bisher);
            arbeit = neu;
            geaendert = true;
        }
    }
    // If nothing was replaced, the caller gets its own text back and not the NFC copy, so an
    // untouched text keeps its exact code units.
    return geaendert ? arbeit : text;
}
