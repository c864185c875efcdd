#include "diktat/linux/Tcpverbindungen.h"

#include "diktat/linux/Prozesse.h"

#include <QFile>
#include <QSet>

namespace Tcpverbindungen {

namespace {

// The table's state of an established connection.
constexpr QByteArrayView verbunden = "01";
// Far more than a desktop's sockets; the tables are read only so far.
constexpr qint64 maxTabelle = 64 * 1024 * 1024;

// "0100007F:1770" (an address and a port, both in hex): the port.
std::optional<quint16> portVon(QByteArrayView adresse)
{
    const qsizetype doppelpunkt = adresse.lastIndexOf(':');
    if (doppelpunkt < 0 || doppelpunkt + 1 >= adresse.size())
        return std::nullopt;
    bool gut = false;
    const uint port = adresse.sliced(doppelpunkt + 1).toUInt(&gut, 16);
    if (!gut || port > 0xffff)
        return std::nullopt;
    return quint16(port);
}

// The fields of one line, split at runs of blanks; at most `anzahl`.
QList<QByteArrayView> felder(QByteArrayView zeile, qsizetype anzahl)
{
    QList<QByteArrayView> ergebnis;
    qsizetype i = 0;
    while (i < zeile.size() && ergebnis.size() < anzahl) {
        while (i < zeile.size() && (zeile.at(i) == ' ' || zeile.at(i) == '\t'))
            ++i;
        const qsizetype anfang = i;
        while (i < zeile.size() && zeile.at(i) != ' ' && zeile.at(i) != '\t')
            ++i;
        if (i > anfang)
            ergebnis.append(zeile.sliced(anfang, i - anfang));
    }
    return ergebnis;
}

std::optional<QByteArray> tabelle(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report no size (so no end either): read until nothing comes, within the cap.
    QByteArray inhalt;
    while (inhalt.size() < maxTabelle) {
        const QByteArray stueck = datei.read(64 * 1024);
        if (stueck.isEmpty())
            break;
        inhalt += stueck;
    }
    return inhalt;
}

} // namespace

QList<Ende> lesen(QByteArrayView tabelle, quint16 port)
{
    QList<Ende> enden;
    qsizetype anfang = 0;
    while (anfang < tabelle.size()) {
        qsizetype ende = tabelle.indexOf('\n', anfang);
        if (ende < 0)
            ende = tabelle.size();
        const QByteArrayView zeile = tabelle.sliced(anfang, ende - anfang);
        anfang = ende + 1;
        // sl, local address, remote address, state, queues, timer, retransmits, uid, timeout, inode
        const QList<QByteArrayView> f = felder(zeile, 10);
        if (f.size() < 10 || f.at(3) != verbunden)
            continue;
        const std::optional<quint16> lokal = portVon(f.at(1));
        const std::optional<quint16> gegenueber = portVon(f.at(2));
        bool gut = false;
        const quint64 inode = f.at(9).toULongLong(&gut);
        if (!lokal || !gegenueber || !gut || inode == 0)
            continue;
        if (*lokal == port)
            enden.append(Ende{true, inode});
        else if (*gegenueber == port)
            enden.append(Ende{false, inode});
    }
    return enden;
}

std::optional<bool> alleVomProgramm(quint16 port, qint32 fensterProzess)
{
    QList<Ende> enden;
    for (const QString& pfad : {QStringLiteral("/proc/net/tcp"), QStringLiteral("/proc/net/tcp6")}) {
        const std::optional<QByteArray> text = tabelle(pfad);
        if (!text)
            return std::nullopt;
        enden += lesen(*text, port);
    }
    qsizetype serverSeiten = 0;
    QSet<quint64> klienten;
    for (const Ende& e : std::as_const(enden)) {
        if (e.serverSeite)
            ++serverSeiten;
        else
            klienten.insert(e.inode);
    }
    // A connection whose client end is not in this machine's tables comes from elsewhere.
    if (klienten.isEmpty() || serverSeiten != klienten.size())
        return false;
    QSet<quint64> vomProgramm;
    for (const qint32 pid : Prozesse::programmProzesse(fensterProzess)) {
        for (const quint64 inode : Prozesse::sockets(pid))
            vomProgramm.insert(inode);
    }
    for (const quint64 inode : std::as_const(klienten)) {
        if (!vomProgramm.contains(inode))
            return false;
    }
    return true;
}

} // namespace Tcpverbindungen
