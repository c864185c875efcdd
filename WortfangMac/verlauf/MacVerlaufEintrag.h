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
// form the history file has always had), `id` as an upper-case UUID text; "poliert" and "sprache"
// are left out when absent.
struct MacVerlaufEintrag {
    QUuid id;
    QDateTime datum;
    QString roh;
    std::optional<QString> poliert;
    QString motorLabel;
    // A mode's stored id ("message", …) or "Bearbeiten" for an edit.
    QString modus;
    std::optional<QString> sprache;

    friend bool operator==(const MacVerlaufEintrag&, const MacVerlaufEintrag&) = default;

    static QString bearbeitenModus() { return QStringLiteral("Bearbeiten"); }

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
