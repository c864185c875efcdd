/*
 * Hashes a file through one reused buffer of 1 MiB and compares the hex result with an expected
 * one.
 */
#include "audio/Pruefsumme.h"

#include <QCryptographicHash>
#include <QFile>

namespace Pruefsumme {

std::optional<QByteArray> sha1(const QString& pfad, const std::atomic<bool>* abbruch)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Asked before each block, so an abort waits for at most one read.
        if (abbruch && abbruch->load())
            return std::nullopt;
        const qint64 gelesen = datei.read(block.data(), block.size());
        if (gelesen < 0)
            return std::nullopt;
        if (gelesen == 0)
            break;
        // A read may return less than the buffer holds; just the bytes read may enter the hash.
        hash.addData(QByteArrayView(block.constData(), gelesen));
    }
    return hash.result().toHex();
}

bool stimmt(const QString& pfad, const QByteArray& erwartet, const std::atomic<bool>* abbruch)
{
    const std::optional<QByteArray> ist = sha1(pfad, abbruch);
    // False covers a mismatch, an unreadable file and an abort alike.
    return ist && !erwartet.isEmpty() && *ist == erwartet.toLower();
}

} // namespace Pruefsumme
