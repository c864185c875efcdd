#pragma once

#include "grund/Warten.h"
#include "modi/ModiPoliturWege.h"
#include "textregeln/StilVorgabe.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

// The polish routes of the modes bench as a double: every call is recorded, answered by a
// replaceable function, and, while `anhalten` is set, held until the test releases it (or the
// caller cancels). Readiness follows the real route checks unless a route is set here; the style
// questions get the real answers.
class TestPoliturWege final : public ModiPoliturWege {
public:
    struct Aufruf {
        QString art; // "polieren", "probeschnitt", "lokal"
        QString text;
        QString modus;
        QString satz;
        QString sprache;
    };

    QList<Aufruf> aufrufe;
    QHash<int, bool> bereitschaft; // MacPolitur::Fall -> ready; absent: the real check
    bool anhalten = false;

    std::function<MacPolitur::Ergebnis(const Aufruf&)> dispatch = [](const Aufruf& a) {
        return MacPolitur::Ergebnis{QStringLiteral("[%1] %2").arg(a.modus, a.text), true, std::nullopt};
    };
    std::function<Probeschnitt(const Aufruf&)> schnitt = [](const Aufruf& a) {
        return Probeschnitt{Probeschnitt::Art::ergebnis, QStringLiteral("{%1|%2}").arg(a.modus, a.satz), {}};
    };
    std::function<Lokal(const Aufruf&)> lokal = [](const Aufruf& a) {
        return Lokal{QStringLiteral("<%1|%2>").arg(a.modus, a.satz), true, std::nullopt};
    };

    int wartend() const { return int(m_halte.size()); }
    // Releases the oldest held call.
    void freigeben()
    {
        if (m_halte.isEmpty())
            return;
        m_halte.takeFirst()->melden(0);
    }

    bool bereit(MacPolitur weg) override
    {
        if (bereitschaft.contains(int(weg.fall())))
            return bereitschaft.value(int(weg.fall()));
        return MacPolitur::bereit(weg);
    }

    QCoro::Task<MacPolitur::Ergebnis> polieren(QString text, DictationMode modus, QString satz, QString sprache,
                                               Abbruch abbruch) override
    {
        const Aufruf a{QStringLiteral("polieren"), text, modus.kennung(), satz, sprache};
        aufrufe.append(a);
        co_await halten(abbruch);
        co_return dispatch(a);
    }

    QCoro::Task<Probeschnitt> probeschnitt(QString text, QString satz, DictationMode modus, Abbruch abbruch) override
    {
        const Aufruf a{QStringLiteral("probeschnitt"), text, modus.kennung(), satz, QString()};
        aufrufe.append(a);
        co_await halten(abbruch);
        co_return schnitt(a);
    }

    QCoro::Task<Lokal> lokalPolieren(QString text, DictationMode modus, QString sprache, QString satz,
                                     std::chrono::milliseconds frist, Abbruch abbruch) override
    {
        Q_UNUSED(frist);
        const Aufruf a{QStringLiteral("lokal"), text, modus.kennung(), satz, sprache};
        aufrufe.append(a);
        co_await halten(abbruch);
        co_return lokal(a);
    }

    // What the on-device model makes of a style is the text rules' business: the real answers.
    bool modusGeeignet(const QString& satz, const QString& sprache, DictationMode modus) override
    {
        return ModiPoliturWege::system().modusGeeignet(satz, sprache, modus);
    }
    QStringList beschreibung(const StilVorgabe& stil, const QString& sprache, const QString& modusId) override
    {
        return ModiPoliturWege::system().beschreibung(stil, sprache, modusId);
    }

private:
    QCoro::Task<> halten(Abbruch abbruch)
    {
        if (!anhalten)
            co_return;
        auto halt = std::make_shared<Zielsignal>();
        m_halte.append(halt);
        const quint64 id = abbruch.beiAbbruch(halt.get(), [h = halt.get()] { h->melden(1); });
        if (!halt->entschieden())
            co_await qCoro(halt.get(), &Zielsignal::fertig);
        abbruch.loesen(id);
        m_halte.removeAll(halt);
    }

    QList<std::shared_ptr<Zielsignal>> m_halte;
};
