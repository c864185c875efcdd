#include "politur/MacPolitur.h"

#include "grund/DiagnoseLog.h"
#include "grund/Warten.h"
#include "politur/LocalPolishService.h"

#include <QCoreApplication>

// The local branch of the edit: the instruction carried out by the language-model server on the
// user's machine. A fresh session for every edit (the edit prompt as its system message, no worked
// examples), a little sampling freedom rather than the polish's greedy choice, no second attempt.

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds lokaleFrist = 15s;
const QString protokollAnfang = u"Mac-Bearbeiten (FM) fehlgeschlagen: "_s;

QString tr(const char* text)
{
    return QCoreApplication::translate("MacPolitur", text);
}

QString geraetFehlgeschlagen()
{
    return tr("Bearbeiten auf dem Gerät fehlgeschlagen — nichts ersetzt.");
}

// Temperature 0.3; the server's own defaults for everything else.
LocalPolishService::Optionen bearbeitungsOptionen()
{
    LocalPolishService::Optionen o;
    o.temperatur = 0.3;
    o.topK.reset();
    o.seed.reset();
    o.hoechstTokens.reset();
    return o;
}

} // namespace

QCoro::Task<MacPolitur::Bearbeitung> MacPolitur::lokalBearbeiten(QString text, QString anweisung, Abbruch abbruch)
{
    Sprachmodell& modell = LocalPolishService::modell();
    const LocalPolishService::Sitzung sitzung{bearbeitungsPrompt(), {}};
    const QString anfrage = bearbeitungsAnfrage(text, anweisung);
    std::function<QCoro::Task<Sprachmodell::Antwort>(Abbruch)> fragen = [&modell, sitzung, anfrage](Abbruch a) {
        return modell.antworten(sitzung, anfrage, bearbeitungsOptionen(), a);
    };
    auto wettlauf = gegenFrist<Sprachmodell::Antwort>(modell.uhr(), lokaleFrist, abbruch, std::move(fragen));
    const Wettlauf<Sprachmodell::Antwort> lauf = co_await wettlauf;

    QString grund;
    switch (lauf.ausgang) {
    case Ausgang::gewonnen:
        if (*lauf.wert)
            co_return co_await bearbeitungPruefen(text, anweisung, **lauf.wert, protokollAnfang, abbruch);
        grund = lauf.wert->error().text;
        break;
    case Ausgang::fristAbgelaufen:
        grund = u"Zeitlimit von %1 s überschritten"_s.arg(lokaleFrist.count() / 1000);
        break;
    case Ausgang::abgebrochen:
        grund = u"abgebrochen"_s;
        break;
    }
    DiagnoseLog::schreiben(protokollAnfang + grund);
    co_return Bearbeitung{text, false, geraetFehlgeschlagen()};
}
