#pragma once

#include "textregeln/Sprachprofil.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// One of the user's replacement rules: a form the user speaks or the recogniser writes ("at-Zeichen",
// a misheard name) and the text that replaces it, with optional further forms. The list is ordered;
// its order is the order of application, and a later rule sees what an earlier one wrote.
//
// Stored under "ersetzungsregeln_v1" as JSON bytes: an array of {"von", "zu", "varianten"?}. A phone
// companion reads the same JSON, so its shape must not change. Reading skips (and logs) a malformed
// element instead of dropping the list; data that cannot be read is copied aside under
// "ersetzungsregeln_v1.unlesbar" before anything overwrites it.
struct Ersetzungsregel {
    QString von;
    QString zu;
    // Absent and empty are different values.
    std::optional<QStringList> varianten;

    friend bool operator==(const Ersetzungsregel&, const Ersetzungsregel&) = default;

    static const QString schluessel;        // "ersetzungsregeln_v1"
    static const QString sicherungsPraefix; // "ersetzungsregeln_v1.unlesbar"

    // The stored list; empty when missing. Malformed elements are skipped.
    static QList<Ersetzungsregel> laden(const UserDefaults& speicher);
    // Replaces the stored list. Stored data that does not read cleanly is first kept aside.
    static void speichern(const QList<Ersetzungsregel>& regeln, UserDefaults& speicher);

    // The JSON form (compact, "varianten" only when present) and its reading.
    struct Gelesen {
        QList<Ersetzungsregel> regeln;
        // Elements that were skipped; -1 when the data as a whole is no JSON array.
        int uebersprungen = 0;
        bool vollstaendig() const { return uebersprungen == 0; }
    };
    static QByteArray kodieren(const QList<Ersetzungsregel>& regeln);
    static Gelesen dekodieren(const QByteArray& json);

    // The text with all rules applied, under the language's case mapping and word boundaries. A text
    // in which nothing matched comes back exactly as passed; otherwise the result is in NFC. The
    // seeded symbol names stay words where they are plainly a noun or a name ("die Tilde", "Tante
    // Tilde", `StarterWortschatz::symbolnameBleibtWort`).
    static QString anwenden(const QList<Ersetzungsregel>& regeln, const QString& text, const Sprachprofil& sprache);

    // Steps of `anwenden`, exposed for tests and for the history's word correction.
    static QString wortMuster(const QString& form, const Sprachprofil& sprache);
    static QString faltungsMuster(const QString& form, const Sprachprofil& sprache);
    static bool brauchtSprachFaltung(const QString& form, const Sprachprofil& sprache);
    // Whether UTF-16 position p of the text starts a sentence (text start, after a line break, or
    // after ". ", "! ", "? ", ": " with only whitespace between).
    static bool istSatzanfang(QStringView text, qsizetype p);
    static QString grossschreibungUebernehmen(const QString& ersatz, const Sprachprofil& sprache);
    static const QSet<QChar>& satzendeZeichen();
};
