#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One downloadable Whisper model: a ggml file of whisper.cpp's model hub, pinned to the SHA-1 that
// whisper.cpp publishes for it. A value; equal when every field is.
struct WhisperModellKarte {
    QString variante; // the stored "macWhisperModell" value and the name of its folder
    QString titel;
    QString untertitel;
    bool nurEnglisch = false;
    int groesseMB = 0;
    QByteArray sha1; // hex, lower case

    // "ggml-<variante>.bin", the file name on the hub and on disk.
    QString dateiName() const { return QStringLiteral("ggml-") + variante + QStringLiteral(".bin"); }
    // "Erkennt nur Englisch." or the multilingual line.
    QString sprachText() const;

    bool operator==(const WhisperModellKarte&) const = default;

    // The built-in table: large-v3 Turbo (q5_0), then small.
    static const QList<WhisperModellKarte>& alle();
    // The card with this variant in `karten`; none when no card has it.
    static std::optional<WhisperModellKarte> finden(const QString& variante,
                                                    const QList<WhisperModellKarte>& karten = alle());
    // The title of the card with this variant in `karten`; the id itself when none has it.
    static QString titelFuer(const QString& variante, const QList<WhisperModellKarte>& karten = alle());
    // Whether an id may become a folder or file name: 1 to 64 of letters, digits, ".", "_", "-",
    // not starting with "." and not "..".
    static bool gueltigeVariante(const QString& variante);

    static QString turbo() { return QStringLiteral("large-v3-turbo-q5_0"); }
    static QString klein() { return QStringLiteral("small"); }
};
