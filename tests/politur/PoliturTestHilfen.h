#pragma once

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/KIFehler.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QTcpServer>

#include <optional>

Q_DECLARE_METATYPE(KIFehler)

// Small pieces the polish tests share.
namespace PoliturTestHilfen {

// A dictation as recognised, and as a good polish writes it.
inline const QString satz = QStringLiteral("ich komme morgen um drei ins büro und bringe die unterlagen mit");
inline const QString poliert = QStringLiteral("Ich komme morgen um drei ins Büro und bringe die Unterlagen mit.");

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
