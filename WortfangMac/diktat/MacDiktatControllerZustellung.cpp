#include "diktat/MacDiktatController.h"

#include "diktat/Anschlussregel.h"
#include "diktat/AutoSend.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Zeichenklassen.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/Mitschrift.h"

#include <QUuid>

namespace {

QDateTime zustellZeit()
{
    return Zustellplattform::aktuell().uhr->jetzt();
}

void mitschreiben(const MacDiktatController::Zustellpaket& p)
{
    if (!Mitschrift::aktiv() || !Mitschrift::modi().contains(p.modus.kennung()))
        return;
    Mitschrift::schreiben(p.poliert, p.modus.symbolName(), p.herkunft, p.endzeit);
}

// The role of the e-mail piece pasted before into the same target within 90 s, if any.
std::optional<MailStuecke::Rolle> vorigeRolle(const MacDiktatController::Zustellpaket& p, const QDateTime& zeit)
{
    const std::optional<MailStuecke::Einfuegung>& stueck = TextEinfueger::letztesMailStueck;
    if (TextEinfueger::letztesZiel && !TextEinfueger::letztesZiel->passt(p.ziel))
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
    return stueck->rolle;
}

} // namespace

void MacDiktatController::verlaufEintragen(MacVerlaufEintrag eintrag)
{
    MacVerlaufStore& store = MacVerlaufStore::shared();
    QList<MacVerlaufEintrag> liste = store.eintraege();
    liste.prepend(std::move(eintrag));
    if (liste.size() > MacVerlaufStore::obergrenze)
        liste.resize(MacVerlaufStore::obergrenze);
    store.setEintraege(std::move(liste));
    store.sichern();
}

void MacDiktatController::zustellungEinrichten()
{
    onZustellung = [this](Zustellpaket paket) { return zustellen(std::move(paket)); };
    onBearbeitung = [this](Bearbeitungspaket paket) { return bearbeitungZustellen(std::move(paket)); };
}

QCoro::Task<bool> MacDiktatController::zustellen(Zustellpaket p)
{
    const std::optional<MailStuecke::Rolle> vorige = vorigeRolle(p, zustellZeit());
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
        text = Anschlussregel::anschlussText(TextEinfueger::satzanschluss, text, p.ziel, zustellZeit());

    TextEinfueger::letztesRoh = p.roh;
    TextEinfueger::letztesPoliert = p.poliert;

    const QString roh = Zeichenklassen::ohneRand(p.roh).toString();
    if (!roh.isEmpty()) {
        std::optional<QString> poliert;
        if (p.poliert != p.roh)
            poliert = p.poliert;
        Stufenmarke marke(p.stufen.get());
        verlaufEintragen(MacVerlaufEintrag{QUuid::createUuid(), zustellZeit(), roh, poliert, p.motorLabel,
                                           p.modus.kennung(), p.sprache});
        marke.weiter(Stufenzeiten::Stufe::verlauf);
    }

    if (m_umgebung.onboardingVorn && m_umgebung.onboardingVorn()) {
        DiagnoseLog::schreiben(QStringLiteral("Zustellung: Einrichtungsfenster aktiv — Text nur in der Vorschau"));
        TextEinfueger::letztesMailStueck.reset();
        mitschreiben(p);
        co_return true;
    }

    const bool autoSend = AutoSend::aktiv(p.modus) && (!m_laufModus || m_laufModus->autoSendErlaubt);
    const std::optional<QString> kopierText = p.poliert;
    const bool eingefuegt =
        co_await TextEinfueger::einfuegen(text, p.ziel, kopierText, autoSend, false, Abbruch::nie(), p.stufen.get());

    // Only a real paste continues an e-mail; a paste in another mode ends the chain.
    if (eingefuegt && !Einstellung::nurZwischenablage.lesen()) {
        TextEinfueger::letztesMailStueck = MailStuecke::Einfuegung{
            p.kontext ? p.kontext->bundleID : std::nullopt, p.kontext ? p.kontext->titelHash : std::nullopt,
            zustellZeit(), p.modus.kennung(), p.rolle.value_or(MailStuecke::Rolle::rumpf)};
    } else {
        TextEinfueger::letztesMailStueck.reset();
    }
    mitschreiben(p);
    co_return eingefuegt;
}

QCoro::Task<bool> MacDiktatController::bearbeitungZustellen(Bearbeitungspaket p)
{
    TextEinfueger::letztesRoh = p.auswahl;
    TextEinfueger::letztesPoliert = p.neuerText;
    TextEinfueger::letztesMailStueck.reset();
    TextEinfueger::satzanschluss.letzte.reset();
    const QString roh = Zeichenklassen::ohneRand(p.auswahl).toString();
    if (!roh.isEmpty())
        verlaufEintragen(MacVerlaufEintrag{QUuid::createUuid(), zustellZeit(), roh, p.neuerText, p.motorLabel,
                                           MacVerlaufEintrag::bearbeitenModus(), std::nullopt});
    const std::optional<QString> keinKopierText;
    const bool eingefuegt = co_await TextEinfueger::einfuegen(p.neuerText, p.ziel, keinKopierText, false, true);
    co_return eingefuegt;
}
