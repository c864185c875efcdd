// The instruction texts and worked examples of the on-device sessions. Both live as data in the
// resource files politur/daten/anweisungen.json and vorrunden.json, read once on first use.

#include "politur/LocalPolishService.h"

#include "grund/DiagnoseLog.h"
#include "textregeln/Sprachprofil.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace LocalPolishService {

namespace {

// A file that cannot be opened is logged and gives an empty object. Content that does not parse,
// or whose top level is no object, ends as an empty object too, so callers look values up without
// a check.
QJsonObject datei(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) {
        DiagnoseLog::schreiben(u"LocalPolish: "_s + pfad + u" fehlt"_s);
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Each text as its lines joined by line feeds.
const QHash<QString, QString>& texte()
{
    // The initialiser of a local static runs once, even when several threads arrive together, and
    // the table is not changed afterwards.
    static const QHash<QString, QString> tabelle = [] {
        QHash<QString, QString> t;
        const QJsonObject alle = datei(u":/politur/anweisungen.json"_s).value(u"texte"_s).toObject();
        for (auto it = alle.constBegin(); it != alle.constEnd(); ++it) {
            QStringList zeilen;
            // An entry that is no array reads as an empty one and is stored as an empty text.
            for (const QJsonValue& z : it.value().toArray())
                zeilen.append(z.toString());
            t.insert(it.key(), zeilen.join(u'\n'));
        }
        return t;
    }();
    return tabelle;
}

const QHash<QString, QList<Vorrunde>>& listen()
{
    static const QHash<QString, QList<Vorrunde>> tabelle = [] {
        QHash<QString, QList<Vorrunde>> t;
        const QJsonObject daten = datei(u":/politur/vorrunden.json"_s);
        // Both groups land in one table under the bare list name. Names must differ across the
        // groups: `insert` replaces, so a repeated name would keep only its "ton" list.
        for (const QString& gruppe : {u"politur"_s, u"ton"_s}) {
            const QJsonObject g = daten.value(gruppe).toObject();
            for (auto it = g.constBegin(); it != g.constEnd(); ++it) {
                QList<Vorrunde> liste;
                for (const QJsonValue& paar : it.value().toArray())
                    liste.append({paar[u"raw"_s].toString(), paar[u"clean"_s].toString()});
                t.insert(it.key(), liste);
            }
        }
        return t;
    }();
    return tabelle;
}

QString text(const QString& name)
{
    // An unknown name gives a null string, not an error, so a key renamed in the resource file
    // must be renamed in the code too.
    return texte().value(name);
}

QString tonName(TonStufe2::Variante variante)
{
    switch (variante) {
    case TonStufe2::Variante::foermlich:
        return u"foermlich"_s;
    case TonStufe2::Variante::perSie:
        return u"perSie"_s;
    case TonStufe2::Variante::perDu:
        return u"perDu"_s;
    case TonStufe2::Variante::kurz:
        return u"kurz"_s;
    case TonStufe2::Variante::sachlich:
        return u"sachlich"_s;
    }
    return QString();
}

} // namespace

// The base language decides first, then the mode. German picks a complete text; the other
// languages start from one shared text and append a rule for some modes. E-mail gets such a rule
// in English only.
QString instruktionen(DictationMode modus, const QString& sprache)
{
    const QString basis = Sprachprofil::basisSprache(sprache);
    if (basis == u"de") {
        switch (modus.fall()) {
        case DictationMode::email:
            return text(u"deMail"_s);
        case DictationMode::aiPrompt:
            return text(u"dePrompt"_s);
        case DictationMode::note:
            return text(u"deNotiz"_s);
        default:
            return text(u"deAllgemein"_s);
        }
    }
    // The appended rules stand after the text's last line, the output line.
    auto mit = [](const QString& grund, const QString& regel) { return QString(grund + u'\n' + text(regel)); };
    if (basis == u"en") {
        switch (modus.fall()) {
        case DictationMode::email:
            return mit(text(u"englisch"_s), u"englischMailRegel6"_s);
        case DictationMode::note:
            return mit(text(u"englisch"_s), u"englischNotizRegel6"_s);
        case DictationMode::aiPrompt:
            return mit(text(u"englisch"_s), u"englischPromptRegel6"_s);
        default:
            return text(u"englisch"_s);
        }
    }
    switch (modus.fall()) {
    case DictationMode::note:
        return mit(text(u"jedeSprache"_s), u"deutschNotizRegel6"_s);
    case DictationMode::aiPrompt:
        return mit(text(u"jedeSprache"_s), u"deutschPromptRegel6"_s);
    default:
        return text(u"jedeSprache"_s);
    }
}

QList<Vorrunde> vorrundenListe(const QString& name)
{
    return listen().value(name);
}

// `segmentPolieren` calls this again with the arguments it gave `sitzung`, to hand the clean-up
// the clean sides of the examples the model saw, so the result must depend on the arguments alone.
// Languages other than German and English get no examples.
QList<Vorrunde> vorrunden(DictationMode modus, const QString& sprache, bool kurz)
{
    const QString basis = Sprachprofil::basisSprache(sprache);
    if (basis != u"de" && basis != u"en")
        return {};
    const QString vor = basis == u"de" ? u"de"_s : u"en"_s;
    const QList<Vorrunde> grundliste = vorrundenListe(vor + (kurz ? u"Kurz"_s : u"Lang"_s));
    switch (modus.fall()) {
    case DictationMode::email:
        // A short German e-mail segment gets "deKurz" followed by "deMail", a long one "deMail"
        // without "deLang".
        return kurz ? grundliste + vorrundenListe(vor + u"Mail"_s) : vorrundenListe(vor + u"Mail"_s);
    case DictationMode::aiPrompt:
        return grundliste + vorrundenListe(vor + u"Prompt"_s);
    case DictationMode::note:
        return grundliste + vorrundenListe(vor + u"Notiz"_s);
    default:
        return grundliste;
    }
}

QString tonInstruktionen(TonStufe2::Variante variante)
{
    // The example list's name with a capital first letter forms the instruction's key: "perSie"
    // leads to "tonPerSie".
    QString name = tonName(variante);
    name[0] = name[0].toUpper();
    return text(u"ton"_s + name);
}

QList<Vorrunde> tonVorrunden(TonStufe2::Variante variante)
{
    return vorrundenListe(tonName(variante));
}

// `kurz` changes the examples only; the instruction is the same for short and long segments.
Sitzung sitzung(DictationMode modus, const QString& sprache, bool kurz)
{
    return Sitzung{instruktionen(modus, sprache), vorrunden(modus, sprache, kurz)};
}

// No language is passed: `tonStufe` turns away text that is not German before it asks for a
// session.
Sitzung tonSitzung(TonStufe2::Variante variante)
{
    return Sitzung{tonInstruktionen(variante), tonVorrunden(variante)};
}

// One shared object holding the defaults of `Optionen`, used by the polish and the tone stage
// alike, so a changed default reaches both.
const Optionen& optionen()
{
    static const Optionen greedy;
    return greedy;
}

} // namespace LocalPolishService
