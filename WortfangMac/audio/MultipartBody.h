#pragma once

#include <QByteArray>
#include <QString>

#include <tl/expected.hpp>

class QNetworkRequest;

// A multipart/form-data body built by hand, byte for byte as the speech services expect it: every
// line ends in CR LF, all text is UTF-8. One per request.
class MultipartBody {
public:
    // Boundary "diktat-" and a new random UUID.
    MultipartBody();
    explicit MultipartBody(QString boundary);

    const QString& boundary() const { return m_boundary; }
    const QByteArray& data() const { return m_data; }

    void feld(const QString& name, const QString& wert);
    // Reads the whole file first; on a read error nothing is appended and the error text returned.
    tl::expected<void, QString> datei(const QString& name, const QString& pfad, const QString& typ);
    // The closed body; sets the request's Content-Type with the boundary.
    QByteArray anwenden(QNetworkRequest& anfrage) const;

private:
    QString m_boundary;
    QByteArray m_data;
};
