#pragma once

#include "FakeHttpServer.h"

#include <QHash>
#include <QString>

// The model hub on 127.0.0.1: files under "/ggerganov/whisper.cpp/resolve/main/<name>", as the
// real hub serves them, also slowly, missing, through a redirect to a download host ("/cdn/…"),
// cut off in the middle, or standing still in the middle.
class FakeModellHub : public FakeHttpServer {
    Q_OBJECT
public:
    // stockt: the promised length, the first 1000 bytes, then nothing more on an open connection.
    enum class Art { normal, langsam, fehlt, umleiten, abgebrochen, stockt };

    explicit FakeModellHub(QObject* parent = nullptr);

    void anbieten(const QString& datei, const QByteArray& inhalt, Art art = Art::normal);
    void setArt(const QString& datei, Art art) { m_arten.insert(datei, art); }
    // For WORTFANG_MODELL_BASIS.
    QUrl hubBasis() const;
    // Requests for a file (counting redirects once).
    int abrufe(const QString& datei) const;

    int langsamBlock = 4096;
    int langsamPauseMs = 5;

private:
    QHash<QString, QByteArray> m_dateien;
    QHash<QString, Art> m_arten;
};
