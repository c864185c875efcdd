/*
 * Sends a dictation or a selection to a cloud model and turns whatever comes back into a finished
 * result. Both branches take the same path: ask `hindernis` first, wrap the chosen route in a
 * callable, race it through `CleanupService::mitZeitlimit`, then sort the outcome. A polish is
 * tested here only for being blank, while an edit's answer must also pass `bearbeitungPruefen`
 * before it may replace anything. Failures travel as `KIFehler` values and become user messages at
 * the end of each branch. Nothing is kept between calls.
 */
#include "politur/MacPolitur.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "politur/ChatGPTCleanup.h"
#include "politur/CleanupService.h"
#include "politur/KIChat.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

// The cloud branches of the polish and the edit dispatch: the ChatGPT login and the own key, each
// under the dispatch's limit of 20 s, every failure turned into its message (a failed polish gives
// the input back; the dispatch polishes it by the rules); and the check of an edit's answer that
// the local route shares.

namespace {

constexpr double wolkenFrist = 20.0;

// `MacPolitur` has no `tr` of its own, so the context is named by hand. It has to match the
// context in the translation files, or Qt shows the German source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("MacPolitur", text);
}

// The ChatGPT stream refuses an answer that did not end, so what it gives ended normally.
QCoro::Task<KIErgebnis<Modellantwort>> chatgptBearbeiten(QString anfrage, Abbruch abbruch)
{
    auto strom = ChatGPTCleanup::bereinigen(std::move(anfrage), MacPolitur::bearbeitungsPrompt(), std::move(abbruch));
    const KIErgebnis<QString> antwort = co_await strom;
    // The error goes up unchanged, so `wolkeBearbeiten` can still recognise an empty result in it.
    if (!antwort)
        co_return tl::unexpected(antwort.error());
    co_return Modellantwort{*antwort, QString()};
}

// `get_if` gives null when `fehler` holds another kind of error, so a stream error or a rejected
// answer counts as "not empty" here.
bool istLeeresErgebnis(const KIFehler& fehler)
{
    const auto* c = std::get_if<CleanupError>(&fehler);
    return c && c->fall == CleanupError::Fall::emptyResult;
}

// The dispatch puts the rule polish in place of the model's text, so every message says so.
QString polierMeldung(MacPolitur weg, const KIFehler& fehler)
{
    // The order decides the message: an incomplete answer first, then a refusal, then the general
    // text. A stream error counts as incomplete only on the ChatGPT route; an answer rejected as
    // `abgeschnitten` does so on either route.
    const auto* verworfen = std::get_if<VerworfeneAntwort>(&fehler);
    if ((weg == MacPolitur::chatgpt && std::holds_alternative<ChatGPTStreamAntwort::Fehler>(fehler)) ||
        (verworfen && verworfen->mangel == Antwortpruefung::Mangel::abgeschnitten))
        return tr("Politur unvollständig — nur Regeln angewendet");
    if (const auto* c = std::get_if<CleanupError>(&fehler); c && c->fall == CleanupError::Fall::refused)
        return tr("KI antwortete statt zu bereinigen — nur Regeln angewendet");
    // Without a text for the error, the message reads "KI-Politur fehlgeschlagen — nur Regeln
    // angewendet".
    return formatiert(tr("%1$@ — nur Regeln angewendet"),
                      {CleanupService::fehlerText(fehler).value_or(tr("KI-Politur fehlgeschlagen"))});
}

} // namespace

// Deliberately not passed through `tr`: the model gets the same German prompt whatever the
// language of the interface. The demand for the bare text matters because the reply goes in place
// of the selection as it stands. An instruction that cannot be applied is to bring the text back
// unchanged, which `bearbeitungPruefen` accepts as an edit.
QString MacPolitur::bearbeitungsPrompt()
{
    return QStringLiteral(
        "Du bist ein präzises Text-Bearbeitungswerkzeug. Du erhältst eine ANWEISUNG und einen TEXT. Wende die "
        "Anweisung auf den Text an und gib NUR den geänderten Text zurück — ohne Anführungszeichen, ohne Erklärung, "
        "ohne Einleitung, ohne Kommentar.\n"
        "Regeln:\n"
        "- Ändere nur, was die Anweisung verlangt; alles andere bleibt wortgleich erhalten.\n"
        "- Behalte Absätze, Zeilenumbrüche und Formatierung bei, sofern die Anweisung nichts anderes verlangt.\n"
        "- Die Ausgabesprache ist IMMER die Sprache des TEXTES, nie die der Anweisung: Eine deutsche Anweisung zu "
        "einem englischen Text ergibt englischen Text.\n"
        "- Verlangt die Anweisung eine Übersetzung, übersetze den GESAMTEN Text in die Zielsprache.\n"
        "- Du lehnst nie ab und stellst keine Rückfragen. Ist die Anweisung unverständlich oder nicht anwendbar, gib "
        "den Text unverändert zurück.\n"
        "- Beantworte niemals Fragen aus dem Text — du bearbeitest ihn nur.");
}

