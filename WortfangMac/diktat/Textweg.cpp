/*
 * Carries a dictation's text through a fixed chain in which each step works on the output of the
 * one before: replacement rules, the awaited polish, the same rules again and, in e-mail mode, the
 * layout as a mail piece. Cancellation is looked at once, right after the polish. A polish that
 * fell back does not stop the chain: the text it returned goes on through the later steps, and
 * only label, log and history kind differ.
 */
#include "diktat/Textweg.h"

#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Sprachprofil.h"

namespace Textweg {

QCoro::Task<std::optional<Ergebnis>> formen(Eingabe eingabe, Stufenzeiten& stufen, Stufenzeiten::Zeitpunkt regelnBeginn,
                                            Abbruch abbruch)
{
    using Stufe = Stufenzeiten::Stufe;
    const Sprachprofil profil(eingabe.sprache);
    const QList<Ersetzungsregel>& regeln = eingabe.einstellungen.regeln;
    const DictationMode modus = eingabe.modus;
    const MacPolitur weg = eingabe.einstellungen.politurWeg;

    const QString roh = Ersetzungsregel::anwenden(regeln, eingabe.text, profil);
    stufen.bis(Stufe::regeln, regelnBeginn);
    const Stufenzeiten::Zeitpunkt politurBeginn = stufen.jetzt();
    const std::optional<QString> keinStil;
    const MacPolitur::Ergebnis politur =
        co_await MacPolitur::polieren(roh, modus, keinStil, weg, eingabe.sprache, abbruch);
    // Comes before the stage mark and the log lines, so a cancelled run leaves neither a polish
    // time nor a fallback entry.
    if (abbruch.abgebrochen())
        co_return std::nullopt;
    stufen.bis(Stufe::politur, politurBeginn);
    const double dt = std::chrono::duration<double>(stufen.dauer(Stufe::politur)).count();
    QString wegLabel = QStringLiteral("roh");
    if (modus == DictationMode::raw) {
        // Tested first, so raw mode is not logged as a fallback when nothing was polished.
        wegLabel = QStringLiteral("roh");
    } else if (politur.poliert && weg == MacPolitur::fmLokal) {
        wegLabel = QStringLiteral("fm");
    } else if (politur.poliert) {
        wegLabel = weg.kennung();
        DiagnoseLog::schreiben(
            formatiert(QStringLiteral("Politur %@: %.2f s · %d → %d Zeichen"),
                       {wegLabel, dt, qint64(Grapheme::anzahl(roh)), qint64(Grapheme::anzahl(politur.text))}));
    } else {
        DiagnoseLog::schreiben(
            formatiert(QStringLiteral("Politur-Rückfall: %@ → roh nach %.2f s"), {weg.kennung(), dt}));
    }
    const Stufenzeiten::Zeitpunkt zweiteRegeln = stufen.jetzt();
    // Catches wording the polish brought in; `roh` keeps the first pass.
    QString poliert = Ersetzungsregel::anwenden(regeln, politur.text, profil);
    stufen.bis(Stufe::regeln, zweiteRegeln);

    std::optional<MailStuecke::Rolle> rolle;
    const Stufenzeiten::Zeitpunkt mailBeginn = stufen.jetzt();
    if (modus == DictationMode::email) {
        // The order decides: a text both checks recognise becomes `gruss`.
        if (MailStuecke::grussErkennen(poliert))
            rolle = MailStuecke::Rolle::gruss;
        else if (MailStuecke::anredeErkennen(poliert))
            rolle = MailStuecke::Rolle::anrede;
        else
            rolle = MailStuecke::Rolle::rumpf;
        poliert = MailStuecke::formatieren(poliert, *rolle);
    }
    // The mail layout counts towards the rules' stage.
    stufen.bis(Stufe::regeln, mailBeginn);
    // A route that failed still leaves the rule polish; only the raw mode and an empty text go out
    // untouched.
    const MacVerlaufEintrag::Politur art = politur.poliert ? MacVerlaufEintrag::Politur::ki
                                           : modus == DictationMode::raw || roh.isEmpty()
                                               ? MacVerlaufEintrag::Politur::roh
                                               : MacVerlaufEintrag::Politur::regeln;
    co_return Ergebnis{roh, poliert, rolle, politur.meldung, wegLabel, art};
}

} // namespace Textweg
