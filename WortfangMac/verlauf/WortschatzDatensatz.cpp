#include "verlauf/WortschatzDatensatz.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

const QString ersetzungenSchluessel = QStringLiteral("ersetzungenJSON");
const QString ersetzungenZeitSchluessel = QStringLiteral("ersetzungenGeaendertAm");
const QString vokabularSchluessel = QStringLiteral("vokabularText");
const QString vokabularZeitSchluessel = QStringLiteral("vokabularGeaendertAm");
const QString geraetSchluessel = QStringLiteral("geraet");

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
    const QDateTime zeit = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!zeit.isValid())
        return std::nullopt;
    return zeit.toUTC();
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
    for (const QString& s : {ersetzungenSchluessel, ersetzungenZeitSchluessel, vokabularSchluessel,
                             vokabularZeitSchluessel, geraetSchluessel})
        o.remove(s);
    d.weitere = o;
    return d;
}
