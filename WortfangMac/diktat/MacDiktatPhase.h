#pragma once

#include <QMetaType>
#include <QString>

// Where a dictation or edit stands: idle, starting, recording, processing, done, or failed with a
// message (possibly empty). A plain value; two `fehler` phases are equal only with equal texts.
// The controller publishes it as `MacDiktatController::Phase`.
struct MacDiktatPhase {
    enum class Fall { bereit, laedt, nimmtAuf, verarbeitet, fertig, fehler };

    Fall fall = Fall::bereit;
    QString meldung; // only for `fehler`

    static MacDiktatPhase bereit() { return {Fall::bereit, {}}; }
    static MacDiktatPhase laedt() { return {Fall::laedt, {}}; }
    static MacDiktatPhase nimmtAuf() { return {Fall::nimmtAuf, {}}; }
    static MacDiktatPhase verarbeitet() { return {Fall::verarbeitet, {}}; }
    static MacDiktatPhase fertig() { return {Fall::fertig, {}}; }
    static MacDiktatPhase fehler(const QString& meldung) { return {Fall::fehler, meldung}; }

    // Loading, recording or processing: a run is under way.
    bool laeuft() const { return fall == Fall::laedt || fall == Fall::nimmtAuf || fall == Fall::verarbeitet; }
    bool ist(Fall f) const { return fall == f; }

    // For log lines: "bereit", …, "fehler(<meldung>)".
    QString text() const;

    friend bool operator==(const MacDiktatPhase&, const MacDiktatPhase&) = default;
};

Q_DECLARE_METATYPE(MacDiktatPhase)
