#include "grund/Einstellungen.h"

#include "grund/EigenerModus.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"

#include <QUrl>

#include <mutex>

namespace {

UserDefaults& standard()
{
    return UserDefaults::standard();
}

QString getrimmt(const QString& schluessel)
{
    return standard().string(schluessel).value_or(QString()).trimmed();
}

// Moves "styleAddon.<German name>" to "styleAddon.<id>" unless the id key already holds a text.
bool styleAddonsVerschieben(UserDefaults& s)
{
    bool geaendert = false;
    for (const DictationMode modus : DictationMode::alle()) {
        const QString alt = QStringLiteral("styleAddon.") + modus.symbolName();
        const QString neu = QStringLiteral("styleAddon.") + modus.kennung();
        if (const auto text = s.string(alt)) {
            if (!s.string(neu)) {
                s.set(neu, *text);
                geaendert = true;
            }
        }
        if (s.isStored(alt)) {
            s.remove(alt);
            geaendert = true;
        }
    }
    return geaendert;
}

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

bool kennungenMigrieren(UserDefaults& speicher, UserDefaults& prozessSpeicher)
{
    bool geaendert = false;
    const QString flagW11 = QStringLiteral("migriertModusKennungenW11");
    if (!speicher.boolean(flagW11)) {
        geaendert |= modusNormalisieren(speicher, QStringLiteral("dictation_mode"));
        geaendert |= styleAddonsVerschieben(speicher);
        for (const DictationMode modus : DictationMode::alle()) {
            const QString alt = QStringLiteral("kb_addon_") + modus.symbolName();
            const QString neu = QStringLiteral("kb_addon_") + modus.kennung();
            if (speicher.contains(alt)) {
                if (!speicher.contains(neu))
                    speicher.set(neu, speicher.boolean(alt));
                speicher.remove(alt);
                geaendert = true;
            }
        }
        speicher.set(flagW11, true);
    }
    const QString flagProzess = QStringLiteral("migriertModusKennungenW11Prozess");
    if (!prozessSpeicher.boolean(flagProzess)) {
        geaendert |= modusNormalisieren(prozessSpeicher, QStringLiteral("mode"));
        geaendert |= styleAddonsVerschieben(prozessSpeicher);
        const QString modiSchluessel = QStringLiteral("mitschriftModi");
        if (auto modi = prozessSpeicher.stringArray(modiSchluessel)) {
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
    std::call_once(einmal, [] { kennungenMigrieren(standard(), standard()); });
}

QString spracheOderUnbestimmt(const QString& sprachCode)
{
    if (!standard().contains(QStringLiteral("languageCode")) && standard().boolean(QStringLiteral("spracheUnbestimmt")))
        return QStringLiteral("und");
    return sprachCode;
}

QString sprachCode()
{
    return standard().string(QStringLiteral("languageCode")).value_or(QStringLiteral("de-DE"));
}

QString diktatModus()
{
    modusKennungenMigrieren();
    if (const auto modus = standard().string(QStringLiteral("dictation_mode")))
        return *modus;
    if (const auto alt = standard().string(QStringLiteral("mode")))
        return *alt;
    return QStringLiteral("message");
}

QString customStyle()
{
    return getrimmt(QStringLiteral("customStyle"));
}

QString styleAddon(DictationMode modus)
{
    modusKennungenMigrieren();
    return getrimmt(QStringLiteral("styleAddon.") + modus.kennung());
}

QString stilFuerModus(DictationMode modus)
{
    modusKennungenMigrieren();
    const auto aktiver = EigenerModus::aktiver(&standard());
    if (!aktiver || aktiver->grundlage != diktatModus())
        return styleAddon(modus);
    const DictationMode grundlage = DictationMode::aus(aktiver->grundlage).value_or(DictationMode::message);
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
    return wortschatzBegriffe(standard().string(QStringLiteral("customVocabulary")).value_or(QString()));
}

QStringList wortschatzBegriffe(const QString& text)
{
    QStringList begriffe;
    for (const QString& zeile : text.split(u'\n')) {
        for (const QString& stueck : zeile.split(u',')) {
            // Line breaks are separators already; only horizontal white space is trimmed here.
            qsizetype anfang = 0;
            qsizetype ende = stueck.size();
            const auto horizontal = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
            while (anfang < ende && horizontal(stueck.at(anfang)))
                ++anfang;
            while (ende > anfang && horizontal(stueck.at(ende - 1)))
                --ende;
            const QString begriff = stueck.mid(anfang, ende - anfang);
            if (!begriff.isEmpty())
                begriffe.append(begriff);
        }
    }
    return begriffe;
}

bool istElevenLabsSchluessel(const QString& schluessel)
{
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
    const QString cleanup = Keychain::lesen(Keychain::cleanupKonto()).value_or(QString());
    for (const QString& kandidat : {cloud, cleanup}) {
        if (dientErkennung(kandidat))
            return kandidat;
    }
    return std::nullopt;
}

QString cloudTranscribeModel()
{
    const QString eigenes = standard().string(QStringLiteral("cloudOpenAIModel")).value_or(QString());
    if (!eigenes.isEmpty())
        return eigenes;
    if (const auto labs = standard().string(QStringLiteral("labs.cloudTranscribeModel")))
        return *labs;
    return QStringLiteral("gpt-transcribe");
}

QString lokalesModellAdresse()
{
    return standard().string(QStringLiteral("lokalesModellAdresse")).value_or(QString()).trimmed();
}

QString lokalesModellName()
{
    return standard().string(QStringLiteral("lokalesModellName")).value_or(QString()).trimmed();
}

QString webdavAdresse()
{
    return standard().string(QStringLiteral("webdavAdresse")).value_or(QString()).trimmed();
}

QString webdavBenutzer()
{
    return standard().string(QStringLiteral("webdavBenutzer")).value_or(QString()).trimmed();
}

QString cleanupGeminiModel()
{
    return standard().string(QStringLiteral("cleanupGeminiModel")).value_or(QStringLiteral("gemini-3.1-flash-lite"));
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
    while (pfad.endsWith(u'/'))
        pfad.chop(1);
    seite.setPath(pfad + QStringLiteral("/datenschutz.html"));
    return seite.toString();
}

} // namespace Datenschutz
