#pragma once

#include "erscheinung/Farbe.h"
#include "grund/DictationMode.h"
#include "modi/ModiMusterplatte.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class MacDiktatController;
struct EigenerModus;

// The modes tab's own state and rules, apart from its widgets: the route check, what each bench
// column and custom-mode card shows, the take-over of the last dictation, the two-click delete. It
// owns the test bench. Made with the tab and kept for its life, on the main thread; it follows the
// key-changed notice and, when given a controller, the dictation phase.
class ModiTabZustand : public QObject {
    Q_OBJECT
public:
    explicit ModiTabZustand(ModiMusterplatte::Dienste dienste, MacDiktatController* controller,
                            QObject* parent = nullptr);

    ModiMusterplatte& platte() { return *m_platte; }
    const ModiMusterplatte& platte() const { return *m_platte; }

    // ---- Route ----
    // A cloud route is chosen and usable.
    bool grossesModell() const { return m_grossesModell; }
    // The on-device model is chosen and available.
    bool geraet() const { return m_geraet; }
    // Reads the route and its readiness (secret store included); on showing, on a saved key and
    // before a probe, never while drawing.
    void politurWegPruefen();

    // ---- Showing ----
    void erscheinen();
    // Cancels a running probe and saves the custom modes.
    void verschwinden();

    // ---- Test sentence ----
    const std::optional<QString>& letztesDiktat() const { return m_letztesDiktat; }
    void letztesDiktatLesen();
    bool uebernehmenMoeglich() const;
    void letztesDiktatUebernehmen();
    void pruefsatzLeeren();
    // "Probe": the route checked, the custom modes saved, the run started (or braked).
    void probe();
    // "DEIN PRÜFSATZ" or "WERKSEINSTELLUNG".
    QString pruefsatzAblesung() const;

    // ---- Bench columns ----
    bool wirkt(DictationMode modus) const;
    std::optional<QString> hinweis(DictationMode modus) const;
    static std::optional<QString> geraeteHinweis(const QStringList& nichtUmgesetzt);
    // The counter of a sentence: its characters, faint below 50, orange from 50.
    static Farbe zaehlerFarbe(int zeichen);
    Farbe zaehlerFarbe(const QString& id) const;
    static int zeichen(const QString& text);
    static QString zaehlerText(int zeichen);
    static QString zaehlerAnsage(int zeichen);
    // The results header: "n/m" while a run works, then "PROBE", "VERALTET" or "AKTUELL".
    QString ergebnisAblesung() const;
    QString ergebnisFusstext() const;
    // The example of a column or card and whether it is grey.
    QString beispiel(const QString& id) const;
    bool grau(const QString& id) const { return m_platte->istGrau(id); }

    // ---- Custom modes ----
    static DictationMode grundlage(const EigenerModus& modus);
    bool eigenerSatzWirkt(const EigenerModus& modus) const;
    std::optional<QString> eigenerHinweis(const EigenerModus& modus) const;
    QString eigeneAblesung() const;
    QString eigeneFussnote() const;
    QString anlegenText() const;
    const std::optional<QString>& loeschbereit() const { return m_loeschbereit; }
    // The add button: the id of the new mode (its name field takes the focus), none at three.
    std::optional<QString> eigenenAnlegen();
    void loeschenKlicken(const QString& id);

Q_SIGNALS:
    void wegGeaendert();
    void letztesDiktatGeaendert();
    void loeschbereitGeaendert();

private:
    std::optional<QString> stilHinweis(const QString& satz, const QString& modusId) const;
    QString sprache() const;

    ModiMusterplatte* m_platte;
    // Whose last dictation the test sentence may take over; none: no dictation.
    QPointer<MacDiktatController> m_controller;
    bool m_grossesModell = false;
    bool m_geraet = false;
    std::optional<QString> m_letztesDiktat;
    std::optional<QString> m_loeschbereit;
};
