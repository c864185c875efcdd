/*
 * Starts remote-flag fetches from three triggers, which all end in wennAktivAbrufen; the switch is
 * read there, so turning it off takes effect at the next trigger without stopping the timer.
 */
#include "aktualisierung/RemoteFlagsAbrufer.h"

#include "aktualisierung/RemoteFlagsAbruf.h"

#include <QGuiApplication>

// The lambda selects the abrufen without parameters; the bare name is overloaded and could not be
// converted.
RemoteFlagsAbrufer::RemoteFlagsAbrufer(Uhr& uhr, Abruf abruf, QObject* parent)
    : QObject(parent)
    , m_uhr(uhr)
    , m_abruf(abruf ? std::move(abruf) : Abruf([] { return RemoteFlags::abrufen(); }))
{}

RemoteFlagsAbrufer::~RemoteFlagsAbrufer() = default;

void RemoteFlagsAbrufer::starten()
{
    if (m_gestartet)
        return;
    // Set before the first fetch, so a nested call to starten returns at once.
    m_gestartet = true;
    wennAktivAbrufen();

    if (auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(anwendung, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState zustand) {
            if (zustand == Qt::ApplicationActive)
                aktiviert();
        });
    }
    m_wecker = m_uhr.wecker();
    connect(m_wecker.get(), &Wecker::abgelaufen, this, &RemoteFlagsAbrufer::wennAktivAbrufen);
    m_wecker->starten(intervall, true);
}

void RemoteFlagsAbrufer::aktiviert()
{
    wennAktivAbrufen();
}

void RemoteFlagsAbrufer::wennAktivAbrufen()
{
    if (!RemoteFlags::abrufAktiv())
        return;
    // Eager: the fetch runs on by itself once the task object is dropped.
    m_abruf();
}

#include "moc_RemoteFlagsAbrufer.cpp"
