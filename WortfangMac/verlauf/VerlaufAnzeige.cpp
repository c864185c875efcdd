/*
 * Turns a stored history entry into the texts the history window shows, and decides whether an
 * entry matches a search. The list line and the detail line take engine and mode from the same two
 * functions, so both name an entry alike. No state is held here.
 */
#include "verlauf/VerlaufAnzeige.h"

#include "grund/DictationMode.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/UserDefaults.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Steuerzeichen.h"

#include <QCoreApplication>
#include <QLocale>

namespace VerlaufAnzeige {

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("VerlaufAnzeige", text);
}

// Case folding can leave a composed text decomposed, so it is normalised once more afterwards. An
// "A" with a combining diaeresis becomes "Ä" and then "ä", which still does not contain "a".
QString suchform(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace

QString zumKopieren(const QString& text)
{
    return Steuerzeichen::entfernen(text);
}

QString motorText(const QString& motorLabel)
{
    return motorLabel == u"Apple" ? uebersetzt("Geräte-Erkennung") : motorLabel;
}

QString modusName(const QString& modus)
{
    return DictationMode::name(modus, &Einstellung::speicher()).value_or(DictationMode::lokalisierterName(modus));
}

QString zeilenDatum(const QDateTime& datum)
{
    return Anzeigesprache::gebiet().toString(datum.toLocalTime(), QLocale::ShortFormat);
}

QString zeilenInfo(const MacVerlaufEintrag& eintrag)
{
    return formatiert(uebersetzt("%1$@ · %2$@"), {motorText(eintrag.motorLabel), modusName(eintrag.modus)});
}

QString metaZeile(const MacVerlaufEintrag& eintrag)
{
    // Converted once, so date and time belong to the same local moment: 23:30 UTC reads as 00:30
    // of the next day at UTC+1.
    const QDateTime ortszeit = eintrag.datum.toLocalTime();
    const QLocale ort = Anzeigesprache::gebiet();
    const QString zeitpunkt = ort.toString(ortszeit.date(), QLocale::LongFormat) + u", " +
                              ort.toString(ortszeit.time(), QLocale::ShortFormat);
    return formatiert(uebersetzt("%1$@ · %2$@ · %3$@"),
                      {zeitpunkt, motorText(eintrag.motorLabel), modusName(eintrag.modus)});
}

QString fassungsName(MacVerlaufEintrag::Politur politur)
{
    switch (politur) {
    case MacVerlaufEintrag::Politur::ki:
        return uebersetzt("KI");
    case MacVerlaufEintrag::Politur::regeln:
        return uebersetzt("Regeln");
    case MacVerlaufEintrag::Politur::roh:
        break;
    }
    return uebersetzt("Roh");
}

std::optional<QString> fassungsTitel(const MacVerlaufEintrag& eintrag)
{
    const MacVerlaufEintrag::Politur politur = eintrag.politur.value_or(MacVerlaufEintrag::Politur::ki);
    // A title therefore implies that `poliert` is set; `gezeigterText` relies on this when it
    // dereferences it.
    if (!eintrag.poliert || politur == MacVerlaufEintrag::Politur::roh)
        return std::nullopt;
    return fassungsName(politur);
}

bool trifft(const MacVerlaufEintrag& eintrag, const QString& suchtext)
{
    if (suchtext.isEmpty())
        return true;
    // Both sides must go through the same folding, or a decomposed search text would miss a
    // composed entry.
    const QString gesucht = suchform(suchtext);
    return suchform(eintrag.roh).contains(gesucht) || (eintrag.poliert && suchform(*eintrag.poliert).contains(gesucht));
}

} // namespace VerlaufAnzeige