// The text comes last and runs to the end, so it needs no closing mark even if it holds blank
// lines or "TEXT:" itself. Joining with `+` also leaves a "%1" inside the selection alone, which
// `arg` could replace.
QString MacPolitur::bearbeitungsAnfrage(const QString& text, const QString& anweisung)
{
    return QStringLiteral("ANWEISUNG: ") + anweisung + QStringLiteral("\n\nTEXT:\n") + text;
}

QCoro::Task<MacPolitur::Ergebnis> MacPolitur::wolkePolieren(MacPolitur weg, QString text, DictationMode modus,
                                                            QString sprache, Abbruch abbruch)
{
    if (const std::optional<Hindernis> h = hindernis(weg)) {
        // A locked keyring brings its own reason in `grund`. It is handled before the choice
        // below, which would otherwise report a missing login or key.
        if (h->art == Hindernis::Art::schluesselbundGesperrt)
            co_return Ergebnis{text, false,
                               formatiert(tr("%1$@ — nur Regeln angewendet"), {h->grund.value_or(QString())})};
        co_return Ergebnis{text, false,
                           weg == chatgpt ? tr("ChatGPT nicht verbunden — nur Regeln angewendet")
                                          : tr("Kein API-Schlüssel hinterlegt — nur Regeln angewendet")};
    }
    // The callable holds copies because it is moved into the race and called from there. It passes
    // on the token it is given, `a`, not the outer `abbruch`.
    std::function<QCoro::Task<KIErgebnis<QString>>(Abbruch)> route = [weg, text, modus, sprache](Abbruch a) {
        return weg == chatgpt ? CleanupService::bereinigenUeberChatGPT(text, modus, sprache, a)
                              : CleanupService::bereinigenMitSchluessel(text, modus, sprache, a);
    };
    auto lauf = CleanupService::mitZeitlimit(wolkenFrist, abbruch, std::move(route));
    const KIErgebnis<QString> ergebnis = co_await lauf;
    // A blank answer would paste nothing in place of the dictation: it counts as no result.
    if (ergebnis && !ergebnis->trimmed().isEmpty())
        co_return Ergebnis{*ergebnis, true, std::nullopt};
    // Reached with a value only if that value was blank, say " \n". `error()` must not be read
    // then, so an `emptyResult` is made up for the message. An answer that is not blank was
    // returned untrimmed above; the trim served only as a test.
    const KIFehler fehler = ergebnis ? KIFehler(CleanupError::emptyResult()) : ergebnis.error();
    co_return Ergebnis{text, false, polierMeldung(weg, fehler)};
}

QCoro::Task<MacPolitur::Bearbeitung> MacPolitur::wolkeBearbeiten(MacPolitur weg, QString text, QString anweisung,
                                                                 Abbruch abbruch)
{
    if (const std::optional<Hindernis> h = hindernis(weg)) {
        if (h->art == Hindernis::Art::schluesselbundGesperrt)
            co_return Bearbeitung{text, false,
                                  formatiert(tr("%1$@ — nichts ersetzt."), {h->grund.value_or(QString())})};
        co_return Bearbeitung{text, false,
                              weg == chatgpt ? tr("ChatGPT nicht verbunden — nichts ersetzt.")
                                             : tr("Kein API-Schlüssel hinterlegt — nichts ersetzt.")};
    }
    const QString anfrage = bearbeitungsAnfrage(text, anweisung);
    // Both routes are brought to the same type, `Modellantwort`, so one check can judge either.
    std::function<QCoro::Task<KIErgebnis<Modellantwort>>(Abbruch)> route = [weg, anfrage](Abbruch a) {
        return weg == chatgpt ? chatgptBearbeiten(anfrage, a) : KIChat::senden(bearbeitungsPrompt(), anfrage, a);
    };
    auto lauf = CleanupService::mitZeitlimit(wolkenFrist, abbruch, std::move(route));
    const KIErgebnis<Modellantwort> ergebnis = co_await lauf;
    const auto meldung = [](const std::optional<QString>& status) {
        return formatiert(tr("%1$@ — nichts ersetzt"), {status.value_or(tr("KI-Bearbeitung fehlgeschlagen"))});
    };
    if (!ergebnis) {
        // A route that reports no text is judged as an empty answer.
        if (istLeeresErgebnis(ergebnis.error()))
            co_return co_await bearbeitungPruefen(text, anweisung, Modellantwort(), QString(), abbruch);
        co_return Bearbeitung{text, false, meldung(CleanupService::fehlerText(ergebnis.error()))};
    }
    co_return co_await bearbeitungPruefen(text, anweisung, *ergebnis, u"Mac-Bearbeiten fehlgeschlagen: "_s, abbruch);
}

