#include "diktat/Diktatzustellung.h"

#include "diktat/Anschlussregel.h"
#include "diktat/AutoSend.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "textregeln/Steuerzeichen.h"
#include "textregeln/Zeichenklassen.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/Mitschrift.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

QDateTime zustellZeit()
{
    return Zustellplattform::aktuell().uhr->jetzt();
}

// What recognisers, language models and synced rules hand over comes from outside: characters that
// would steer a terminal (an escape sequence ending its bracketed paste, then a command and a line
// feed) or reorder what the user reads never reach the history, the transcript or the paste.
QString ohneSteuerzeichen(const QString& text)
{
    const QString sauber = Steuerzeichen::entfernen(text);
    if (sauber.size() != text.size())
        DiagnoseLog::schreiben(QStringLiteral("Zustellung: Steuerzeichen entfernt"));
    return sauber;
}

void mitschreiben(const Zustellpaket& p)
{
    if (!Mitschrift::aktiv() || !Mitschrift::modi().contains(p.modus.kennung()))
        return;
    Mitschrift::schreiben(p.poliert, p.modus.symbolName(), p.herkunft, p.endzeit);
}

// Whether the text read before the caret still ends with the piece pasted last. It may show only the
// piece's end (the read is a short window, or the piece's last paragraph is an element of its own);
// an emptied field never does.
bool endetMitStueck(QStringView vorCursor, QStringView stueck)
{
    const QStringView vorher = Zeichenklassen::ohneRand(vorCursor);
    const QStringView zuletzt = Zeichenklassen::ohneRand(stueck);
    return !vorher.isEmpty() && (vorher.endsWith(zuletzt) || zuletzt.endsWith(vorher));
}

// The role of the e-mail piece pasted before into the same target within 90 s, if any.
std::optional<MailStuecke::Rolle> vorigeRolle(const Zustellstand& stand, const Zustellpaket& p, const QDateTime& zeit)
{
    const std::optional<MailStuecke::Einfuegung>& stueck = stand.letztesMailStueck;
    if (stand.letztesZiel && !stand.letztesZiel->passt(p.ziel))
        return std::nullopt;
    if (!stueck || stueck->modus != QStringLiteral("email"))
        return std::nullopt;
    if (!p.kontext || !p.kontext->bundleID || !stueck->bundleID || *p.kontext->bundleID != *stueck->bundleID)
        return std::nullopt;
    if (p.kontext->titelHash != stueck->titelHash)
        return std::nullopt;
    const qint64 abstand = stueck->zeit.msecsTo(zeit);
    if (abstand < 0 || abstand > 90000)
        return std::nullopt;
    // Where the field can be read, it tells: emptied, or the caret after other text, the piece starts
    // anew. (The last paste is that piece; without its text only an empty field tells.)
    const std::optional<MacSatzanschluss<MacAXIdentitaet>::Letzte>& letzte = stand.satzanschluss.letzte;
    if (p.ziel && p.ziel->kontextVorCursor &&
        !endetMitStueck(*p.ziel->kontextVorCursor, letzte ? QStringView(letzte->text) : QStringView()))
        return std::nullopt;
    return stueck->rolle;
}

} // namespace

Diktatzustellung::Diktatzustellung(std::function<bool()> onboardingVorn)
    : m_onboardingVorn(std::move(onboardingVorn))
    , m_stand(std::make_shared<Zustellstand>())
{}

void Diktatzustellung::verlaufEintragen(MacVerlaufEintrag eintrag)
{
    MacVerlaufStore& store = MacVerlaufStore::shared();
    QList<MacVerlaufEintrag> liste = store.eintraege();
    liste.prepend(std::move(eintrag));
    if (liste.size() > MacVerlaufStore::obergrenze)
        liste.resize(MacVerlaufStore::obergrenze);
    store.setEintraege(std::move(liste));
    store.sichern();
}

