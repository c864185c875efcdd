/*
 * Answers what the dictation needs to know from the stored settings: mode, style text, vocabulary,
 * keys, model names and server addresses. The getters for mode and style first bring stored mode
 * names into id form, since every later comparison and key name works with ids. The style text
 * then comes from the custom style, from the active own mode or from the addon stored for that
 * mode. The API key comes from the keychain instead of the settings store, and the privacy link
 * from a build constant.
 */
#include "grund/Einstellungen.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"

#include <QUrl>

#include <mutex>

namespace {

UserDefaults& standard()
{
    return Einstellung::speicher();
}

// Reads by raw name because the last part of a family key is only known at run time. A missing
// value and one of pure white space both come back as empty text.
QString getrimmt(const QString& schluessel)
{
    return standard().string(schluessel).value_or(QString()).trimmed();
}

// Moves "styleAddon.<German name>" to "styleAddon.<id>" unless the id key already holds a text.
bool styleAddonsVerschieben(UserDefaults& s)
{
    bool geaendert = false;
    for (const DictationMode modus : DictationMode::alle()) {
        const QString alt = Einstellung::styleAddon.name(modus.symbolName());
        const QString neu = Einstellung::styleAddon.name(modus.kennung());
        // A text already stored under the id wins and the old one is dropped.
        if (const auto text = s.string(alt)) {
            if (!s.string(neu)) {
                s.set(neu, *text);
                geaendert = true;
            }
        }
        // Checked apart from the text above, so an old key goes away even if its value is not a
        // text and nothing could be moved.
        if (s.isStored(alt)) {
            s.remove(alt);
            geaendert = true;
        }
    }
    return geaendert;
}

// Rewrites one stored mode to its id. A missing value, an unknown name and a value that already is
// the id are left alone and count as unchanged.
bool modusNormalisieren(UserDefaults& s, const QString& schluessel)
{
    const auto wert = s.string(schluessel);
    if (!wert)
        return false;
    const auto id = DictationMode::kennungVon(*wert);
    if (!id || *id == *wert)
        return false;
    s.set(schluessel, *id);
    return true;
}

} // namespace

