/*
 * Drives a keyring service that lives on a thread of its own. The public methods hand their work
 * to that thread through imFaden() and block until it is done, so the service's state is touched
 * there alone while it runs, and a caller sees the effect on return. The constructor starts the
 * thread before its first such call, and the destructor makes its last one before stopping it.
 */
#include "FakeSchluesselbund.h"

#include "SchluesselbundDienst.h"

#include <QDebug>

namespace {

// Runs `tat` on the fake's thread and waits for it.
template <typename Tat>
auto imFaden(SchluesselbundDienst* dienst, Tat tat)
{
    // A call without a result needs its own branch, as there can be no variable of type void to
    // receive it. Neither branch may run on the service's own thread: a blocking queued call to
    // oneself is a deadlock.
    if constexpr (std::is_void_v<decltype(tat())>) {
        QMetaObject::invokeMethod(dienst, tat, Qt::BlockingQueuedConnection);
    } else {
        decltype(tat()) ergebnis{};
        QMetaObject::invokeMethod(dienst, tat, Qt::BlockingQueuedConnection, &ergebnis);
        return ergebnis;
    }
}

SchluesselbundDienst::Merkmale merkmale(const QString& konto, const QString& dienst)
{
    return {{QStringLiteral("service"), dienst}, {QStringLiteral("account"), konto}};
}

} // namespace

// The service is created without a parent because moveToThread() refuses an object that has one;
// the destructor deletes it instead.
FakeSchluesselbund::FakeSchluesselbund(const QString& busAdresse)
    : m_dienst(new SchluesselbundDienst)
{
    m_faden.setObjectName(QStringLiteral("FakeSchluesselbund"));
    m_dienst->moveToThread(&m_faden);
    m_faden.start();
    const QString adresse = busAdresse.isEmpty() ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") : busAdresse;
    // Failure to take the name only logs a warning and the object lives on; a test can ask
    // imBus().
    if (!imFaden(m_dienst, [this, adresse] { return m_dienst->betreten(adresse); }))
        qWarning() << "FakeSchluesselbund: could not take org.freedesktop.secrets on" << adresse;
}

FakeSchluesselbund::~FakeSchluesselbund()
{
    // The order matters: verlassen() needs the thread's event loop still running, and the service
    // is deleted only when wait() has shown that the thread is finished.
    verlassen();
    m_faden.quit();
    m_faden.wait();
    delete m_dienst;
}

bool FakeSchluesselbund::imBus() const
{
    return imFaden(m_dienst, [this] { return m_dienst->imBus(); });
}

void FakeSchluesselbund::setVerhalten(Verhalten verhalten, const QString& nurMethode)
{
    imFaden(m_dienst, [=, this] { m_dienst->setVerhalten(verhalten, nurMethode); });
}

void FakeSchluesselbund::sperren()
{
    imFaden(m_dienst, [this] { m_dienst->setGesperrt(true); });
}

void FakeSchluesselbund::entsperren()
{
    imFaden(m_dienst, [this] { m_dienst->zustimmen(); });
}

void FakeSchluesselbund::promptAbweisen()
{
    imFaden(m_dienst, [this] { m_dienst->promptsAbweisen(); });
}

void FakeSchluesselbund::setListetGesperrte(bool listet)
{
    imFaden(m_dienst, [=, this] { m_dienst->setListetGesperrte(listet); });
}

void FakeSchluesselbund::setGibtGeheimnisseHeraus(bool gibt)
{
    imFaden(m_dienst, [=, this] { m_dienst->setGibtGeheimnisseHeraus(gibt); });
}

void FakeSchluesselbund::setOhneSammlung(bool ohne)
{
    imFaden(m_dienst, [=, this] { m_dienst->setOhneSammlung(ohne); });
}

void FakeSchluesselbund::setZweiteSammlung(bool zweite)
{
    imFaden(m_dienst, [=, this] { m_dienst->setZweiteSammlung(zweite); });
}

void FakeSchluesselbund::setSucheFragt(bool fragt)
{
    imFaden(m_dienst, [=, this] { m_dienst->setSucheFragt(fragt); });
}

void FakeSchluesselbund::setFragtBeimAendern(bool fragt)
{
    imFaden(m_dienst, [=, this] { m_dienst->setFragtBeimAendern(fragt); });
}

bool FakeSchluesselbund::gesperrt() const
{
    return imFaden(m_dienst, [this] { return m_dienst->gesperrt(); });
}

void FakeSchluesselbund::setzen(const QString& konto, const QByteArray& daten, const QString& dienst)
{
    imFaden(m_dienst, [=, this] {
        auto alle = merkmale(konto, dienst);
        // Added here and not in merkmale(), so wert() looks an item up by service and account
        // alone.
        alle.insert(QStringLiteral("xdg:schema"), schema());
        m_dienst->setzen(alle, daten);
    });
}

std::optional<QByteArray> FakeSchluesselbund::wert(const QString& konto, const QString& dienst) const
{
    return imFaden(m_dienst, [=, this] { return m_dienst->wert(merkmale(konto, dienst)); });
}

QStringList FakeSchluesselbund::aufrufe() const
{
    return imFaden(m_dienst, [this] { return m_dienst->aufrufe(); });
}

// May run twice, once from the test and again from the destructor.
void FakeSchluesselbund::verlassen()
{
    imFaden(m_dienst, [this] { m_dienst->verlassen(); });
}
