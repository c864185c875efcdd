/*
 * Each function parses its tag into an ICU locale with ausTag, lets ICU work on that local object
 * and converts the result back. On failure the two functions that rewrite a tag return it
 * unchanged, while those that look something up return an empty value.
 */
#include "textregeln/Gebietsschema.h"

#include "textregeln/IcuText.h"

#include <unicode/locid.h>

namespace {

std::optional<icu::Locale> ausTag(const QString& tag)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.trimmed().toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus())
        return std::nullopt;
    return locale;
}

// `ersatz` is the caller's own tag, handed back when ICU cannot write the locale as one.
QString alsTag(const icu::Locale& locale, const QString& ersatz)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || tag.empty())
        return ersatz;
    return QString::fromStdString(tag);
}

} // namespace

QString Gebietsschema::wahrscheinlicheTeile(const QString& tag)
{
    auto locale = ausTag(tag);
    if (!locale)
        return tag;
    UErrorCode status = U_ZERO_ERROR;
    locale->addLikelySubtags(status);
    return U_FAILURE(status) ? tag : alsTag(*locale, tag);
}

QString Gebietsschema::knappsteForm(const QString& tag)
{
    auto locale = ausTag(tag);
    if (!locale)
        return tag;
    UErrorCode status = U_ZERO_ERROR;
    locale->minimizeSubtags(status);
    return U_FAILURE(status) ? tag : alsTag(*locale, tag);
}

// The script is read after the likely subtags are filled in, since "zh-TW" itself names none.
QString Gebietsschema::wahrscheinlicheSchrift(const QString& tag)
{
    auto locale = ausTag(tag);
    if (!locale)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    locale->addLikelySubtags(status);
    return U_FAILURE(status) ? QString() : QString::fromLatin1(locale->getScript());
}

QString Gebietsschema::anzeigeName(const QString& tag, const QString& inSprache)
{
    auto locale = ausTag(tag);
    auto anzeige = ausTag(inSprache);
    // A tag such as "und" parses but has no language, so there is nothing to name.
    if (!locale || !anzeige || QByteArray(locale->getLanguage()).isEmpty())
        return {};
    icu::UnicodeString name;
    locale->getDisplayName(*anzeige, name);
    return IcuText::zuQString(name);
}

QByteArray Gebietsschema::icuKennung(const QString& tag)
{
    auto locale = ausTag(tag);
    // The name belongs to the local locale; QByteArray copies it before that is destroyed.
    return locale ? QByteArray(locale->getName()) : QByteArray();
}
