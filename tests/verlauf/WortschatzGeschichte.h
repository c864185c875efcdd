#pragma once

#include "WebDavFront.h"
#include "WortschatzWelt.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>
#include <random>
#include <vector>

class WebDavServer;

// One history of devices on one record, step by step, written as text so that a failing history
// can be printed and run again as a row of its own. Steps, separated by ";":
//   datum mit|ohne|veraltet            (first step only) what the server's answers say of its time
//   neu G<n> 0|+1d|-1d                 a device joins, its clock right, a day ahead or behind
//   G<n> +b NAME | -b NAME             adds or removes a term
//   G<n> +r VON ZU | -r VON            adds or changes the rule for VON, or removes it
//   G<n> sync | offline | online
//   G<n> sync 503 | sync weg           syncs through a front that fails the upload: answered 503
//                                      unsaved, or saved and the answer lost on the way back
//   G<n> sync passwort                 syncs, and a password for the same folder and user is saved
//                                      while its upload is on its way
//   zugleich G<a> G<b>                 both read the same version of the record; G<b> saves first,
//                                      and G<a>'s save meets it (412) and merges again
//   G<n> neustart                      the program started anew on its files
//   G<n> passwort                      a password typed and saved for the same folder and user
//   G<n> zugang | beschaedigt | update loses its stand: the folder saved anew as another one (the
//                                      same record under another name), its stand's values
//                                      damaged, or started after an update from a version that
//                                      kept none
//   G<n> uhr 0|+1d|-1d                 its clock is set
//   warte N                            N minutes pass
//   erwarte r VON ZU… | erwarte b NAME | erwarte !b NAME   after the closing runs (the rules for VON,
//                                      in their order)
// Every step lets a minute pass. At the end every device syncs twice, and the invariant is checked:
// a term or rule a device added is on every device, unless some device removed it after it had seen
// it, or (a rule) another device's change of the same rule replaced it and the user was told so; what
// a device removed after it had seen it is gone, unless another device added it again, or it came
// back where a device without a base joined its list with the record and the user was told how many
// entries came each way (the count is checked against what the device and the record held); all
// devices hold what the record holds; and where no clock could mislead (the server tells its time,
// no clock was set and no stand file was lost), the newer of two changes to a rule stays.
class WortschatzGeschichte {
public:
    WortschatzGeschichte(const QString& ordner, ServerDatum datum, const WebDavServer& server);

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
    static QString erzeugtLaufen(const QString& ordner, const WebDavServer& server, unsigned saat, int schritte,
                                 QStringList& protokoll);

private:
    void hinzu(const QString& eintrag);
    void weg(int n, const QString& eintrag);
    // From now until its next run that joins or completes, the device has no base.
    void standVerloren(int n);
    QSet<QString> gehalten(int n) const;
    // The entries of the record as it lies on the server now; none when there is none.
    std::optional<QSet<QString>> imDatensatz() const;
    // Runs `lauf` (the run of `n`, and of `zugleich` inside it) and keeps what it told.
    bool laufen(int n, std::optional<int> zugleich, WebDavFront::Stoerung stoerung);
    // After a run of a device without a base: what came back by the join, and whether it was told.
    void vereintPruefen(int n, const QSet<QString>& vorher, const QSet<QString>& datensatz, bool abgeschlossen);

    QString m_ordner;
    ServerDatum m_datum;
    const WebDavServer& m_server;
    WebDavFront m_front;
    Weltzeit m_welt;
    std::vector<std::unique_ptr<WeltGeraet>> m_geraete;
    QStringList m_protokoll;
    QString m_fehler;
    int m_namen = 0;
    qint64 m_minute = 0;
    // Entries as "b:NAME" or "r:VON\u2192ZU": when they were added, and removed after being seen.
    QHash<QString, qint64> m_hinzu;
    QSet<QString> m_weg;
    // Removed entries that may come back: a device without a base brought them back and told so,
    // or a device made the same rule on its own.
    QSet<QString> m_ausgenommen;
    // Per device: what it removed since its last completed run.
    QHash<int, QSet<QString>> m_offenWeg;
    // Devices whose next run joins without a base.
    QSet<int> m_ohneStand;
    QStringList m_hinweise;
    QStringList m_erwartungen;
    // Where a run told something that is not so.
    QStringList m_verstoesse;
    bool m_uhrenSauber = true;
};
