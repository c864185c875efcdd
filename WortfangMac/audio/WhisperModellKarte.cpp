/*
 * Looks up model cards by their variant id, supplies display texts for them and checks whether an
 * id has the allowed form. The lookups walk the list they are given, which is the built-in table
 * unless the caller passes another.
 */
#include "audio/WhisperModellKarte.h"

#include <QRegularExpression>

QString WhisperModellKarte::sprachText() const
{
    return nurEnglisch ? QStringLiteral("Erkennt nur Englisch.")
                       : QStringLiteral("Mehrsprachiges Modell — erkennt die eingestellte Sprache.");
}

const QList<WhisperModellKarte>& WhisperModellKarte::alle()
{
    // Sizes and checksums as whisper.cpp's models/README.md lists them for its ggml files.
    static const QList<WhisperModellKarte> karten{
        {turbo(), QStringLiteral("Whisper large-v3 Turbo"), QStringLiteral("Beste Qualität, ~575 MB"), false, 574,
         QByteArrayLiteral("e050f7970618a659205450ad97eb95a18d69c9ee")},
        {klein(), QStringLiteral("Whisper small"), QStringLiteral("Schnell & klein, ~490 MB"), false, 488,
         QByteArrayLiteral("55356645c2b361a969dfd0ef2c5a50d530afd8d5")},
    };
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    return karten;
}

std::optional<WhisperModellKarte> WhisperModellKarte::finden(const QString& variante,
                                                             const QList<WhisperModellKarte>& karten)
{
    // The comparison is exact and case-sensitive, and the first match wins. The caller gets a
    // copy, independent of the list.
    for (const WhisperModellKarte& k : karten)
        if (k.variante == variante)
            return k;
    return std::nullopt;
}

QString WhisperModellKarte::titelFuer(const QString& variante, const QList<WhisperModellKarte>& karten)
{
    const std::optional<WhisperModellKarte> karte = finden(variante, karten);
    return karte ? karte->titel : variante;
}

bool WhisperModellKarte::gueltigeVariante(const QString& variante)
{
    // "large-v3-turbo-q5_0" passes; "a/b" fails because neither character class holds a slash.
    static const QRegularExpression muster(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return muster.match(variante).hasMatch();
}
