#include "diktat/linux/AtspiBedienungshilfen.h"

#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/AtspiZielQuelle.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

MacZielApp nurPid(std::optional<qint32> pid)
{
    MacZielApp app;
    app.pid = pid.value_or(0);
    return app;
}

} // namespace

AtspiBedienungshilfen::AtspiBedienungshilfen(QObject* eltern)
    : QObject(eltern)
{
    // Whether a window of this process has the focus decides whether a focus event of our own
    // still counts; our own elements are never asked.
    AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        arbeiter.setEigenerFokus(app->focusWindow() != nullptr);
        connect(app, &QGuiApplication::focusWindowChanged, this,
                [&arbeiter](QWindow* fenster) { arbeiter.setEigenerFokus(fenster != nullptr); });
    }
}

QCoro::Task<bool> AtspiBedienungshilfen::vertraut()
{
    // On the worker: it keeps the switch from the launcher's change signal, and a change that came
    // before this call is handled there before this job.
    std::function<bool()> arbeit = [] { return AtspiArbeiter::shared().busAn(); };
    co_return co_await AtspiArbeiter::shared().ausfuehren<bool>(std::move(arbeit));
}

QCoro::Task<bool> AtspiBedienungshilfen::sichereEingabe(std::optional<qint32> vordergrundPid)
{
    AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
    if (m_sicherheit && m_sicherheit->frage == vordergrundPid && m_sicherheit->stand == arbeiter.stand())
        co_return m_sicherheit->wert;
    // Lambdas are bound to a name first: GCC 12 destroys the captures of a lambda twice when it is
    // made inside a co_await expression.
    std::function<bool()> arbeit = [vordergrundPid] {
        AtspiZielQuelle quelle(nurPid(vordergrundPid), AtspiArbeiter::shared().busAn());
        return quelle.sichereEingabe();
    };
    ++m_fahrten;
    // A named task: g++ 12 destroys temporaries of a co_await expression twice.
    auto fahrt = arbeiter.ausfuehrenMitStand<bool>(std::move(arbeit));
    const AtspiArbeiter::MitStand<bool> antwort = co_await fahrt;
    m_sicherheit.reset();
    if (antwort.stand)
        m_sicherheit = Antwort<std::optional<qint32>, bool>{vordergrundPid, *antwort.stand, antwort.wert};
    co_return antwort.wert;
}

QCoro::Task<MacZielstand<MacAXIdentitaet>> AtspiBedienungshilfen::feldErfassen(MacZielApp app, MacZielLesezweck zweck)
{
    using Stand = MacZielstand<MacAXIdentitaet>;
    AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
    // Only the identity is kept: the other purposes read the field's text, which no event announces.
    const bool identitaet = zweck == MacZielLesezweck::identitaet;
    if (identitaet && m_identitaet && m_identitaet->frage == app && m_identitaet->stand == arbeiter.stand())
        co_return Stand(m_identitaet->wert); // a copy: QCoro moves from an lvalue given to co_return
    std::function<Stand()> arbeit = [app, zweck] {
        AtspiZielQuelle quelle(app, AtspiArbeiter::shared().busAn());
        return Stand::erfassen(quelle, zweck);
    };
    ++m_fahrten;
    auto fahrt = arbeiter.ausfuehrenMitStand<Stand>(std::move(arbeit));
    const AtspiArbeiter::MitStand<Stand> antwort = co_await fahrt;
    if (identitaet) {
        m_identitaet.reset();
        if (antwort.stand)
            m_identitaet = Antwort<MacZielApp, Stand>{app, *antwort.stand, antwort.wert};
    }
    co_return antwort.wert;
}

QCoro::Task<std::optional<QRectF>> AtspiBedienungshilfen::caretRechteck(std::optional<qint32> vordergrundPid)
{
    std::function<std::optional<QRectF>()> arbeit = [vordergrundPid]() -> std::optional<QRectF> {
        AtspiZielQuelle quelle(nurPid(vordergrundPid), AtspiArbeiter::shared().busAn());
        const std::optional<MacAXIdentitaet> fokus = quelle.fokus();
        if (!fokus)
            return std::nullopt;
        return quelle.caretRechteck(*fokus);
    };
    co_return co_await AtspiArbeiter::shared().ausfuehren<std::optional<QRectF>>(std::move(arbeit));
}

QCoro::Task<std::optional<QString>> AtspiBedienungshilfen::fenstertitel(MacZielApp app, bool kurzesLimit)
{
    std::function<std::optional<QString>()> arbeit = [app, kurzesLimit] {
        AtspiZielQuelle quelle(app, true);
        AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
        arbeiter.setZeitlimit(kurzesLimit ? AtspiArbeiter::nachrichtenLimitMs : AtspiArbeiter::langesLimitMs);
        const std::optional<QString> titel = quelle.fenstertitel();
        arbeiter.setZeitlimit(AtspiArbeiter::nachrichtenLimitMs);
        return titel;
    };
    co_return co_await AtspiArbeiter::shared().ausfuehren<std::optional<QString>>(std::move(arbeit));
}

#include "moc_AtspiBedienungshilfen.cpp"
