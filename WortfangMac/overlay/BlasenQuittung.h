#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>

class OverlayPanel;
class Uhr;
class Wecker;

// The delivery confirmation: a glowing bar 4 points high just below the caret rectangle of the last
// paste, in a window of its own that takes neither focus nor clicks. Shown for `dauer`, then faded
// out over half that. At most one bar at a time. Made by the overlay window, which shows it at a
// delivery and removes it at every new run and after every hide. Main thread.
class BlasenQuittung : public QObject {
    Q_OBJECT
public:
    // Rectangles at least this wide are no caret.
    static constexpr double maxBreite = 4000.0;

    explicit BlasenQuittung(Uhr& uhr, QObject* parent = nullptr);
    ~BlasenQuittung() override;

    // Where the bar is drawn; none: nothing shows.
    void flaecheSetzen(OverlayPanel* flaeche) { m_flaeche = flaeche; }

    // Shows the bar below `ort` (Qt's global coordinates); an invalid rectangle (not finite,
    // negative or absurdly wide, on no screen) is dropped silently.
    void zeigen(const QRectF& ort, std::chrono::milliseconds dauer);
    // Removes the bar at once and cancels its timer.
    void entfernen();

    bool gezeigt() const { return m_gezeigt.has_value(); }
    // The bar's frame while shown.
    const std::optional<QRectF>& leiste() const { return m_gezeigt; }

    // The bar for a caret rectangle: 4 points beyond it on either side, its top edge 2 points below
    // the rectangle's bottom edge.
    static QRectF leisteFuer(const QRectF& ort);
    // Whether `ort` can carry a bar on one of these screens (a caret of width 0 counts).
    static bool gueltig(const QRectF& ort, const QList<QRectF>& bildschirme);

private:
    void raeumen(std::chrono::milliseconds dauer);

    Uhr& m_uhr;
    OverlayPanel* m_flaeche = nullptr;
    std::unique_ptr<Wecker> m_raeumTask;
    std::optional<QRectF> m_gezeigt;
};
