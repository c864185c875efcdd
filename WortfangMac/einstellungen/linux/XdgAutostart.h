#pragma once

#include "einstellungen/Autostart.h"

#include <QStringList>

// The start at login as freedesktop desktops run it: the entry
// "autostart/wortfang.desktop" in the user's configuration folder wins over one of the same name
// in the system's configuration folders; an entry with "Hidden=true" or
// "X-GNOME-Autostart-enabled=false" does not start. Switching on writes the user's entry
// (atomically) with the installed executable; switching off removes it, or hides a system entry.
class XdgAutostart final : public Autostart {
public:
    // `konfigOrdner`: the user's configuration folder ($XDG_CONFIG_HOME); `systemOrdner`: the
    // system's ($XDG_CONFIG_DIRS); `programm`: the executable to start; `heimOrdner`: the user's home.
    XdgAutostart(QString konfigOrdner, QStringList systemOrdner, QString programm, QString heimOrdner);
    // The running application in the user's folders.
    static XdgAutostart fuerDieseSitzung();

    bool aktiv() override;
    std::optional<Fehler> setzen(bool an) override;

    QString eintrag() const; // the user's entry
    static QString dateiName() { return QStringLiteral("wortfang.desktop"); }
    // The Exec value for a program path: quoted, with the characters a desktop entry reserves escaped.
    static QString execWert(const QString& programm);
    // Whether an entry's text starts the program: not hidden and not switched off.
    static bool startet(const QByteArray& inhalt);

private:
    std::optional<QString> systemEintrag() const;
    std::optional<Fehler> schreiben(bool versteckt);

    QString m_konfigOrdner;
    QStringList m_systemOrdner;
    QString m_programm;
    QString m_heimOrdner;
};
