#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <tl/expected.hpp>

#include <optional>

// Assembles the answer text of one streamed ChatGPT backend reply from its server-sent event
// lines. Three sources of text, in order of precedence: the completed response's own text, the
// finished output items by their index, the text deltas. A plain value, one per request.
class ChatGPTStreamAntwort {
public:
    // Why a reply gave no usable text; without user texts (the callers word them).
    enum class Fehler {
        unvollstaendig, // ended early or marked incomplete
        abgelehnt,      // failed or reported an error
        leer,           // completed without text
    };

    // One line of the reply, without its terminator. Lines that are not "data:" lines, payloads
    // that are no JSON object and events of other types are skipped; an event that ends the reply
    // unusably gives its error.
    std::optional<Fehler> zeileVerarbeiten(const QString& zeile);

    bool abgeschlossen() const { return m_abgeschlossen; }
    // The final text, trimmed and never empty.
    tl::expected<QString, Fehler> endtext() const;
    // Characters gathered so far (for the caller's cap).
    qsizetype umfang() const;

    // The text of the output messages of a response object, untrimmed; none when there is none
    // or it is only blanks.
    static std::optional<QString> ausgabeText(const std::optional<QJsonObject>& antwort);

private:
    QString m_deltas;
    QMap<qint64, QString> m_fertigeElemente;
    std::optional<QString> m_volltext;
    bool m_abgeschlossen = false;
};
