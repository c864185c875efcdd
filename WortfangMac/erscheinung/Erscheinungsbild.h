#pragma once

#include "erscheinung/Farbe.h"
#include "erscheinung/FarbschemaQuelle.h"

#include <QObject>

#include <memory>

// The application's appearance: dark or light as the desktop portal prefers it, else by the
// lightness of the application palette (Qt 6.4 has no colour-scheme query of its own). Lives on
// the main thread; `geaendert` fires only when the appearance flips.
class Erscheinungsbild : public QObject {
    Q_OBJECT
public:
    explicit Erscheinungsbild(std::unique_ptr<FarbschemaQuelle> quelle, QObject* parent = nullptr);
    ~Erscheinungsbild() override;

    // The process's instance, watching the portal on the session bus. Made on first use.
    static Erscheinungsbild& shared();

    Erscheinung aktuell() const { return m_aktuell; }

    // Dark when the palette's window colour has a lightness below the middle.
    static Erscheinung ausPalette();

Q_SIGNALS:
    void geaendert(Erscheinung erscheinung);

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void neuBewerten();
    Erscheinung ermitteln() const;

    std::unique_ptr<FarbschemaQuelle> m_quelle;
    Erscheinung m_aktuell = Erscheinung::hell;
};
