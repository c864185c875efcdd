#pragma once

#include "diktat/MacDiktatPhase.h"
#include "einstellungen/EinstellungsUmgebung.h"
#include "einstellungen/Schluessellage.h"
#include "einstellungen/Statuszeile.h"
#include "grund/Abbruch.h"
#include "grund/DictationMode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The state and rules of the settings tab "Diktat": the status of the whole chain with the missing
// rights, the shortcuts, the mode and its automatic choice, the insertion, the automatic send, the
// transcript files, the sounds and the start at login. Every change is stored at once; the tab
// follows the stored settings, the controller, the engines, the login, the shortcut conflicts, the
// key-changed notice and the application's activation, and says so in `geaendert`. The widget is
// DiktatTabAnsicht. Main thread; made anew each time the settings window is built.
class DiktatTab : public QObject {
    Q_OBJECT
public:
    // One row of the status section.
    struct Zeile {
        QString titel;
        QString wert;
        Statuszeile::Stand stand = Statuszeile::Stand::offen;
        friend bool operator==(const Zeile&, const Zeile&) = default;
    };

    explicit DiktatTab(EinstellungsUmgebung umgebung, QObject* parent = nullptr);
    ~DiktatTab() override;

    // Whether a text of this mode is sent with Return after the paste: only the AI-prompt mode, and
    // only while "autoSendPrompt" is on (missing means off). The rule is the delivery's (AutoSend).
    static bool autoSendAktiv(DictationMode modus);

    // The modes of the picker: the five built-in ones, never "custom".
    static const QList<DictationMode>& modusAuswahl();

    // Stored settings, read at each call.
    QString motorRoh() const;
    QString politurRoh() const;
    DictationMode modus() const;
    bool nurZwischenablage() const;
    bool zwischenablageBehalten() const;

    // View state.
    bool autostart() const { return m_autostart; }
    const std::optional<QString>& autostartFehler() const { return m_autostartFehler; }
    bool toeneAktiv() const { return m_toeneAktiv; }
    double toeneLautstaerke() const { return m_toeneLautstaerke; }
    bool autoSendPrompt() const { return m_autoSendPrompt; }
    bool mitschriftAktiv() const { return m_mitschriftAktiv; }
    bool mitschriftHinweis() const { return m_mitschriftHinweis; }
    bool mitschriftHerkunft() const { return m_mitschriftHerkunft; }
    bool modusAutomatik() const { return m_modusAutomatik; }
    bool modusAutomatikBrowser() const { return m_modusAutomatikBrowser; }
    const QString& mitschriftOrdner() const { return m_mitschriftOrdner; }
    const QString& mitschriftStand() const { return m_mitschriftStand; }
    bool mitschriftFehler() const { return m_mitschriftFehler; }
    bool mikrofonErlaubt() const { return m_mikrofonErlaubt; }
    bool axVertraut() const { return m_axVertraut; }
    bool schluesselVorhanden() const { return m_schluessel.politur; }

    // The status section.
    QString statusTitel() const;
    QList<Zeile> statusZeilen() const;
    Zeile erkennungZeile() const;
    Zeile politurZeile() const;
    // The tooltip of the "Bedienungshilfen" row, the last of the status rows: what the missing
    // accessibility bus means for a dictation; none while the bus is on.
    std::optional<QString> bedienungshilfenErklaerung() const;
    std::optional<QString> rechteHinweis() const;
    // The conflict hint under the dictation shortcut.
    std::optional<QString> konfliktHinweis() const;
    // The iCloud notice of the transcript section; shown only right after switching transcripts on.
    bool cloudHinweisSichtbar() const;

    // Actions of the controls.
    void modusSetzen(DictationMode modus);
    void setModusAutomatik(bool an);
    void setModusAutomatikBrowser(bool an);
    void setNurZwischenablage(bool an);
    void setZwischenablageBehalten(bool an);
    void setAutoSendPrompt(bool an);
    void setMitschriftAktiv(bool an);
    void setMitschriftHerkunft(bool an);
    QCoro::Task<> ordnerWaehlen();
    void ordnerOeffnen();
    void mitschriftStandAktualisieren();
    void setToeneAktiv(bool an);
    void setToeneLautstaerke(double wert);
    // The test sound, when the volume slider is let go.
    void probeton();
    void autostartSetzen(bool an);
    // After the dictation shortcut was recorded: the conflict check runs again.
    void kuerzelGeaendert();

    // The refresh when the tab is shown: start at login, transcript status, rights and key.
    void rechteAktualisieren();
    // Re-reads the microphone right, the accessibility bus and the key (the latter awaited off the
    // drawing); the widget and the triggers call it.
    QCoro::Task<> rechteLesen();
    void schluesselLesen();

    const EinstellungsUmgebung& umgebung() const { return m_umgebung; }

    static QString ordnerTitel();
    static QString ordnerKnopf();

Q_SIGNALS:
    void geaendert();

private:
    void einstellungenLesen();
    void beobachten();
    void phaseGesehen();

    EinstellungsUmgebung m_umgebung;
    bool m_autostart = false;
    std::optional<QString> m_autostartFehler;
    bool m_toeneAktiv = false;
    double m_toeneLautstaerke = 0.5;
    bool m_autoSendPrompt = false;
    bool m_mitschriftAktiv = false;
    bool m_mitschriftHinweis = false;
    bool m_mitschriftHerkunft = false;
    bool m_modusAutomatik = true;
    bool m_modusAutomatikBrowser = false;
    QString m_mitschriftOrdner;
    QString m_mitschriftStand;
    bool m_mitschriftFehler = false;
    bool m_mikrofonErlaubt = false;
    bool m_axVertraut = false;
    Schluessellage m_schluessel;
    bool m_chatgptVerbunden = false;
    MacDiktatPhase m_letztePhase;
    bool m_lesenGeplant = false;
    Abbruch m_lebensdauer;
};