namespace Einstellungen {

// Each half has its own flag, written as its last step: a run that ends early is repeated at the
// next start. Repeating is harmless, because moved keys are gone by then and ids map to
// themselves.
bool kennungenMigrieren(UserDefaults& speicher, UserDefaults& prozessSpeicher)
{
    bool geaendert = false;
    const QString flagW11 = Einstellung::migriertModusKennungen.name();
    if (!speicher.boolean(flagW11)) {
        geaendert |= modusNormalisieren(speicher, Einstellung::dictationMode.name());
        geaendert |= styleAddonsVerschieben(speicher);
        for (const DictationMode modus : DictationMode::alle()) {
            const QString alt = Einstellung::kbAddon.name(modus.symbolName());
            const QString neu = Einstellung::kbAddon.name(modus.kennung());
            if (speicher.contains(alt)) {
                // The switch is read with boolean(), so it arrives under the id as a plain switch.
                // As with the style texts, a value already stored under the id is kept.
                if (!speicher.contains(neu))
                    speicher.set(neu, speicher.boolean(alt));
                speicher.remove(alt);
                geaendert = true;
            }
        }
        speicher.set(flagW11, true);
    }
    const QString flagProzess = Einstellung::migriertModusKennungenProzess.name();
    if (!prozessSpeicher.boolean(flagProzess)) {
        geaendert |= modusNormalisieren(prozessSpeicher, Einstellung::modeAlt.name());
        geaendert |= styleAddonsVerschieben(prozessSpeicher);
        const QString modiSchluessel = Einstellung::mitschriftModi.name();
        if (auto modi = prozessSpeicher.stringArray(modiSchluessel)) {
            // Unknown names stay as they are. Sorting has to follow the mapping, since the ids may
            // order differently from the old names. The list is written back and reported as
            // changed even if it was in id form before.
            for (QString& m : *modi)
                m = DictationMode::kennungVon(m).value_or(m);
            modi->sort();
            prozessSpeicher.set(modiSchluessel, *modi);
            geaendert = true;
        }
        prozessSpeicher.set(flagProzess, true);
    }
    return geaendert;
}

void modusKennungenMigrieren()
{
    static std::once_flag einmal;
    // Threads that arrive during the migration wait until it is done. Code inside it must not call
    // diktatModus() or another getter that ends up here again, as re-entering the same once_flag
    // can deadlock.
    std::call_once(einmal, [] { kennungenMigrieren(standard(), standard()); });
}

QString spracheOderUnbestimmt(const QString& sprachCode)
{
    // Asks the store itself, because sprachCode() would answer "de-DE" and hide that no language
    // was ever stored.
    if (!standard().contains(Einstellung::languageCode.name()) && Einstellung::spracheUnbestimmt.lesen())
        return QStringLiteral("und");
    return sprachCode;
}

QString sprachCode()
{
    return Einstellung::languageCode.lesen();
}

QString diktatModus()
{
    modusKennungenMigrieren();
    // gespeichert() instead of lesen(): the latter would fill in "message" and the legacy key
    // below would never be asked.
    if (const auto modus = Einstellung::dictationMode.gespeichert())
        return *modus;
    if (const auto alt = Einstellung::modeAlt.gespeichert())
        return *alt;
    return Einstellung::dictationMode.vorgabeWert();
}

QString customStyle()
{
    return Einstellung::customStyle.lesen().trimmed();
}

QString styleAddon(DictationMode modus)
{
    modusKennungenMigrieren();
    return getrimmt(Einstellung::styleAddon.name(modus.kennung()));
}

// The sentence of the active own mode replaces the addon only while its base equals the current
// dictation mode, and only for that base. With base and dictation mode both "message", asking for
// message gives the sentence, while any other mode still gives its own addon.
QString stilFuerModus(DictationMode modus)
{
    modusKennungenMigrieren();
    const auto aktiver = EigenerModus::aktiver(&standard());
    if (!aktiver || aktiver->grundlage != diktatModus())
        return styleAddon(modus);
    // A base that is no known mode is treated as message.
    const DictationMode grundlage = DictationMode::aus(aktiver->grundlage).value_or(DictationMode::message);
    // A blank sentence is returned as empty text; it does not fall back to the addon.
    if (grundlage == modus)
        return aktiver->satz.trimmed();
    return styleAddon(modus);
}

QString stilText(DictationMode modus)
{
    return modus == DictationMode::custom ? customStyle() : stilFuerModus(modus);
}

QStringList eigenerWortschatz()
{
    return wortschatzBegriffe(Einstellung::customVocabulary.lesen());
}

bool istWortschatzTrenner(QChar c)
{
    // A vocabulary text synced from another system may end its lines in CR LF, CR alone or the
    // Unicode line and paragraph separators; none of them may stay in a term.
    return c == u',' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

QStringList wortschatzBegriffe(const QString& text)
{
    QStringList begriffe;
    qsizetype anfang = 0;
    // Runs one step past the last character so that the end of the text closes the last term. In "
    // Kafka, ,Qt" the cuts at 6, 8 and 11 give "Kafka", an empty piece that is dropped, and "Qt".
    // Repeated terms are kept.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The length test must come first: at i == size there is no character to look at.
        if (i < text.size() && !istWortschatzTrenner(text.at(i)))
            continue;
        // Line breaks are separators already: only horizontal white space is left to trim.
        qsizetype a = anfang;
        qsizetype e = i;
        while (a < e && text.at(a).isSpace())
            ++a;
        while (e > a && text.at(e - 1).isSpace())
            --e;
        if (e > a)
            begriffe.append(text.mid(a, e - a));
        anfang = i + 1;
    }
    return begriffe;
}

bool istElevenLabsSchluessel(const QString& schluessel)
{
    // Only the prefix counts, case included. The underscore is what tells this form from OpenAI's
    // hyphen, so no key matches both.
    return schluessel.startsWith(QStringLiteral("sk_"));
}

bool istOpenAISchluessel(const QString& schluessel)
{
    return schluessel.startsWith(QStringLiteral("sk-"));
}

bool istGoogleSchluessel(const QString& schluessel)
{
    return schluessel.startsWith(QStringLiteral("AIza"));
}

std::optional<QString> openAISchluessel()
{
    const auto dientErkennung = [](const QString& k) { return istOpenAISchluessel(k) || istElevenLabsSchluessel(k); };
    const QString cloud = Keychain::lesen(Keychain::cloudKonto()).value_or(QString());
    Keychain::migrieren();
    // Read only after migrieren(), so that a key the migration places in this account is found in
    // the same call.
    const QString cleanup = Keychain::lesen(Keychain::cleanupKonto()).value_or(QString());
    // The cloud key goes first. A missing key is empty text and fails the test, and so does one in
    // Google's form, which lets the second account still supply a usable key.
    for (const QString& kandidat : {cloud, cleanup}) {
        if (dientErkennung(kandidat))
            return kandidat;
    }
    return std::nullopt;
}

QString cloudTranscribeModel()
{
    const QString eigenes = Einstellung::cloudOpenAIModel.lesen();
    // An empty text counts as no choice, so clearing the setting returns to the remote flag and
    // its default.
    if (!eigenes.isEmpty())
        return eigenes;
    return Einstellung::labsCloudTranscribeModel.lesen();
}

QString lokalesModellAdresse()
{
    // Trimming makes an address of pure white space read as none set.
    return Einstellung::lokalesModellAdresse.lesen().trimmed();
}

QString lokalesModellName()
{
    return Einstellung::lokalesModellName.lesen().trimmed();
}

QString webdavAdresse()
{
    return Einstellung::webdavAdresse.lesen().trimmed();
}

QString webdavBenutzer()
{
    return Einstellung::webdavBenutzer.lesen().trimmed();
}

QString cleanupGeminiModel()
{
    return Einstellung::cleanupGeminiModel.lesen();
}

} // namespace Einstellungen

namespace Datenschutz {

std::optional<QString> link()
{
    // The maker's site is build-time configuration; without one there is no page to link to.
    const QUrl basis(QStringLiteral(WORTFANG_WEBSEITE));
    if (!basis.isValid() || basis.scheme() != u"https" || basis.host().isEmpty())
        return std::nullopt;
    QUrl seite = basis;
    QString pfad = seite.path();
    // Strips trailing slashes so the join has exactly one: "/a//" becomes "/a/datenschutz.html",
    // and a bare "/" becomes "/datenschutz.html".
    while (pfad.endsWith(u'/'))
        pfad.chop(1);
    seite.setPath(pfad + QStringLiteral("/datenschutz.html"));
    return seite.toString();
}

} // namespace Datenschutz
