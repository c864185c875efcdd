#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// Tells when the desktop's tray host has taken the tray icon, which is when the user can see it:
// the StatusNotifier item registered with the watcher (org.kde.StatusNotifierWatcher reports it),
// or the icon's XEmbed window embedded in the tray (reparented away from the root window).
// `QSystemTrayIcon::show()` returns well before either. Made before the icon is shown; `angekommen`
// runs once, `ausgeblieben` once when neither came within `frist`. Main thread; lives as long as
// its parent.
class MenueSymbolAnkunft : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    MenueSymbolAnkunft(std::function<void()> angekommen, std::function<void()> ausgeblieben, int fristMs,
                       QObject* eltern = nullptr);
    ~MenueSymbolAnkunft() override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

private Q_SLOTS:
    void eintragGemeldet(const QString& dienst);

private:
    void fertig(bool angekommen);

    std::function<void()> m_angekommen;
    std::function<void()> m_ausgeblieben;
    QTimer* m_frist;
    bool m_fertig = false;
};
