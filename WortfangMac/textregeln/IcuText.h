#pragma once

#include <QString>
#include <QStringView>

#include <unicode/unistr.h>

// Bridges between Qt's and ICU's UTF-16 strings. Both hold UTF-16 code units, so a view costs
// nothing: an ICU string can alias a Qt buffer read-only, and positions stay UTF-16 offsets.
namespace IcuText {

// A read-only ICU string over the view's units; valid only while the view's buffer lives.
inline icu::UnicodeString alias(QStringView text)
{
    return icu::UnicodeString(false, icu::ConstChar16Ptr(reinterpret_cast<const char16_t*>(text.utf16())),
                              static_cast<int32_t>(text.size()));
}

inline QString zuQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace IcuText
