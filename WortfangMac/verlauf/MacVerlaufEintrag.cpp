/*
 * Turns history entries into compact JSON and back. Writing leaves out optional values that are
 * not set; reading is strict, so a missing required field or a wrong type rejects the entry, and
 * one rejected entry rejects the whole list. Times are kept as seconds from a fixed starting point
 * that both directions share.
 */
#include "verlauf/MacVerlaufEintrag.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimeZone>

#include <cmath>

namespace {

// An empty string counts as present; only a missing key or another type gives none.
std::optional<QString> text(const QJsonObject& o, const QString& schluessel)
{
    const QJsonValue v = o.value(schluessel);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

// Absent and null both mean "none"; any other type makes the entry unreadable.
bool wahlText(const QJsonObject& o, const QString& schluessel, std::optional<QString>& ziel)
{
    // `ziel` is left untouched when there is no value, so it has to be empty on entry.
    const QJsonValue v = o.value(schluessel);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    ziel = v.toString();
    return true;
}

} // namespace

// Foundation's reference date. Stored times are counted from it, so changing it would shift the
// entries already written.
QDateTime MacVerlaufEintrag::nullpunkt()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

QString MacVerlaufEintrag::politurKennung(Politur politur)
{
    switch (politur) {
    case Politur::ki:
        return QStringLiteral("ki");
    case Politur::regeln:
        return QStringLiteral("regeln");
    case Politur::roh:
        return QStringLiteral("roh");
    }
    return QString();
}

// Goes through politurKennung, so each spelling exists once; a new value must join this list to be
// readable.
std::optional<MacVerlaufEintrag::Politur> MacVerlaufEintrag::politurAus(const QString& kennung)
{
    for (const Politur p : {Politur::ki, Politur::regeln, Politur::roh}) {
        if (politurKennung(p) == kennung)
            return p;
    }
    return std::nullopt;
}

QJsonObject MacVerlaufEintrag::alsJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper());
    // Milliseconds become a fraction of a second: 1500 ms is written as 1.5.
    o.insert(QStringLiteral("datum"), double(nullpunkt().msecsTo(datum)) / 1000.0);
    o.insert(QStringLiteral("roh"), roh);
    if (poliert)
        o.insert(QStringLiteral("poliert"), *poliert);
    o.insert(QStringLiteral("motorLabel"), motorLabel);
    o.insert(QStringLiteral("modus"), modus);
    if (sprache)
        o.insert(QStringLiteral("sprache"), *sprache);
    // Older readers skip keys they do not know, so the file stays readable by them.
    if (politur)
        o.insert(QStringLiteral("politur"), politurKennung(*politur));
    return o;
}

std::optional<MacVerlaufEintrag> MacVerlaufEintrag::ausJson(const QJsonObject& o)
{
    MacVerlaufEintrag e;
    const auto id = text(o, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    e.id = QUuid::fromString(*id);
    if (e.id.isNull())
        return std::nullopt;
    const QJsonValue datum = o.value(QStringLiteral("datum"));
    // The bound keeps the conversion in range: 1e14 s is 1e17 ms, below the 9.2e18 a qint64 holds.
    if (!datum.isDouble() || !std::isfinite(datum.toDouble()) || std::abs(datum.toDouble()) > 1e14)
        return std::nullopt;
    // Rounded, not cut: 1.005 * 1000 comes out slightly below 1005 in floating point and would
    // lose a millisecond.
    e.datum = nullpunkt().addMSecs(qint64(std::llround(datum.toDouble() * 1000.0)));
    const auto roh = text(o, QStringLiteral("roh"));
    const auto motor = text(o, QStringLiteral("motorLabel"));
    const auto modus = text(o, QStringLiteral("modus"));
    if (!roh || !motor || !modus)
        return std::nullopt;
    e.roh = *roh;
    e.motorLabel = *motor;
    e.modus = *modus;
    std::optional<QString> politur;
    if (!wahlText(o, QStringLiteral("poliert"), e.poliert) || !wahlText(o, QStringLiteral("sprache"), e.sprache) ||
        !wahlText(o, QStringLiteral("politur"), politur))
        return std::nullopt;
    // An unknown identifier leaves the field empty instead of rejecting the entry.
    if (politur)
        e.politur = politurAus(*politur);
    return e;
}

QByteArray MacVerlaufEintrag::kodieren(const QList<MacVerlaufEintrag>& eintraege)
{
    QJsonArray liste;
    for (const MacVerlaufEintrag& e : eintraege)
        liste.append(e.alsJson());
    return QJsonDocument(liste).toJson(QJsonDocument::Compact);
}

// An empty array gives an empty list, which is different from none for unreadable data.
std::optional<QList<MacVerlaufEintrag>> MacVerlaufEintrag::dekodieren(const QByteArray& json)
{
    QJsonParseError fehler;
    const QJsonDocument dokument = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isArray())
        return std::nullopt;
    QList<MacVerlaufEintrag> eintraege;
    for (const QJsonValue& v : dokument.array()) {
        if (!v.isObject())
            return std::nullopt;
        auto e = ausJson(v.toObject());
        if (!e)
            return std::nullopt;
        eintraege.append(std::move(*e));
    }
    return eintraege;
}
