/*
 * Translates the sync record to and from its JSON bytes. dekodieren takes the known keys out of
 * the object and leaves the remainder in weitere; kodieren starts from that remainder and lays the
 * known fields over it, so a record read, changed and written keeps what other writers added. Both
 * directions share the key names and the time format, and a field added to one has to be added to
 * the other. The etag takes no part in either.
 */
#include "verlauf/WortschatzDatensatz.h"

#include "textregeln/Ersetzungsregel.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

const QString ersetzungenSchluessel = QStringLiteral("ersetzungenJSON");
const QString ersetzungenZeitSchluessel = QStringLiteral("ersetzungenGeaendertAm");
const QString vokabularSchluessel = QStringLiteral("vokabularText");
const QString vokabularZeitSchluessel = QStringLiteral("vokabularGeaendertAm");
const QString geraetSchluessel = QStringLiteral("geraet");
const QString zeitenSchluessel = QStringLiteral("ersetzungenZeiten");

std::optional<QString> text(const QJsonObject& o, const QString& schluessel)
{
    const QJsonValue w = o.value(schluessel);
    if (!w.isString())
        return std::nullopt;
    return w.toString();
}

std::optional<QDateTime> zeit(const QJsonObject& o, const QString& schluessel)
{
    const std::optional<QString> t = text(o, schluessel);
    return t ? WortschatzDatensatz::zeitAus(*t) : std::nullopt;
}

// Removing the key for an absent value matters because the object starts as a copy of weitere. An
// empty text is a value and is written, so it stays distinct from an absent one.
void setzen(QJsonObject& o, const QString& schluessel, const std::optional<QString>& wert)
{
    if (wert)
        o.insert(schluessel, *wert);
    else
        o.remove(schluessel);
}

} // namespace

QString WortschatzDatensatz::zeitText(const QDateTime& zeit)
{
    return zeit.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<QDateTime> WortschatzDatensatz::zeitAus(const QString& text)
{
    // Qt reads a text without an offset as local time; the conversion below then brings it to UTC
    // like the others.
    const QDateTime zeit = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!zeit.isValid())
        return std::nullopt;
    return zeit.toUTC();
}

// The hash covers the encoding of a list holding just this rule, so a change in what
// Ersetzungsregel::kodieren writes would give rules new names and detach them from their stored
// times. The 32 bytes become 43 characters without padding.
QString WortschatzDatensatz::regelKennung(const Ersetzungsregel& regel)
{
    return QString::fromLatin1(QCryptographicHash::hash(Ersetzungsregel::kodieren({regel}), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray WortschatzDatensatz::kodieren() const
{
    QJsonObject o = weitere;
    setzen(o, ersetzungenSchluessel, ersetzungenJSON);
    setzen(o, ersetzungenZeitSchluessel,
           ersetzungenGeaendertAm ? std::optional<QString>(zeitText(*ersetzungenGeaendertAm)) : std::nullopt);
    setzen(o, vokabularSchluessel, vokabularText);
    setzen(o, vokabularZeitSchluessel,
           vokabularGeaendertAm ? std::optional<QString>(zeitText(*vokabularGeaendertAm)) : std::nullopt);
    setzen(o, geraetSchluessel, geraet);
    // An empty map leaves no key behind, rather than an empty object.
    o.remove(zeitenSchluessel);
    if (!ersetzungenZeiten.isEmpty()) {
        QJsonObject zeiten;
        for (auto it = ersetzungenZeiten.cbegin(); it != ersetzungenZeiten.cend(); ++it)
            zeiten.insert(it.key(), zeitText(*it));
        o.insert(zeitenSchluessel, zeiten);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<WortschatzDatensatz> WortschatzDatensatz::dekodieren(const QByteArray& json)
{
    QJsonParseError fehler;
    const QJsonDocument dokument = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !dokument.isObject())
        return std::nullopt;
    QJsonObject o = dokument.object();
    WortschatzDatensatz d;
    d.ersetzungenJSON = text(o, ersetzungenSchluessel);
    d.ersetzungenGeaendertAm = zeit(o, ersetzungenZeitSchluessel);
    d.vokabularText = text(o, vokabularSchluessel);
    d.vokabularGeaendertAm = zeit(o, vokabularZeitSchluessel);
    d.geraet = text(o, geraetSchluessel);
    // A missing key or a value of another type gives an empty object, and the loop adds nothing.
    const QJsonObject zeiten = o.value(zeitenSchluessel).toObject();
    for (auto it = zeiten.begin(); it != zeiten.end(); ++it) {
        // An unreadable time drops its own entry; the other rules keep theirs.
        if (const std::optional<QDateTime> z = it.value().isString() ? zeitAus(it.value().toString()) : std::nullopt)
            d.ersetzungenZeiten.insert(it.key(), *z);
    }
    // A known key goes even when its value had the wrong type, so weitere holds foreign keys alone
    // and a malformed field is not written back.
    for (const QString& s : {ersetzungenSchluessel, ersetzungenZeitSchluessel, vokabularSchluessel,
                             vokabularZeitSchluessel, geraetSchluessel, zeitenSchluessel})
        o.remove(s);
    d.weitere = o;
    return d;
}
