#include "verlauf/WortschatzSync.h"

#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"

#include <QGuiApplication>

WortschatzSync::WortschatzSync(UserDefaults& einstellungen, Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_einstellungen(einstellungen)
    , m_uhr(uhr)
{}

WortschatzSync::~WortschatzSync() = default;

WortschatzSync& WortschatzSync::shared()
{
    static WortschatzSync* instanz = new WortschatzSync(UserDefaults::standard(), Uhr::system());
    return *instanz;
}

void WortschatzSync::starten()
{
    if (m_gestartet)
        return;
    m_gestartet = true;
    if (auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(anwendung, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState zustand) {
            if (zustand == Qt::ApplicationActive)
                synchronisieren();
        });
    }
    m_wecker = m_uhr.wecker();
    connect(m_wecker.get(), &Wecker::abgelaufen, this, &WortschatzSync::synchronisieren);
    m_wecker->starten(intervall, true);
    synchronisieren();
}

void WortschatzSync::synchronisieren()
{
    if (!m_einstellungen.switchValue(QStringLiteral("wortschatzSync")).value_or(false))
        return;
    DiagnoseLog::schreiben(QStringLiteral("Wortschatz-Sync: in dieser Ausgabe nicht verfügbar"));
}
