#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One finished dictation or edit as the history keeps it. A plain value, coded to and from JSON
// under the field names as keys. `datum` is stored as seconds since 2001-01-01 00:00:00 UTC (the
// form the history file has always had), `id` as an upper-case UUID text; "poliert", "sprache" and
// "politur" are left out when absent.
struct MacVerlaufEintrag {
    // Where the delivered `poliert` came from: a language model, the mode's rule polish (the route
    // was not set up or failed), or no polish at all (the raw mode). Stored as "ki", "regeln" or
    // "roh"; entries saved before it was recorded have none.
    enum class Politur : quint8 { ki, regeln, roh };

    QUuid id;
    QDateTime datum;
    QString roh;
    std::optional<QString> poliert;
    QString motorLabel;
    // A mode's stored id ("message", …) or "Bearbeiten" for an edit.
    QString modus;
    std::optional<QString> sprache;
    std::optional<Politur> politur = std::nullopt;

    friend bool operator==(const MacVerlaufEintrag&, const MacVerlaufEintrag&) = default;

    static QString bearbeitenModus() { return QStringLiteral("Bearbeiten"); }
    static QString politurKennung(Politur politur);
    // None for a text this version does not know (a newer one may add kinds).
    static std::optional<Politur> politurAus(const QString& kennung);

    QJsonObject alsJson() const;
    // None when a required key is missing or a value has the wrong type.
    static std::optional<MacVerlaufEintrag> ausJson(const QJsonObject& objekt);

    // The whole file: a compact JSON array, in list order.
    static QByteArray kodieren(const QList<MacVerlaufEintrag>& eintraege);
    // None unless the bytes are an array of which every element reads.
    static std::optional<QList<MacVerlaufEintrag>> dekodieren(const QByteArray& json);

    // 2001-01-01 00:00:00 UTC, the zero of `datum` in the file.
    static QDateTime nullpunkt();
};
