/*
 * Builds the body in memory by appending to one byte array: a field or file adds a boundary line,
 * its headers, an empty line and its content. The parts stand in the order of the calls. The end
 * marker is added to a returned copy, so the stored parts stay open.
 */
#include "audio/MultipartBody.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QUuid>

namespace {

const QByteArray crlf = QByteArrayLiteral("\r\n");

// A name inside a quoted header parameter: no quote and no line break can end it early.
QByteArray inAnfuehrung(const QString& text)
{
    // Replaced rather than escaped: a file named a"b.wav is sent as a_b.wav.
    QString t = text;
    t.replace(u'"', u'_').replace(u'\r', u'_').replace(u'\n', u'_');
    return t.toUtf8();
}

} // namespace

MultipartBody::MultipartBody()
    : MultipartBody(QStringLiteral("diktat-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{}

MultipartBody::MultipartBody(QString boundary)
    : m_boundary(std::move(boundary))
{}

void MultipartBody::feld(const QString& name, const QString& wert)
{
    m_data += "--" + m_boundary.toUtf8() + crlf;
    m_data += "Content-Disposition: form-data; name=\"" + inAnfuehrung(name) + "\"" + crlf + crlf;
    m_data += wert.toUtf8() + crlf;
}

tl::expected<void, QString> MultipartBody::datei(const QString& name, const QString& pfad, const QString& typ)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return tl::unexpected(f.errorString());
    const QByteArray inhalt = f.readAll();
    // A read can fail after a successful open, and readAll then returns just what it got. Checking
    // before the first append keeps half a file out of the body.
    if (f.error() != QFileDevice::NoError)
        return tl::unexpected(f.errorString());
    m_data += "--" + m_boundary.toUtf8() + crlf;
    m_data += "Content-Disposition: form-data; name=\"" + inAnfuehrung(name) + "\"; filename=\"" +
              inAnfuehrung(QFileInfo(pfad).fileName()) + "\"" + crlf;
    m_data += "Content-Type: " + typ.toUtf8() + crlf + crlf;
    m_data += inhalt + crlf;
    return {};
}

QByteArray MultipartBody::anwenden(QNetworkRequest& anfrage) const
{
    anfrage.setRawHeader("Content-Type", "multipart/form-data; boundary=" + m_boundary.toUtf8());
    // The closing marker carries two more dashes after the boundary. m_data stays as it is, so a
    // second call gives the same body.
    return m_data + "--" + m_boundary.toUtf8() + "--" + crlf;
}
