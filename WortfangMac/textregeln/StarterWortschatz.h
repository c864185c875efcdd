#pragma once

#include "textregeln/Ersetzungsregel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class UserDefaults;

// The replacement rules (and vocabulary terms) a German installation starts with, in numbered
// versions. Each version is added once, at start-up, without duplicating what the user has.
//
// The vocabulary list, the sync time stamps and the one-time mode-id migration belong to other
// parts of the application; the start-up code hands them in as `Dienste`, so this stays a leaf.
namespace StarterWortschatz {

struct Saat {
    QList<Ersetzungsregel> regeln;
    QStringList begriffe;
};

// The seeds in version order; version n is at index n - 1.
const QList<Saat>& saaten();

struct Dienste {
    // Adds a term to the vocabulary list; true only when it was newly added.
    std::function<bool(const QString& begriff)> begriffAufnehmen;
    // Sets both local sync change times to one second after the epoch, so the server copy wins.
    std::function<void()> zeitstempelZuruecksetzen;
    // The one-time migration of stored mode ids; runs before the rules are loaded.
    std::function<void()> modusKennungenMigrieren;
};

// Applies the versions not yet applied, when the dictation language ("languageCode", default
// "de-DE") is German. Records "starterWortschatzSaat"; saves and resets the sync times only when
// something was added. Runs on the main thread.
void saeen(UserDefaults& speicher, const Dienste& dienste);
void saeen(const Dienste& dienste); // the standard domain

// Whether a new rule would duplicate a form (its `von` or a variant) of an existing rule, compared
// as vocabulary terms under the German profile. `zu` takes no part.
bool kollidiert(const QString& von, const std::optional<QStringList>& varianten,
                const QList<Ersetzungsregel>& vorhandene);

// Whether `regel` is a seeded rule as it was seeded (its `von` and `zu` unchanged; variants the user
// added do not matter): it writes a symbol for the symbol's spoken name ("Tilde" -> "~"). A rule the
// user wrote or changed applies as written.
bool istSaatregel(const Ersetzungsregel& regel);
// Whether a seeded symbol name (`wort`, as written) between the texts `davor` and `danach` stays a
// word: after an article, demonstrative or possessive it is the noun ("die Tilde steht über dem
// n", "der Schrägstrich ist falsch herum"); after a title or kin word, or after an article or
// possessive and a person ("meine Freundin Tilde kommt auch"), a name ("Tante Tilde kommt morgen",
// "Frau Tilde"); and so is a name that is a given name too, written with its capital before a
// surname ("Tilde Swinton spielt mit").
bool symbolnameBleibtWort(QStringView davor, QStringView wort, QStringView danach);

} // namespace StarterWortschatz
