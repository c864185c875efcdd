#pragma once

#include "einstellungen/OnboardingDienste.h"
#include "einstellungen/SchluesselFeld.h"
#include "einstellungen/SprachmodellAusweg.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Wecker;

// The state and rules of the onboarding window's content: the page list (two pages from an
// installed copy, three with the install page first from anywhere else), the rights as the system
// reports them, refreshed every second while the window is shown, the first-recording page's
// preview, 20-second hint and ways on when the speech model cannot be fetched, and the texts of
// all pages. The widgets only show it.
//
// Made with each onboarding window and kept for its life, on the main thread. `fertig` is the done
// action of the window's owner; `geaendert` tells the widgets to redraw.
class OnboardingZustand : public QObject {
    Q_OBJECT
public:
    enum class Seite { programmeOrdner, rechte, ersteAufnahme };

    static constexpr int breite = 520;
    static constexpr int hoehe = 490;
    static constexpr int hoeheOhneMikrofon = 550;
    static constexpr std::chrono::milliseconds puls{1000};
    static constexpr std::chrono::seconds zeitNetzNach{20};

    OnboardingZustand(OnboardingDienste dienste, std::function<void()> fertig, QObject* parent = nullptr);
    ~OnboardingZustand() override;

    // ---- Pages ----
    QList<Seite> seiten() const;
    int schritt() const { return m_schritt; }
    void setSchritt(int schritt);
    Seite seite() const;
    bool aufLetzterSeite() const;
    // "Weiter" on every page but the last, "Fertig" there.
    void weiter();
    // "Fertig": the login item (only from an installed copy), then the done action.
    void autostartEintragen();
    // The window's height: taller while the microphone is refused, for the restart hint.
    int fensterHoehe() const { return mikroVerweigert() ? hoeheOhneMikrofon : hoehe; }

    // ---- Showing ----
    // Starts the 1-second refresh and reads the rights at once; `verbergen` stops it.
    void anzeigen();
    void verbergen();
    QCoro::Task<> pulsTick();

    // ---- Rights ----
    Mikrofonzugang::Erlaubnis mikroStatus() const { return m_mikroStatus; }
    bool mikroErlaubt() const { return m_mikroStatus == Mikrofonzugang::Erlaubnis::erlaubt; }
    bool mikroVerweigert() const { return m_mikroStatus == Mikrofonzugang::Erlaubnis::verweigert; }
    bool axVertraut() const { return m_axVertraut; }
    bool axPromptGezeigt() const { return m_axPromptGezeigt; }
    void mikroAnfragen();
    void bedienungshilfenAnfragen();
    void systemeinstellungenOeffnen(Systemeinstellungen::Bereich bereich);
    const std::optional<QString>& neustartFehler() const { return m_neustartFehler; }
    void neustarten();
    OnboardingZeile mikroZeile() const;
    OnboardingZeile axZeile() const;

    // ---- Language and browser tabs ----
    QString sprache() const;
    QString sprachText() const;
    void spracheSetzen(const QString& kennung);
    bool modusAutomatik() const { return m_modusAutomatik; }
    bool modusAutomatikBrowser() const { return m_modusAutomatikBrowser; }
    void browserErkennungSetzen(bool an);

    // ---- First recording ----
    bool zeitNetz() const { return m_zeitNetz; }
    bool aufnahmeGesehen() const { return m_aufnahmeGesehen; }
    void zeitNetzPruefen();
    void phaseGewechselt(MacDiktatPhase::Fall alt, MacDiktatPhase::Fall neu);
    void zurueckZuRechten();
    // The preview box: the text and whether it is a placeholder.
    std::pair<QString, bool> vorschauText() const;
    // The same from its inputs: the phase, the running engine, the live text, the last delivered text.
    static std::pair<QString, bool> vorschau(const MacDiktatPhase& phase, MacMotor laufenderMotor,
                                             const QString& liveText, const std::optional<QString>& letzterText,
                                             const std::function<QString(MacDiktatPhase::Fall)>& statusText);
    OnboardingZeile motorZeile() const;
    // The conflict text, else the 20-second hint, else none.
    std::optional<QString> kuerzelHinweis() const;
    static QString zeitNetzText();
    QString abschlussText() const;
    // The sentence about the configuration file and the privacy page; none while no web site is set.
    std::optional<QString> konfigurationsSatz() const;
    std::optional<QUrl> datenschutzAdresse() const;

    // ---- When the speech model cannot be had ----
    // While the device recogniser is the engine and its model could not be fetched, the first-
    // recording page offers the ways on; it keeps showing what one of them did.
    bool auswegZeigen() const;
    bool sprachmodellFehlt() const;
    SprachmodellAusweg& ausweg() const { return *m_ausweg; }
    SchluesselFeld& schluessel() const { return *m_schluessel; }
    // Stores and tests the key; when it works for recognition, the cloud becomes the engine. The
    // choice is carried out also when the window is closed ("Fertig", the close button) before the
    // keyring or the test has answered: the field lives on until then.
    QCoro::Task<> cloudNutzen();
    bool cloudGewaehlt() const { return m_cloudGewaehlt; }
    QString auswegText() const;

    // ---- Texts ----
    QString hotkeyText() const;
    QString erkennungsSatz() const;
    QString willkommenText() const;
    QString anleitungText() const;
    QString ohneMikrofonText() const;
    QString zurueckText() const;

    const OnboardingDienste& dienste() const { return m_dienste; }

Q_SIGNALS:
    void geaendert();

private:
    void controllerPhase();

    OnboardingDienste m_dienste;
    std::function<void()> m_fertig;
    SprachmodellAusweg* m_ausweg;
    std::shared_ptr<SchluesselFeld> m_schluessel;
    bool m_auswegGenutzt = false;
    bool m_cloudGewaehlt = false;
    std::unique_ptr<Wecker> m_puls;
    int m_schritt = 0;
    Mikrofonzugang::Erlaubnis m_mikroStatus;
    bool m_axVertraut = false;
    bool m_axPromptGezeigt = false;
    bool m_tickLaeuft = false;
    std::optional<QString> m_neustartFehler;
    std::optional<std::chrono::nanoseconds> m_ersteAufnahmeSeit;
    bool m_aufnahmeGesehen = false;
    bool m_zeitNetz = false;
    bool m_modusAutomatik = true;
    bool m_modusAutomatikBrowser = false;
    MacDiktatPhase::Fall m_letztePhase = MacDiktatPhase::Fall::bereit;
    std::shared_ptr<bool> m_lebt = std::make_shared<bool>(true);
};
