/*
 * Collects the text of one streamed answer line by line and releases it only after the completion
 * event. zeileVerarbeiten fills three stores: the deltas, the finished output items and the text
 * of the completed response. endtext takes the first that has text, in the order response, items,
 * deltas. m_abgeschlossen divides the two phases: before it endtext fails, after it further deltas
 * and items are ignored.
 */
#include "politur/ChatGPTStreamAntwort.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

bool nurLeer(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// nullopt means "no usable text here" and lets endtext fall back to another store. Items that are
// no message, and parts that are no output_text, are skipped; a text of nothing but white space
// counts as none.
std::optional<QString> ChatGPTStreamAntwort::ausgabeText(const std::optional<QJsonObject>& antwort)
{
    if (!antwort || antwort->isEmpty())
        return std::nullopt;
    const QJsonValue ausgabe = antwort->value(u"output"_s);
    if (!ausgabe.isArray())
        return std::nullopt;
    QString text;
    for (const QJsonValue& element : ausgabe.toArray()) {
        // An array of objects: anything else in it makes the whole output unusable.
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject e = element.toObject();
        if (e.value(u"type"_s) != u"message"_s)
            continue;
        for (const QJsonValue& teil : e.value(u"content"_s).toArray()) {
            const QJsonObject t = teil.toObject();
            if (t.value(u"type"_s) == u"output_text"_s && t.value(u"text"_s).isString())
                text += t.value(u"text"_s).toString();
        }
    }
    if (nurLeer(text))
        return std::nullopt;
    return text;
}

std::optional<ChatGPTStreamAntwort::Fehler> ChatGPTStreamAntwort::zeileVerarbeiten(const QString& zeile)
{
    // Other lines of the event stream, such as "event:" or blank ones, carry nothing needed, since
    // the JSON names its own type.
    if (!zeile.startsWith(u"data:"_s))
        return std::nullopt;
    const QString nutzlast = zeile.mid(5).trimmed();
    // This end mark is no JSON, so it is handled before parsing. It is harmless after the
    // completion event; before it, the answer was cut short.
    if (nutzlast == u"[DONE]"_s) {
        if (!m_abgeschlossen)
            return Fehler::unvollstaendig;
        return std::nullopt;
    }
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(nutzlast.toUtf8(), &fehler);
    // A line that cannot be read is skipped and does not fail the answer.
    if (fehler.error != QJsonParseError::NoError || !d.isObject())
        return std::nullopt;
    const QJsonObject o = d.object();
    const QJsonValue typWert = o.value(u"type"_s);
    if (!typWert.isString())
        return std::nullopt;
    const QString typ = typWert.toString();

    if (typ == u"response.output_text.delta"_s) {
        if (!m_abgeschlossen && o.value(u"delta"_s).isString())
            m_deltas += o.value(u"delta"_s).toString();
    } else if (typ == u"response.output_item.done"_s) {
        if (m_abgeschlossen || !o.value(u"item"_s).isObject())
            return std::nullopt;
        // The single item is wrapped in the shape of a whole response, so the same rules pick its
        // text.
        const QJsonObject huelle{{u"output"_s, QJsonArray{o.value(u"item"_s)}}};
        if (const auto text = ausgabeText(huelle)) {
            const QJsonValue index = o.value(u"output_index"_s);
            // A whole index such as 2 is used as the key. A missing one, or 1.5, is replaced by
            // the number of items held.
            const bool ganz = index.isDouble() && index.toDouble() == double(index.toInteger());
            m_fertigeElemente.insert(ganz ? index.toInteger() : qint64(m_fertigeElemente.size()), *text);
        }
    } else if (typ == u"response.completed"_s) {
        const QJsonValue antwortWert = o.value(u"response"_s);
        const std::optional<QJsonObject> antwort =
            antwortWert.isObject() ? std::optional(antwortWert.toObject()) : std::nullopt;
        // The event's name alone is not trusted to mean success: a status other than "completed"
        // fails. A missing status is accepted.
        if (antwort && !antwort->isEmpty()) {
            const QJsonValue status = antwort->value(u"status"_s);
            if (status.isString() && status.toString() != u"completed"_s)
                return Fehler::unvollstaendig;
        }
        // This may stay empty; the answer still counts as complete, and endtext uses the items or
        // deltas.
        m_volltext = ausgabeText(antwort);
        m_abgeschlossen = true;
    } else if (typ == u"response.incomplete"_s) {
        return Fehler::unvollstaendig;
    } else if (typ == u"response.failed"_s || typ == u"error"_s) {
        return Fehler::abgelehnt;
    }
    return std::nullopt;
}

tl::expected<QString, ChatGPTStreamAntwort::Fehler> ChatGPTStreamAntwort::endtext() const
{
    if (!m_abgeschlossen)
        return tl::unexpected(Fehler::unvollstaendig);
    QString elemente;
    for (const QString& t : m_fertigeElemente)
        elemente += t;
    // The stores are not mixed: without a response text, the items "Hal" and "lo" give "Hallo",
    // whatever the deltas hold.
    const QString text = (m_volltext ? *m_volltext : !elemente.isEmpty() ? elemente : m_deltas).trimmed();
    if (text.isEmpty())
        return tl::unexpected(Fehler::leer);
    return text;
}

// Measures what is held, not what the answer will be: a text present as deltas, item and response
// counts three times.
qsizetype ChatGPTStreamAntwort::umfang() const
{
    qsizetype n = m_deltas.size() + (m_volltext ? m_volltext->size() : 0);
    for (const QString& t : m_fertigeElemente)
        n += t.size();
    return n;
}
