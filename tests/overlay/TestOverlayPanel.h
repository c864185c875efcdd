/*
 * Answers the overlay's queries from plain fields and turns its commands into field changes,
 * counters and entries in one shared log, so a test can also assert the order of showing, hiding
 * and bar calls. Timed calls go through einmalig on the test clock and take a fresh number from a
 * generation counter; the callback acts only while its number is still current. Alpha and the bar
 * have separate counters, so work on one does not cancel a pending callback of the other.
 */
#pragma once

#include "grund/Uhr.h"
#include "overlay/OverlayPanel.h"

#include <QObject>
#include <QStringList>

#include <cmath>

// A panel without a display: remembers what the overlay asked of it, runs its alpha animations
// on the test clock (a later one supersedes an earlier one, whose completion is dropped, as on the
// real panel) and lets the test choose screens and the content's height.
class TestOverlayPanel final : public OverlayPanel {
public:
    explicit TestOverlayPanel(Uhr& uhr)
        : m_uhr(uhr)
    {}

    // What the test sets.
    bool zeigbar = true;
    // Empty stands for no screen under the mouse. It is 30 lower than the entry in schirme, so
    // results computed from the two can be told apart.
    std::optional<QRectF> schirm = QRectF(0, 0, 1280, 770);
    QList<QRectF> schirme{QRectF(0, 0, 1280, 800)};
    double hoehe = 96;

    // What the overlay did.
    bool istSichtbar = false;
    double alpha = 1.0;
    // Reset only when an animation completes: if vorholen or wegnehmen cuts one off, the old
    // target stays here.
    std::optional<double> animationsZiel;
    QRectF aktuellerRahmen{0, 0, 400, 96};
    int rahmenGesetzt = 0;
    int hoehenGefragt = 0;
    bool durchlassen = true;
    int vorgeholt = 0;
    std::optional<QRectF> leiste;
    std::optional<std::chrono::milliseconds> leistenAusblendung;
    QStringList protokoll;

    bool kannZeigen() const override { return zeigbar; }
    bool sichtbar() const override { return istSichtbar; }
    void vorholen() override
    {
        // Outdates a pending animation, whose end would otherwise overwrite the 0.0 set below.
        ++m_generation;
        alpha = 0.0;
        istSichtbar = true;
        ++vorgeholt;
        protokoll.append(QStringLiteral("vorholen"));
    }
    void wegnehmen() override
    {
        ++m_generation;
        istSichtbar = false;
        protokoll.append(QStringLiteral("wegnehmen"));
    }
    double deckkraft() const override { return alpha; }
    void deckkraftAnimieren(double ziel, std::chrono::milliseconds dauer, Fertig fertig) override
    {
        const quint64 meine = ++m_generation;
        animationsZiel = ziel;
        // Alpha takes no intermediate values: on a 200 ms fade from 0.0 to 1.0 it reads 0.0 until
        // the callback runs.
        einmalig(m_uhr, &m_kontext, dauer, [this, meine, ziel, fertig = std::move(fertig)] {
            if (meine != m_generation)
                return;
            alpha = ziel;
            // Cleared before fertig runs, so a new animation started from there keeps its own
            // target.
            animationsZiel.reset();
            if (fertig)
                fertig();
        });
    }
    std::optional<QRectF> bildschirmUnterMaus() const override { return schirm; }
    double passendeHoehe(int) const override
    {
        ++const_cast<TestOverlayPanel*>(this)->hoehenGefragt;
        return hoehe;
    }
    QRectF rahmen() const override { return aktuellerRahmen; }
    void rahmenSetzen(const QRectF& r) override
    {
        aktuellerRahmen = r;
        ++rahmenGesetzt;
    }
    void mausDurchlassen(bool d) override { durchlassen = d; }
    QList<QRectF> bildschirme() const override { return schirme; }
    void leisteZeigen(const QRectF& r) override
    {
        ++m_leistenGeneration;
        leiste = r;
        leistenAusblendung.reset();
        protokoll.append(QStringLiteral("leisteZeigen"));
    }
    void leisteAusblenden(std::chrono::milliseconds dauer, Fertig fertig) override
    {
        const quint64 meine = ++m_leistenGeneration;
        // The requested duration, not the progress. It outlasts leisteEntfernen and is cleared by
        // the next leisteZeigen.
        leistenAusblendung = dauer;
        protokoll.append(QStringLiteral("leisteAusblenden"));
        einmalig(m_uhr, &m_kontext, dauer, [this, meine, fertig = std::move(fertig)] {
            if (meine == m_leistenGeneration && fertig)
                fertig();
        });
    }
    void leisteEntfernen() override
    {
        ++m_leistenGeneration;
        leiste.reset();
        protokoll.append(QStringLiteral("leisteEntfernen"));
    }

private:
    // Held by reference, so the clock must outlive the panel.
    Uhr& m_uhr;
    QObject m_kontext;
    quint64 m_generation = 0;
    quint64 m_leistenGeneration = 0;
};
