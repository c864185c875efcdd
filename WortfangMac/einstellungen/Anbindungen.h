#pragma once

#include "einstellungen/Schluessellage.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// The outcome of testing a key with its provider: `art` 0 means the key works.
struct SchluesselPruefung {
    QString meldung;
    int art = 2;
};

// The hint after a rule's target was added to the vocabulary; orange when it is a warning.
struct Lernhinweis {
    QString text;
    bool warnung = false;
};

// The two synced parts of the vocabulary.
enum class WortschatzTeil { ersetzungen, vokabular };

// What the settings tabs call of the polish routes, the ChatGPT login and the vocabulary and its
// sync: one function each, so tests answer them and each entry point is wired in one place
// (`system()`). A `...Beobachten` function calls its handler on `kontext`'s thread whenever the
// values it stands for change, for as long as `kontext` lives. Main thread.
struct Anbindungen {
    // Keys: which jobs the stored keys serve; the test of a key with its provider.
    std::function<Schluessellage()> schluessellage;
    std::function<QCoro::Task<SchluesselPruefung>(QString schluessel)> schluesselPruefen;

    // The local language model of the on-device route: why it cannot polish now (none: it can),
    // and the same after checking the server again.
    std::function<std::optional<QString>()> lokalesModellGrund;
    std::function<QCoro::Task<std::optional<QString>>()> lokalesModellPruefen;

    // The ChatGPT login.
    std::function<bool()> chatgptVerbunden;
    std::function<std::optional<QUrl>()> chatgptAnmeldeAdresse; // the login page of an attempt in progress
    std::function<std::optional<QString>()> chatgptStatusText;
    std::function<void()> chatgptAnmeldungStarten;
    std::function<QCoro::Task<>(QString eingabe)> chatgptCodeEinloesen;
    // Ends the login at once (its tokens are never used again); true when the keychain confirms
    // they are gone, otherwise they go when it lets them and the status line says so.
    std::function<QCoro::Task<bool>()> chatgptTrennen;
    // Reads the stored login again (the keyring may have been unlocked since).
    std::function<void()> chatgptNeuLesen;
    std::function<void(QObject* kontext, std::function<void()> handler)> chatgptBeobachten;

    // The vocabulary: a rule's target added as a term, with the hint to show (none: no hint).
    std::function<std::optional<Lernhinweis>(QString begriff)> begriffAufnehmen;
    // The sync: a local change of one part, switched on, a run now, its last error and last run.
    std::function<void(WortschatzTeil teil)> lokaleAenderung;
    std::function<void()> syncEingeschaltet;
    std::function<QCoro::Task<>()> abgleichen;
    std::function<std::optional<QString>()> syncFehler;
    std::function<std::optional<QDateTime>()> letzterAbgleich;
    std::function<void(QObject* kontext, std::function<void()> handler)> syncBeobachten;
    // The sync folder's address or user was changed: the sync's verdict on the old ones goes, and so
    // does its base (another folder holds another record).
    std::function<void()> zugangGeaendert;
    // A password was saved for the same folder and user: the verdict goes, the base stays.
    std::function<void()> passwortGeaendert;

    // The application's entry points.
    static Anbindungen system();
};
