#pragma once

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/KIFehler.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>

#include <optional>

Q_DECLARE_METATYPE(KIFehler)

// Small pieces the polish tests share.
namespace PoliturTestHilfen {

// A dictation as recognised, and as a good polish writes it.
inline const QString satz = QStringLiteral("ich komme morgen um drei ins büro und bringe die unterlagen mit");
inline const QString poliert = QStringLiteral("Ich komme morgen um drei ins Büro und bringe die Unterlagen mit.");

// A dictation as recognised and a model's answer to it: `erhalten` when the answer keeps every
// number and negation (it goes out), else it lost or changed one (the rule polish goes out).
struct Faktenfall {
    const char* name;
    QString gesprochen;
    QString antwort;
    bool erhalten;
};
inline const QList<Faktenfall>& faktenFaelle()
{
    static const QList<Faktenfall> faelle{
        {"Betrag vertauscht", QStringLiteral("die rechnung über 1250 euro ist bezahlt"),
         QStringLiteral("Die Rechnung über 1520 Euro ist bezahlt."), false},
        {"Betrag in Worten geändert", QStringLiteral("das kostet zwanzig euro"), QStringLiteral("Das kostet 30 Euro."),
         false},
        {"Datum verschoben", QStringLiteral("wir sehen uns am 12.3. im büro"),
         QStringLiteral("Wir sehen uns am 13.3. im Büro."), false},
        {"Uhrzeit geändert", QStringLiteral("wir treffen uns um drei uhr im büro"),
         QStringLiteral("Wir treffen uns um 4 Uhr im Büro."), false},
        {"keine wird eine", QStringLiteral("ich habe keine zeit für das treffen"),
         QStringLiteral("Ich habe eine Zeit für das Treffen."), false},
        {"kein wird ein", QStringLiteral("das ist kein problem für uns"),
         QStringLiteral("Das ist ein Problem für uns."), false},
        {"nicht fehlt", QStringLiteral("ich komme morgen nicht ins büro"), QStringLiteral("Ich komme morgen ins Büro."),
         false},
        {"Zahlwort als Ziffern", QStringLiteral("das kostet zwanzig euro"), QStringLiteral("Das kostet 20 Euro."),
         true},
        {"Tausenderpunkt", QStringLiteral("die rechnung über 1250 euro ist bezahlt"),
         QStringLiteral("Die Rechnung über 1.250 Euro ist bezahlt."), true},
        {"Uhrzeit in Ziffern", QStringLiteral("wir treffen uns um halb drei"),
         QStringLiteral("Wir treffen uns um 2:30."), true},
        {"Uhrzeit am Abend", QStringLiteral("wir essen heute abend um acht"),
         QStringLiteral("Wir essen heute Abend um 20 Uhr."), true},
        {"Anzahl berichtigt", QStringLiteral("bring zwei äh drei kisten mit"), QStringLiteral("Bring drei Kisten mit."),
         true},
        {"Selbstkorrektur", QStringLiteral("wir treffen uns um zehn nein um elf uhr"),
         QStringLiteral("Wir treffen uns um 11 Uhr."), true},
        {"Verneinung umgestellt", QStringLiteral("ich habe heute keine zeit"),
         QStringLiteral("Heute habe ich keine Zeit."), true},
    };
    return faelle;
}

// A model that goes round again: the sentence `mal` times over. Not so an e-mail laid out with the
// salutation and closing that were dictated.
struct Schleifenfall {
    const char* name;
    bool mail;
    QString gesprochen;
    QString antwort;
    bool geht; // the answer goes out
};
inline const QList<Schleifenfall>& schleifenFaelle()
{
    static const QString gesagt = QStringLiteral("ich bringe morgen früh die unterlagen für das treffen mit");
    static const QString sauber = QStringLiteral("Ich bringe morgen früh die Unterlagen für das Treffen mit.");
    const auto mal = [](int n) {
        QStringList s;
        for (int i = 0; i < n; ++i)
            s.append(sauber);
        return s.join(u' ');
    };
    static const QList<Schleifenfall> faelle{
        {"zweimal", false, gesagt, mal(2), false},
        {"viermal", false, gesagt, mal(4), false},
        {"sechsmal", false, gesagt, mal(6), false},
        {"E-Mail mit Rahmen", true,
         QStringLiteral("hallo anna ich bringe dir morgen früh die unterlagen für das treffen vorbei viele grüße tom"),
         QStringLiteral("Hallo Anna,\n\nich bringe dir morgen früh die Unterlagen für das Treffen vorbei.\n\nViele "
                        "Grüße\nTom"),
         true},
    };
    return faelle;
}

// Lets `lauf` run on while the test goes on; its result lands in `ziel` when it ends.
template <typename T>
void nebenherWarten(QCoro::Task<T> lauf, std::optional<T>* ziel)
{
    [](QCoro::Task<T> l, std::optional<T>* z) -> QCoro::Task<> { *z = co_await l; }(std::move(lauf), ziel);
}

inline KIErgebnis<QString> fehler(KIFehler f)
{
    return tl::unexpected(std::move(f));
}

// The text of the last-error record without its time.
inline QString letzterFehler()
{
    const QString t = UserDefaults::standard().string(Einstellung::letzterKiFehler.name()).value_or(QString());
    return t.mid(t.indexOf(QStringLiteral(" · ")) + 3);
}

// A port on 127.0.0.1 that nothing listens on right now.
inline quint16 freierPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace PoliturTestHilfen
