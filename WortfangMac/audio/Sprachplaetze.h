#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class UserDefaults;

// When each reserved language was last prepared ("sprachplaetzeZuletztGenutzt": BCP 47 tag ->
// seconds since 1970). A stored dictionary holding anything but numbers reads as empty and is
// replaced at the next write.
namespace Sprachplaetze {

// The reserved languages other than `gewuenscht`, least recently used first (no entry counts as
// 0; equal times keep the given order).
QStringList freigabeKandidaten(const QStringList& reserviert, const QString& gewuenscht, UserDefaults& defaults);
void merken(const QString& tag, const QDateTime& zeit, UserDefaults& defaults);
void vergessen(const QString& tag, UserDefaults& defaults);

} // namespace Sprachplaetze