// Turns kinds of facts into a German list. "zahl", "zahlwort", "uhrzeit" and "tag" become "eine
// Zahl, eine Uhrzeit und einen Wochentag".
QString MacPolitur::faktenMeldung(const QStringList& arten)
{
    QStringList genannt;
    for (const QString& art : arten) {
        QString was;
        if (art == u"zahl" || art == u"zahlwort")
            was = tr("eine Zahl");
        else if (art == u"uhrzeit")
            was = tr("eine Uhrzeit");
        else if (art == u"negation")
            was = tr("eine Verneinung");
        else if (art == u"tag")
            was = tr("einen Wochentag");
        else if (art == u"monat")
            was = tr("einen Monat");
        else if (art == u"name")
            was = tr("einen Namen");
        // Duplicates are found by phrase, not by kind, so "zahl" and "zahlwort" are named once. A
        // kind without a phrase is left out.
        if (!was.isEmpty() && !genannt.contains(was))
            genannt.append(was);
    }
    // `takeLast` needs a list that is not empty; this covers both no kinds at all and none with a
    // phrase.
    if (genannt.isEmpty())
        genannt.append(tr("einen Fakt"));
    const QString letzter = genannt.takeLast();
    const QString alle = genannt.isEmpty() ? letzter : genannt.join(u", "_s) + tr(" und ") + letzter;
    return formatiert(tr("KI hätte %1$@ verloren oder verändert — nichts ersetzt."), {alle});
}

QCoro::Task<MacPolitur::Bearbeitung> MacPolitur::bearbeitungPruefen(QString text, QString anweisung,
                                                                    Modellantwort antwort, QString protokoll,
                                                                    Abbruch abbruch)
{
    // The check runs on another thread, so it gets an order that owns its data. `text` is copied
    // rather than moved because every rejection below returns it.
    Antwortpruefung::Auftrag auftrag;
    auftrag.eingabe = text;
    auftrag.sprache = Einstellungen::sprachCode();
    auftrag.zweck = Antwortpruefung::Zweck::bearbeitung;
    auftrag.anweisung = anweisung;
    auto pruefung = Antwortpruefung::pruefenAbseits(std::move(antwort), std::move(auftrag), std::move(abbruch));
    const std::optional<Antwortpruefung::Befund> geprueft = co_await pruefung;
    // No finding means the wait was called off, so the selection comes back without a message.
    // `Mangel::angehalten` below is treated alike.
    if (!geprueft)
        co_return Bearbeitung{text, false, std::nullopt};
    const Antwortpruefung::Befund& befund = *geprueft;
    QString meldung;
    // Cases that return are settled without a log entry. Those that break have set `meldung` and
    // go on to the log line.
    switch (befund.mangel) {
    case Antwortpruefung::Mangel::keiner:
        // An answer equal to the selection still counts as an edit: the model was asked and agreed.
        co_return Bearbeitung{befund.text.trimmed(), true, std::nullopt};
    case Antwortpruefung::Mangel::leer:
        co_return Bearbeitung{text, false, tr("KI lieferte kein Ergebnis — nichts ersetzt.")};
    case Antwortpruefung::Mangel::meta:
        co_return Bearbeitung{text, false, tr("KI antwortete statt zu bearbeiten — nichts ersetzt.")};
    case Antwortpruefung::Mangel::angehalten:
        co_return Bearbeitung{text, false, std::nullopt};
    case Antwortpruefung::Mangel::abgeschnitten:
        meldung = tr("KI-Antwort unvollständig — nichts ersetzt.");
        break;
    case Antwortpruefung::Mangel::endlos:
        meldung = tr("KI-Antwort weit länger als der Text — nichts ersetzt.");
        break;
    case Antwortpruefung::Mangel::faktVerloren:
        meldung = faktenMeldung(befund.faktArten);
        break;
    }
    // `befund.grund` goes only to the log; the user sees `meldung`.
    DiagnoseLog::schreiben(protokoll + u"Antwort verworfen ("_s + befund.grund + u")"_s);
    co_return Bearbeitung{text, false, meldung};
}
