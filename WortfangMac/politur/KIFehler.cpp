/*
 * Translates request failures in two directions: `alsKIFehler` brings a transport failure into the
 * `KIFehler` variant, and `protokollText` turns any alternative of that variant into a log
 * fragment.
 */
#include "politur/KIFehler.h"

QString protokollText(const KIFehler& fehler)
{
    // `std::visit` needs a matching overload for each alternative, so a new kind of failure in
    // `KIFehler` must get its text here.
    struct Besucher {
        QString operator()(const CleanupError& f) const { return f.beschreibung(); }
        QString operator()(const ChatGPTError& f) const { return f.beschreibung(); }
        QString operator()(ChatGPTStreamAntwort::Fehler f) const
        {
            switch (f) {
            case ChatGPTStreamAntwort::Fehler::unvollstaendig:
                return QStringLiteral("Antwort unvollständig");
            case ChatGPTStreamAntwort::Fehler::abgelehnt:
                return QStringLiteral("Antwort abgelehnt");
            case ChatGPTStreamAntwort::Fehler::leer:
                return QStringLiteral("Antwort leer");
            }
            // A value outside the cases above gives an empty fragment.
            return QString();
        }
        QString operator()(const Zeitueberschreitung&) const { return QStringLiteral("Zeitlimit überschritten"); }
        QString operator()(const Abgebrochen&) const { return QStringLiteral("Abgebrochen"); }
        QString operator()(const Verbindungsfehler& f) const { return f.text; }
        QString operator()(const AndererFehler& f) const { return f.text; }
        QString operator()(const VerworfeneAntwort& f) const { return QStringLiteral("Antwort verworfen: ") + f.grund; }
    };
    return std::visit(Besucher{}, fehler);
}

KIFehler alsKIFehler(const HttpAufruf::Fehler& fehler)
{
    // A cancellation drops its text, since `Abgebrochen` carries none. Size and redirect failures
    // share `AndererFehler` and stay distinguishable by `art`.
    switch (fehler.art) {
    case HttpAufruf::Fehlerart::netz:
        return Verbindungsfehler{fehler.text, fehler.ursache};
    case HttpAufruf::Fehlerart::abgebrochen:
        return Abgebrochen{};
    case HttpAufruf::Fehlerart::zuGross:
        return AndererFehler{fehler.text, AndererFehler::Art::zuGross};
    case HttpAufruf::Fehlerart::umleitung:
        return AndererFehler{fehler.text, AndererFehler::Art::umleitung};
    }
    // A kind not listed above keeps its text and gets the default `Art::sonst`.
    return AndererFehler{fehler.text};
}
