/*
 * Turns a phase, a job or plain numbers into the overlay's display texts. The job picks one of two
 * parallel phase tables, and their German keys go through one lookup. Numbers of seconds in the
 * question and of words in the counter pass through one locale-aware formatter.
 */
#include "overlay/OverlayTexte.h"

#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The context is part of the lookup key: entries filed under another one are not found, and the
// German text is shown.
QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("OverlayView", text);
}

// A count as the user's locale writes it, without digit grouping.
QString zahl(int n)
{
    QLocale ort = Anzeigesprache::gebiet();
    ort.setNumberOptions(QLocale::OmitGroupSeparator);
    return ort.toString(n);
}

} // namespace

namespace OverlayTexte {

using Fall = MacDiktatPhase::Fall;

QString statusText(const MacDiktatPhase& phase)
{
    // No default branch, so a compiler can warn when a new phase lacks a text; the return below
    // catches values outside the enumeration.
    switch (phase.fall) {
    case Fall::bereit:
        return QString();
    case Fall::laedt:
        return uebersetzt("Gleich … noch nicht sprechen");
    case Fall::nimmtAuf:
        return uebersetzt("Sprich jetzt …");
    case Fall::verarbeitet:
        return uebersetzt("Wird verarbeitet …");
    case Fall::fertig:
        return uebersetzt("Fertig");
    case Fall::fehler:
        return uebersetzt("Nicht zugestellt");
    }
    return QString();
}

QString bearbeitungsText(const MacDiktatPhase& phase)
{
    switch (phase.fall) {
    case Fall::bereit:
        return QString();
    case Fall::laedt:
        return uebersetzt("Auswahl wird gelesen …");
    case Fall::nimmtAuf:
        return uebersetzt("Sag, was geändert werden soll …");
    case Fall::verarbeitet:
        return uebersetzt("Auswahl wird bearbeitet …");
    case Fall::fertig:
        return uebersetzt("Fertig");
    case Fall::fehler:
        return uebersetzt("Nicht ersetzt");
    }
    return QString();
}

QString fuerAuftrag(const MacDiktatPhase& phase, const DiktatAuftrag& auftrag)
{
    return auftrag.istBearbeitung() ? bearbeitungsText(phase) : statusText(phase);
}

QString rueckfrage(int sekunden)
{
    return uebersetzt("Diktat verwerfen? (%1 s aufgenommen)").arg(zahl(sekunden));
}

QString zeitUndWoerter(int sekunden, int woerter)
{
    // A negative time shows as 0:00. There is no hour part: 67 seconds give 1:07 and 3600 give
    // 60:00.
    const int s = std::max(0, sekunden);
    return QStringLiteral("%1:%2 · %3").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0')).arg(zahl(woerter));
}

} // namespace OverlayTexte
