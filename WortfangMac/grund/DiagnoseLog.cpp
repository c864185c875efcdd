#include "grund/DiagnoseLog.h"

#include "grund/Pfade.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Orte {
    QByteArray aktuell;
    QByteArray vorher;
};

// Never destroyed, as the secrets below: a thread still waiting on the keyring may log while a
// quick quit runs the destructors of statics.
const Orte& orte()
{
    static const Orte* o = [] {
        const QString ordner = Pfade::datenOrdner();
        return new Orte{QFile::encodeName(ordner + QStringLiteral("/diagnose.log")),
                        QFile::encodeName(ordner + QStringLiteral("/diagnose-alt.log"))};
    }();
    return *o;
}

bool allesSchreiben(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype rest = bytes.size();
    while (rest > 0) {
        const ssize_t n = ::write(fd, p, size_t(rest));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        rest -= n;
    }
    return true;
}

// Now in UTC as "2026-12-16T09:30:00Z", without Qt's calendar: a thread still waiting on the
// keyring may log while a quick quit has already torn down Qt's statics.
QByteArray zeitstempel()
{
    const std::time_t jetzt = std::time(nullptr);
    std::tm teile{};
    char text[32];
    if (!::gmtime_r(&jetzt, &teile) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &teile) == 0)
        return QByteArray();
    return QByteArray(text);
}