QCoro::Task<bool> Diktatzustellung::zustellen(Zustellpaket p)
{
    p.roh = ohneSteuerzeichen(p.roh);
    p.poliert = ohneSteuerzeichen(p.poliert);
    // Held by the task: the state stays valid across the paste's waits.
    const std::shared_ptr<Zustellstand> stand = m_stand;
    const std::function<bool()> onboardingVorn = m_onboardingVorn;
    stand->letztesRoh = p.roh;
    stand->letztesPoliert = p.poliert;

    const QString roh = Zeichenklassen::ohneRand(p.roh).toString();
    if (!roh.isEmpty()) {
        std::optional<QString> poliert;
        if (p.poliert != p.roh)
            poliert = p.poliert;
        Stufenmarke marke(p.stufen.get());
        verlaufEintragen(MacVerlaufEintrag{QUuid::createUuid(), zustellZeit(), roh, poliert, p.motorLabel,
                                           p.modus.kennung(), p.sprache, poliert ? p.politur : std::nullopt});
        marke.weiter(Stufenzeiten::Stufe::verlauf);
    }

    if (onboardingVorn && onboardingVorn()) {
        DiagnoseLog::schreiben(QStringLiteral("Zustellung: Einrichtungsfenster aktiv — Text nur in der Vorschau"));
        stand->letztesMailStueck.reset();
        mitschreiben(p);
        co_return true;
    }

    // A paste before this one may still wait for its target, or its automatic Return follow: what it
    // leaves (the sentence, the e-mail piece) decides how this text joins it, so the joining waits
    // for it.
    const bool frei = co_await TextEinfueger::vorigesAbwarten(
        stand, p.verwerfen,
        QCoreApplication::translate("TextEinfueger", "Wartet auf das vorige Einfügen — dieser Text folgt danach."));
    if (!frei) {
        stand->letztesMailStueck.reset();
        mitschreiben(p);
        co_return false;
    }
    const std::optional<MailStuecke::Rolle> vorige = vorigeRolle(*stand, p, zustellZeit());
    QString text = p.poliert;
    bool satzregel = true;
    if (p.rolle) {
        if (const std::optional<QString> gefuegt = MailStuecke::fuge(p.poliert, *p.rolle, vorige)) {
            text = *gefuegt;
            // A piece joined to the e-mail before it brings its own separation.
            satzregel = !vorige;
        }
    }
    if (satzregel)
        text = Anschlussregel::anschlussText(stand->satzanschluss, text, p.ziel, zustellZeit());

    const bool autoSend = AutoSend::aktiv(p.modus) && p.autoSendErlaubt;
    const std::optional<QString> kopierText = p.poliert;
    const bool eingefuegt = co_await TextEinfueger::einfuegen(stand, text, p.ziel, kopierText, autoSend, false,
                                                              p.verwerfen, p.stufen.get());

    // Only a real paste continues an e-mail; a paste in another mode ends the chain.
    if (eingefuegt && !Einstellung::nurZwischenablage.lesen()) {
        stand->letztesMailStueck = MailStuecke::Einfuegung{
            p.kontext ? p.kontext->bundleID : std::nullopt, p.kontext ? p.kontext->titelHash : std::nullopt,
            zustellZeit(), p.modus.kennung(), p.rolle.value_or(MailStuecke::Rolle::rumpf)};
    } else {
        stand->letztesMailStueck.reset();
    }
    mitschreiben(p);
    co_return eingefuegt;
}

QCoro::Task<bool> Diktatzustellung::bearbeitungZustellen(Bearbeitungspaket p)
{
    p.neuerText = ohneSteuerzeichen(p.neuerText);
    const std::shared_ptr<Zustellstand> stand = m_stand;
    stand->letztesRoh = p.auswahl;
    stand->letztesPoliert = p.neuerText;
    stand->letztesMailStueck.reset();
    stand->satzanschluss.letzte.reset();
    const QString roh = Zeichenklassen::ohneRand(p.auswahl).toString();
    if (!roh.isEmpty())
        verlaufEintragen(MacVerlaufEintrag{QUuid::createUuid(), zustellZeit(), roh, p.neuerText, p.motorLabel,
                                           MacVerlaufEintrag::bearbeitenModus(), std::nullopt,
                                           MacVerlaufEintrag::Politur::ki});
    const std::optional<QString> keinKopierText;
    const bool eingefuegt =
        co_await TextEinfueger::einfuegen(stand, p.neuerText, p.ziel, keinKopierText, false, true, p.verwerfen);
    co_return eingefuegt;
}

void Diktatzustellung::letztesEinfuegen()
{
    TextEinfueger::letztesDiktatEinfuegen(m_stand);
}

void Diktatzustellung::letztesKopieren()
{
    TextEinfueger::letztesDiktatKopieren(*m_stand);
}

void Diktatzustellung::programmendeAbwarten()
{
    TextEinfueger::programmendeAbwarten(m_stand);
}
