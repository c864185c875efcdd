/*
 * Maps the six dictation modes between enum value, stored id and German name, all through one
 * table. Stored text passes through kennungVon, which turns an id or a German name into the id,
 * and the functions that read, store or show names build on that id. The user's own names sit in
 * the settings store under a key made from the id, and anzeigeName prefers them over the
 * translated built-in title.
 */
#include "grund/DictationMode.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>

namespace {

struct Zeile {
    DictationMode::Fall fall;
    const char16_t* kennung;
    const char16_t* name;
};

// The rows must stand in the order of the enum Fall, since kennung and symbolName use the enum
// value as the index: email is 1 and so reads the second row.
constexpr std::array<Zeile, 6> tabelle{{
    {DictationMode::message, u"message", u"Nachricht"},
    {DictationMode::email, u"email", u"E-Mail"},
    {DictationMode::note, u"note", u"Notiz"},
    {DictationMode::aiPrompt, u"ai_prompt", u"KI-Prompt"},
    {DictationMode::custom, u"custom", u"Eigen"},
    {DictationMode::raw, u"raw", u"Nur Transkript"},
}};

QString text(const char16_t* t)
{
    // Without a length, fromUtf16 reads up to the terminating zero, which the u"" literals carry.
    return QString::fromUtf16(t);
}

QString namensSchluessel(const QString& kennung)
{
    return Einstellung::modusName.name(kennung);
}

} // namespace

QString DictationMode::kennung() const
{
    return text(tabelle[m_fall].kennung);
}

QString DictationMode::symbolName() const
{
    return text(tabelle[m_fall].name);
}

const std::array<DictationMode, 6>& DictationMode::alle()
{
    static const std::array<DictationMode, 6> liste{message, email, note, aiPrompt, custom, raw};
    return liste;
}

std::optional<QString> DictationMode::kennungVon(const QString& gespeichert)
{
    // Ids get a full pass before names, so an id would win over an equal name. "ai_prompt" comes
    // back as it is, "KI-Prompt" gives "ai_prompt", and "ki-prompt" gives none.
    for (const Zeile& z : tabelle) {
        if (gespeichert == text(z.kennung))
            return gespeichert;
    }
    for (const Zeile& z : tabelle) {
        if (gespeichert == text(z.name))
            return text(z.kennung);
    }
    return std::nullopt;
}

std::optional<DictationMode> DictationMode::aus(const QString& gespeichert)
{
    const auto id = kennungVon(gespeichert);
    if (!id)
        return std::nullopt;
    for (const Zeile& z : tabelle) {
        if (*id == text(z.kennung))
            return DictationMode(z.fall);
    }
    return std::nullopt;
}

std::optional<QString> DictationMode::deutscherName(const QString& kennung)
{
    for (const Zeile& z : tabelle) {
        if (kennung == text(z.kennung))
            return text(z.name);
    }
    return std::nullopt;
}

std::optional<QString> DictationMode::name(const QString& gespeichert, const UserDefaults* speicher)
{
    const auto id = kennungVon(gespeichert);
    if (!id || !speicher)
        return std::nullopt;
    const QString wert = speicher->string(namensSchluessel(*id)).value_or(QString()).trimmed();
    if (wert.isEmpty())
        return std::nullopt;
    return wert;
}

void DictationMode::nameSetzen(const QString& name, const QString& gespeichert, UserDefaults* speicher)
{
    const auto id = kennungVon(gespeichert);
    if (!id || !speicher)
        return;
    const QString getrimmt = name.trimmed();
    if (getrimmt.isEmpty())
        speicher->remove(namensSchluessel(*id));
    else
        speicher->set(namensSchluessel(*id), getrimmt);
}

QString DictationMode::lokalisierterName(const QString& gespeichert)
{
    const QString id = kennungVon(gespeichert).value_or(gespeichert);
    const auto deutsch = deutscherName(id);
    if (!deutsch)
        return gespeichert;
    // The German name is its own translation key; without a translation it is shown as is.
    return QCoreApplication::translate("DictationMode", deutsch->toUtf8().constData());
}

QString DictationMode::anzeigeName() const
{
    // Own names are looked up by id, so the ids have to be migrated before the lookup below.
    Einstellungen::modusKennungenMigrieren();
    if (const auto eigener = name(kennung(), &Einstellung::speicher()))
        return *eigener;
    return lokalisierterName(kennung());
}
