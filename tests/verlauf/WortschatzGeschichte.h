#pragma once

#include "WortschatzWelt.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <random>
#include <vector>

// One history of devices on one record, step by step, written as text so that a failing history
// can be printed and run again as a row of its own. Steps, separated by ";":
//   datum mit|ohne|veraltet            (first step only) what the server's answers say of its time
//   neu G<n> 0|+1d|-1d                 a device joins, its clock right, a day ahead or behind
//   G<n> +b NAME | -b NAME             adds or removes a term
//   G<n> +r VON ZU | -r VON            adds or changes the rule for VON, or removes it
//   G<n> sync | offline | online
//   G<n> passwort | beschaedigt | update   loses its stand: a new password saved, its stand's
//                                      values damaged, or started after an update from a version
//                                      that kept none
//   G<n> uhr 0|+1d|-1d                 its clock is set
//   warte N                            N minutes pass
//   erwarte r VON ZU | erwarte b NAME | erwarte !b NAME   after the closing runs
// Every step lets a minute pass. At the end every device syncs twice, and the invariant is checked:
// a term or rule a device added is on every device, unless some device removed it after it had seen
// it, or (a rule) it was replaced by another device's change of the same rule and the user was told;
// what a device removed after it had seen it is gone, unless a device lost its stand while it still
// held it or before its removal had reached the record; all devices hold what the record holds; and where no clock
// could mislead (the server tells its time, no clock was set and no stand file was lost), the newer of two changes to a
// rule stays.
class WortschatzGeschichte {
public:
    WortschatzGeschichte(const QString& ordner, ServerDatum datum);

    // One step; false (with `fehler()` set) when it cannot be done.
    bool schritt(const QString& text);
    // The closing runs and the checks; empty when the invariant holds.
    QString abschliessenUndPruefen();

    const QStringList& protokoll() const { return m_protokoll; }
    const QString& fehler() const { return m_fehler; }
    int geraete() const { return int(m_geraete.size()); }
    WeltGeraet& geraet(int n) { return *m_geraete[size_t(n)]; }
    // Names for new entries that nobody used before.
    QString neuerName(const QString& art) { return art + QString::number(++m_namen); }

    // The server's time as a history's first step names it.
    static std::optional<ServerDatum> datumAus(const QString& schritt);
    // A history made by a seeded generator, `schritte` steps long, run; empty when it holds.
    static QString erzeugtLaufen(const QString& ordner, unsigned saat, int schritte, QStringList& protokoll);

private:
    struct Ereignis {
        bool hinzu = true;
        qint64 minute = 0;
    };
    void hinzu(const QString& eintrag);
    void weg(int n, const QString& eintrag);
    void standVerloren(int n);
    QSet<QString> gehalten(int n) const;

    QString m_ordner;
    ServerDatum m_datum;
    Weltzeit m_welt;
    std::vector<std::unique_ptr<WeltGeraet>> m_geraete;
    QStringList m_protokoll;
    QString m_fehler;
    int m_namen = 0;
    qint64 m_minute = 0;
    // Entries as "b:NAME" or "r:VON\u2192ZU": when they were added, and removed after being seen.
    QHash<QString, qint64> m_hinzu;
    QSet<QString> m_weg;
    // Removed entries that may come back: a device held them when it lost its stand.
    QSet<QString> m_ausgenommen;
    // Per device: what it removed since its last completed run.
    QHash<int, QSet<QString>> m_offenWeg;
    QStringList m_hinweise;
    QStringList m_erwartungen;
    bool m_uhrenSauber = true;
};
