#pragma once

#include "diktat/Hinweisart.h"
#include "diktat/MacDiktatPhase.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class Uhr;

// The running choreography of the display: at rest, birth (a run starts from idle), fly-away (a
// delivery with a confirmation preset) and decay (a run ends without an end phase).
enum class Choreo { ruht, geburt, fliegt, zerfaellt };

// The overlay's observable state, one instance made with the overlay window. The window writes the
// phase, hint and choreography; the controller writes the level; the view only reads, except that
// it feeds the live text into the word counter. Every field marked published below notifies on every
// write, also of an unchanged value. Main thread; times come from the overlay's clock.
class OverlayZustand : public QObject {
    Q_OBJECT
    Q_PROPERTY(MacDiktatPhase anzeigePhase READ anzeigePhase NOTIFY anzeigePhaseGeaendert)
    Q_PROPERTY(std::optional<QString> hinweis READ hinweis NOTIFY hinweisGeaendert)
    Q_PROPERTY(HinweisArt hinweisArt READ hinweisArt NOTIFY hinweisGeaendert)
    Q_PROPERTY(float pegel READ pegel WRITE setPegel NOTIFY pegelGeaendert)
    Q_PROPERTY(Choreo choreo READ choreo NOTIFY choreoGeaendert)
    Q_PROPERTY(bool ruhigeAnzeige READ ruhigeAnzeige NOTIFY ruhigeAnzeigeGeaendert)
    Q_PROPERTY(int wortStand READ wortStand NOTIFY zaehlerGeaendert)
    Q_PROPERTY(int pulsTakt READ pulsTakt NOTIFY zaehlerGeaendert)
    Q_PROPERTY(std::optional<QDateTime> aufnahmeSeit READ aufnahmeSeit NOTIFY zaehlerGeaendert)
    Q_PROPERTY(int standSekunden READ standSekunden NOTIFY zaehlerGeaendert)
public:
    // The word beat steps at most this often.
    static constexpr std::chrono::milliseconds zahnAbstand{200};

    explicit OverlayZustand(Uhr& uhr, QObject* parent = nullptr);

    Uhr& uhr() const { return m_uhr; }

    const MacDiktatPhase& anzeigePhase() const { return m_anzeigePhase; }
    const std::optional<QString>& hinweis() const { return m_hinweis; }
    HinweisArt hinweisArt() const { return m_hinweisArt; }
    const std::optional<OverlayAktion>& hinweisAktion() const { return m_hinweisAktion; }
    float pegel() const { return m_pegel; }
    // The last level above 0: the meter goes dark from it.
    float letzterAusschlag() const { return m_letzterAusschlag; }
    Choreo choreo() const { return m_choreo; }
    bool ruhigeAnzeige() const { return m_ruhigeAnzeige; }
    int wortStand() const { return m_wortStand; }
    int pulsTakt() const { return m_pulsTakt; }
    const std::optional<QDateTime>& aufnahmeSeit() const { return m_aufnahmeSeit; }
    int standSekunden() const { return m_standSekunden; }

    // The controller's level entry (linear amplitude, 0 = silence).
    void setPegel(float pegel);
    // Feeds the word counter with the controller's live text; only while a recording is shown.
    void liveTextGeaendert(const QString& text);
    // The recording clock: starts unless running, stops freezing the whole seconds, resets.
    void aufnahmeBeginnen();
    void aufnahmeAnhalten();
    void zaehlerZuruecksetzen();

    // The window's writes.
    void setAnzeigePhase(const MacDiktatPhase& phase);
    void setHinweis(std::optional<QString> text, HinweisArt art, std::optional<OverlayAktion> aktion);
    void hinweisLeeren();
    void setChoreo(Choreo choreo);
    void setRuhigeAnzeige(bool ruhig);

    // Whole seconds recorded now: counting while the clock runs, else the frozen count; never below 0.
    int sekundenJetzt() const;
    // A level on the meter's scale: -50 dB gives 0, -5 dB gives 1, linear in decibels between;
    // not limited.
    static double pegelAnteil(float pegel);

Q_SIGNALS:
    void anzeigePhaseGeaendert();
    void hinweisGeaendert();
    void pegelGeaendert(float pegel);
    void choreoGeaendert(Choreo choreo);
    void ruhigeAnzeigeGeaendert();
    void zaehlerGeaendert();

private:
    Uhr& m_uhr;
    MacDiktatPhase m_anzeigePhase;
    std::optional<QString> m_hinweis;
    HinweisArt m_hinweisArt = HinweisArt::warnung;
    std::optional<OverlayAktion> m_hinweisAktion;
    float m_pegel = 0;
    float m_letzterAusschlag = 0;
    Choreo m_choreo = Choreo::ruht;
    bool m_ruhigeAnzeige = false;
    int m_wortStand = 0;
    int m_pulsTakt = 0;
    std::optional<QDateTime> m_aufnahmeSeit;
    int m_standSekunden = 0;
    // On the monotonic time line; none stands for the distant past.
    std::optional<std::chrono::nanoseconds> m_letzterZahn;
};
