#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <tl/expected.hpp>

// Takes a model file the user already has (copied from another computer or a USB stick, when the
// model hub cannot be reached) into the place of the model it is. Only a file whose SHA-1 is one
// of the pinned checksums is taken, so nothing else ever reaches whisper.cpp's parser: it is read
// once to learn which model it is, then copied to "<ziel>.part" while its bytes are checked again
// (it may change meanwhile), renamed into place in one step and noted as checked. A failure leaves
// the target as it was and no ".part" behind. The work runs on the thread pool; the task is
// awaited on the main thread.
namespace ModellUebernahme {

// A model the file may be: where it goes, its pinned SHA-1 (hex) and about how many bytes it has.
struct Ziel {
    QString datei;
    QByteArray sha1;
    qint64 bytes = 0;
};

struct Fehler {
    enum class Art { nichtLesbar, unbekannt, schreiben };
    Art art = Art::unbekannt;
    QString text; // for the log
};

// The index in `ziele` of the model the file was taken as.
tl::expected<int, Fehler> uebernehmen(const QString& quelle, const QList<Ziel>& ziele);
QCoro::Task<tl::expected<int, Fehler>> uebernehmenImHintergrund(QString quelle, QList<Ziel> ziele);

} // namespace ModellUebernahme