// Opens for appending and creates the file only when it does not exist: an existing log is never
// truncated by a failed or racing open.
int oeffnenZumAnhaengen(const QByteArray& pfad)
{
    return ::open(pfad.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

void zeileSchreiben(const QByteArray& zeile)
{
    const Orte& o = orte();
    int fd = oeffnenZumAnhaengen(o.aktuell);
    if (fd < 0) {
        // The folder may have vanished since start; one more try after creating it again.
        Pfade::datenOrdner();
        fd = oeffnenZumAnhaengen(o.aktuell);
        if (fd < 0)
            return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    if (st.st_size > DiagnoseLog::groessenGrenze) {
        // Rotate only when the rename succeeded: a failed move must never cost the old lines.
        // rename() replaces an existing "diagnose-alt.log" atomically.
        ::close(fd);
        if (::rename(o.aktuell.constData(), o.vorher.constData()) == 0) {
            fd = ::open(o.aktuell.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        } else {
            fd = oeffnenZumAnhaengen(o.aktuell);
        }
        if (fd < 0)
            return;
    }
    allesSchreiben(fd, zeile);
    ::close(fd);
}

bool istKernToken(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' ||
                        u == u'.' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

void feldAnhaengen(QStringList& teile, const QJsonObject& objekt, const QString& name)
{
    const QJsonValue wert = objekt.value(name);
    QString text;
    if (wert.isString()) {
        text = wert.toString();
    } else if (wert.isDouble()) {
        // Only whole numbers count; a fraction is no code.
        const double d = wert.toDouble();
        const qint64 ganz = wert.toInteger(std::numeric_limits<qint64>::min());
        if (ganz == std::numeric_limits<qint64>::min() || double(ganz) != d)
            return;
        text = QString::number(ganz);
    } else {
        return;
    }
    if (istKernToken(text))
        teile.append(name + u'=' + DiagnoseLog::geheimnisseMaskieren(text));
}

bool istSchluesselZeichen(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' ||
           u == u'+' || u == u'/' || u == u'=' || u == u'.';
}

// Whether a run of key characters looks like a key: a known prefix, or long and random-looking:
// letters mixed with digits, or both cases in one unbroken run. Words, paths with a version and
// model names are not.
bool siehtWieSchluesselAus(QStringView lauf)
{
    if (lauf.startsWith(u"sk-") || lauf.startsWith(u"sk_") || lauf.startsWith(u"AIza"))
        return lauf.size() >= 12;
    if (lauf.size() < 24)
        return false;
    int ziffern = 0;
    int gross = 0;
    int klein = 0;
    int trenner = 0;
    for (const QChar c : lauf) {
        if (c.isDigit())
            ++ziffern;
        else if (c.isUpper())
            ++gross;
        else if (c.isLower())
            ++klein;
        else if (c == u'-' || c == u'_' || c == u'.' || c == u'/')
            ++trenner;
    }
    const int buchstaben = gross + klein;
    if (buchstaben < 8)
        return false;
    if (ziffern >= 2 || (ziffern == 1 && trenner == 0))
        return true;
    return lauf.size() >= 32 && trenner == 0 && gross >= 4 && klein >= 4;
}

// The secrets remembered so far, longest first (one may contain another), under the log's lock.
struct Geheimnisse {
    std::mutex sperre;
    QStringList werte;
};

Geheimnisse& geheimnisse()
{
    static auto* g = new Geheimnisse;
    return *g;
}

// A stored secret in a line: its first four characters where it has the form of a key (as the
// pattern mask shows keys), else nothing of it.
QString nachWertMaskiert(QString zeile, const QStringList& werte)
{
    for (const QString& wert : werte) {
        if (!zeile.contains(wert))
            continue;
        const QString ersatz = siehtWieSchluesselAus(wert) ? wert.left(4) + u'…' : QStringLiteral("…");
        zeile.replace(wert, ersatz);
    }
    return zeile;
}

// The content type of an answer when it has the form of one ("text/html", parameters dropped).
QString inhaltsartFuerLog(const QByteArray& inhaltsart)
{
    const qsizetype semikolon = inhaltsart.indexOf(';');
    const QByteArray art = (semikolon < 0 ? inhaltsart : inhaltsart.left(semikolon)).trimmed().toLower();
    if (art.isEmpty())
        return QStringLiteral("ohne Art");
    const qsizetype strich = art.indexOf('/');
    bool form = art.size() <= 64 && strich > 0 && strich < art.size() - 1 && art.count('/') == 1;
    for (const char c : art) {
        const bool zeichen = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '+' ||
                             c == '.' || c == '_';
        form = form && zeichen;
    }
    return form ? QString::fromLatin1(art) : QStringLiteral("unbekannte Art");
}

} // namespace

namespace DiagnoseLog {

void schreiben(const QString& meldung)
{
    QString text = meldung;
    {
        Geheimnisse& g = geheimnisse();
        std::lock_guard<std::mutex> halter(g.sperre);
        text = nachWertMaskiert(std::move(text), g.werte);
    }
    static std::mutex sperre;
    std::lock_guard<std::mutex> halter(sperre);
    const QByteArray zeile = '[' + zeitstempel() + "] " + text.toUtf8() + '\n';
    zeileSchreiben(zeile);
}

void geheimnisMerken(const QString& wert)
{
    if (wert.size() < 4)
        return;
    Geheimnisse& g = geheimnisse();
    std::lock_guard<std::mutex> halter(g.sperre);
    if (g.werte.contains(wert))
        return;
    const auto stelle =
        std::find_if(g.werte.begin(), g.werte.end(), [&](const QString& w) { return w.size() < wert.size(); });
    g.werte.insert(stelle, wert);
}

QString aktuelleDatei()
{
    return QFile::decodeName(orte().aktuell);
}

QString vorherigeDatei()
{
    return QFile::decodeName(orte().vorher);
}

QString geheimnisseMaskieren(const QString& text)
{
    QString ergebnis;
    ergebnis.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (!istSchluesselZeichen(text[i])) {
            ergebnis.append(text[i++]);
            continue;
        }
        qsizetype ende = i;
        while (ende < text.size() && istSchluesselZeichen(text[ende]))
            ++ende;
        // A sentence's full stop after a key is not part of it.
        while (ende > i + 1 && text[ende - 1] == u'.')
            --ende;
        const QStringView lauf = QStringView(text).mid(i, ende - i);
        if (siehtWieSchluesselAus(lauf)) {
            ergebnis.append(lauf.left(4));
            ergebnis.append(u'…');
        } else {
            ergebnis.append(lauf);
        }
        i = ende;
    }
    return ergebnis;
}

QString antwortFuerLog(const QByteArray& koerper, const QByteArray& inhaltsart)
{
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(koerper, &fehler);
    const bool objekt = fehler.error == QJsonParseError::NoError && d.isObject();
    return fehlerKern(objekt ? std::optional(d.object()) : std::nullopt) + QStringLiteral(" (") +
           inhaltsartFuerLog(inhaltsart) + QStringLiteral(", ") + QString::number(koerper.size()) +
           QStringLiteral(" Bytes)");
}

QString fehlerKern(const std::optional<QJsonObject>& objekt)
{
    const QString ohneCode = QStringLiteral("ohne Code");
    if (!objekt)
        return ohneCode;
    QStringList teile;
    if (const QJsonValue fehler = objekt->value(QStringLiteral("error")); fehler.isObject()) {
        for (const char* name : {"code", "type", "param"})
            feldAnhaengen(teile, fehler.toObject(), QString::fromLatin1(name));
    }
    if (const QJsonValue detail = objekt->value(QStringLiteral("detail")); detail.isObject()) {
        for (const char* name : {"status", "code"})
            feldAnhaengen(teile, detail.toObject(), QString::fromLatin1(name));
    }
    if (teile.isEmpty()) {
        for (const char* name : {"code", "type", "status"})
            feldAnhaengen(teile, *objekt, QString::fromLatin1(name));
    }
    return teile.isEmpty() ? ohneCode : teile.join(u' ');
}

} // namespace DiagnoseLog
