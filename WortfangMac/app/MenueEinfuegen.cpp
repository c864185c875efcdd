/*
 * Pastes the last text on a menu click, if need be after bringing the user's previous window back.
 * ausfuehren pastes at once or sets m_ziel, starts the deadline and asks for the window; pruefen
 * sees it become active, ruheAbwarten then polls the focused field, and einfuegen pastes. m_ziel
 * marks a request under way, m_ruhe its second stage, to which the deadline no longer applies.
 */
#include "app/MenueEinfuegen.h"

#include "app/Fensterfolge.h"
#include "diktat/Diktatzustellung.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/TextEinfueger.h"
#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"

MenueEinfuegen::MenueEinfuegen(Diktatzustellung& zustellung, Fensterfolge& fenster, Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_zustellung(zustellung)
    , m_fenster(fenster)
    , m_uhr(uhr)
    , m_frist(uhr.wecker())
{
    connect(&m_fenster, &Fensterfolge::aktivGeaendert, this, &MenueEinfuegen::pruefen);
    connect(m_frist.get(), &Wecker::abgelaufen, this, &MenueEinfuegen::aufgegeben);
}

MenueEinfuegen::~MenueEinfuegen()
{
    if (m_ruhe)
        m_ruhe->abbrechen();
}

void MenueEinfuegen::ausfuehren()
{
    // A second click while the window before is on its way changes nothing.
    if (m_ziel)
        return;
    // Nothing to paste, or the user's window is in front (the tray menu): the paste-last as it is,
    // with its own hint when there is nothing.
    const std::optional<QString>& text = m_zustellung.stand().letztesPoliert;
    if (!text || text->isEmpty() || !m_fenster.eigenesVorn()) {
        m_zustellung.letztesEinfuegen();
        return;
    }
    const std::optional<quint32> vorher = m_fenster.vorheriges();
    if (!vorher) {
        DiagnoseLog::schreiben(QStringLiteral("Letztes einfügen: kein Fenster vor dem eigenen"));
        nichtEingefuegt(tr("Kein Fenster zum Einfügen — vor diesem war keines aktiv. Der Text bleibt im Verlauf."));
        return;
    }
    if (!m_fenster.steht(*vorher)) {
        DiagnoseLog::schreiben(QStringLiteral("Letztes einfügen: das Fenster davor ist nicht mehr da"));
        nichtEingefuegt(tr("Kein Fenster zum Einfügen — das Fenster davor ist geschlossen oder minimiert. Der Text "
                           "bleibt im Verlauf."));
        return;
    }
    // Set before the request: pruefen ignores an activation signal while m_ziel is empty.
    m_ziel = *vorher;
    m_frist->starten(aktivierFrist, false);
    m_fenster.aktivieren(*vorher);
    // Covers a window that is active already, for which no further signal need come.
    pruefen();
}

void MenueEinfuegen::pruefen()
{
    if (!m_ziel || m_ruhe || m_fenster.aktives() != m_ziel)
        return;
    m_frist->anhalten();
    m_ruhe = Abbruch();
    ruheAbwarten(*m_ruhe);
}

QCoro::Task<> MenueEinfuegen::ruheAbwarten(Abbruch abbruch)
{
    const SchwacherBesitzer<MenueEinfuegen> w(this, abbruch);
    // Taken before the first suspension: the sleep below is reached without asking w again, when
    // this object may be gone.
    Uhr& uhr = m_uhr;
    std::optional<TextEinfueger::Ziel> vorher = co_await TextEinfueger::zielErfassen(false);
    // The first look was taken above, so 20 looks have 19 pauses of 100 ms between them, about 1.9
    // s; after that the paste goes ahead even if the field still changes.
    for (int blick = 1; blick < ruheBlicke; ++blick) {
        const bool gewartet = co_await schlafen(uhr, ruhePause, abbruch);
        if (!gewartet || !w.gilt())
            co_return;
        std::optional<TextEinfueger::Ziel> jetzt = co_await TextEinfueger::zielErfassen(false);
        if (!w.gilt())
            co_return;
        // Finding no target twice in a row counts as quiet too.
        const bool ruhig = vorher ? vorher->passt(jetzt) : !jetzt;
        if (ruhig)
            break;
        vorher = std::move(jetzt);
    }
    einfuegen();
}

void MenueEinfuegen::einfuegen()
{
    m_ziel.reset();
    m_ruhe.reset();
    m_zustellung.letztesEinfuegen();
}

void MenueEinfuegen::aufgegeben()
{
    if (!m_ziel || m_ruhe)
        return;
    m_ziel.reset();
    DiagnoseLog::schreiben(QStringLiteral("Letztes einfügen: das Fenster davor kam nicht nach vorn"));
    nichtEingefuegt(tr("Nicht eingefügt — das Fenster davor kam nicht nach vorn. Der Text bleibt im Verlauf."));
}

void MenueEinfuegen::nichtEingefuegt(const QString& text)
{
    // The hint can outlast this object, so its button holds the delivery and not this.
    Diktatzustellung* zustellung = &m_zustellung;
    Rueckmeldung::shared().hinweisZeigen(
        text, HinweisArt::warnung, OverlayAktion{tr("Text kopieren"), [zustellung] { zustellung->letztesKopieren(); }});
}

#include "moc_MenueEinfuegen.cpp"
