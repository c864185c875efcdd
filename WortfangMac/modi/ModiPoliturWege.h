#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "politur/MacPolitur.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

struct StilVorgabe;

// The polish routes as the modes tab and its probe runs reach them: the dispatch with a given
// sentence, the trial clean-up of the cloud routes, the on-device polish, and what the on-device
// model makes of a style sentence. One interface, so the bench runs against a double in tests;
// `system()` is the application's, used on the main thread.
class ModiPoliturWege {
public:
    // The outcome of a trial clean-up of the cloud routes.
    struct Probeschnitt {
        // `nichts`: cancelled, or no sample to polish; `zeitAbgelaufen`: the trial ran out of time.
        enum class Art { ergebnis, fehler, keinWeg, nichts, zeitAbgelaufen };
        Art art = Art::nichts;
        QString text;                   // the polished sample, for `ergebnis`
        std::optional<QString> meldung; // the short failure text, for `fehler`, when one is known
    };
    // The answer of the on-device polish.
    struct Lokal {
        QString text;
        bool poliert = false;
        std::optional<QString> meldung;
    };

    virtual ~ModiPoliturWege() = default;

    // Whether a route can polish now (the route check of the tab and the probe's snapshot).
    virtual bool bereit(MacPolitur weg) = 0;
    // The dictation's dispatch on the chosen route, with `satz` as the mode's extra sentence.
    virtual QCoro::Task<MacPolitur::Ergebnis> polieren(QString text, DictationMode modus, QString satz, QString sprache,
                                                       Abbruch abbruch) = 0;
    // The trial clean-up of the cloud routes (cached and spaced by the polish subsystem).
    virtual QCoro::Task<Probeschnitt> probeschnitt(QString text, QString satz, DictationMode modus,
                                                   Abbruch abbruch) = 0;
    // The on-device polish with its own time limit.
    virtual QCoro::Task<Lokal> lokalPolieren(QString text, DictationMode modus, QString sprache, QString satz,
                                             std::chrono::milliseconds frist, Abbruch abbruch) = 0;
    // Whether the on-device model carries out anything of the sentence in this language and mode.
    virtual bool modusGeeignet(const QString& satz, const QString& sprache, DictationMode modus) = 0;
    // What the on-device polish does not carry out of a style, in the words the tab shows.
    virtual QStringList beschreibung(const StilVorgabe& stil, const QString& sprache, const QString& modusId) = 0;

    static ModiPoliturWege& system();
};
