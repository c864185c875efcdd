#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

struct Ersetzungsregel;

// The one record of the vocabulary sync as every device reads and writes it: a JSON object in the
// file "wortschatz-v1.json" of the user's sync folder, with the replacement rules as JSON text, the
// vocabulary text, the change time of each, when each rule came in ("ersetzungenZeiten", an object
// from `regelKennung` to a time; earlier versions keep it as a field they do not know, so a rule
// without an entry there goes by the rules' change time), and the name of the device that wrote it
// last. Times are ISO 8601 texts in UTC with milliseconds. A field that is missing or of another
// type counts as absent; fields this version does not know are kept and written back unchanged. A
// plain value.
struct WortschatzDatensatz {
    std::optional<QString> ersetzungenJSON;
    std::optional<QDateTime> ersetzungenGeaendertAm;
    QHash<QString, QDateTime> ersetzungenZeiten;
    std::optional<QString> vokabularText;
    std::optional<QDateTime> vokabularGeaendertAm;
    std::optional<QString> geraet;
    // Keys of other writers.
    QJsonObject weitere;
    // The server's version of the record this value was read from; empty for a record that is not
    // on the server yet. Not part of the file.
    QByteArray etag;

    friend bool operator==(const WortschatzDatensatz&, const WortschatzDatensatz&) = default;

    static QString dateiName() { return QStringLiteral("wortschatz-v1.json"); }

    QByteArray kodieren() const;
    // None unless the bytes are one JSON object.
    static std::optional<WortschatzDatensatz> dekodieren(const QByteArray& json);

    static QString zeitText(const QDateTime& zeit);
    // A rule's name in "ersetzungenZeiten": a hash of its JSON, so that a rule changed by a version
    // that does not keep the times has no entry.
    static QString regelKennung(const Ersetzungsregel& regel);
    static std::optional<QDateTime> zeitAus(const QString& text);
};
