#pragma once

#include "textregeln/Sprachprofil.h"

#include <QString>

// Comparison of vocabulary terms. The vocabulary list itself lives with the history and sync;
// this is the one comparison every part of the system uses.
namespace Wortschatz {

// Whether two terms are the same word in this language: each is brought into NFC, lower-cased
// under the profile's locale and brought into NFC again. Nothing is trimmed ("Straße" and
// "STRASSE" differ; a precomposed "É" equals "E" + combining acute).
bool normalisiert(const QString& a, const QString& b, const Sprachprofil& profil);
// The form that comparison uses.
QString vergleichsform(const QString& begriff, const Sprachprofil& profil);

} // namespace Wortschatz
