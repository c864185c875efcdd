#pragma once

#include <QWidget>

class BlasenPegel;
class BlasenSkala;
class Laufmarke;
class QVBoxLayout;
class Restfrist;
class Uhr;

// The instrument row under the status line: above, the countdown of a discard question, the running
// marker while processing, or the tick scale; below, the level meter. A new upper instrument starts
// fresh (the countdown at full length). Main thread.
class Instrumentenzeile : public QWidget {
    Q_OBJECT
public:
    enum class Oben { skala, laufmarke, restfrist };

    explicit Instrumentenzeile(Uhr& uhr, QWidget* parent = nullptr);

    // The upper instrument; `hell` brightens the scale, `ruhig` steps the countdown.
    void setOben(Oben art, bool hell, bool ruhig);
    Oben oben() const { return m_art; }

    BlasenPegel* pegel() const { return m_pegel; }
    BlasenSkala* skala() const { return m_skala; }
    Laufmarke* laufmarke() const { return m_laufmarke; }
    Restfrist* restfrist() const { return m_restfrist; }

private:
    Uhr& m_uhr;
    Oben m_art = Oben::skala;
    QVBoxLayout* m_stapel;
    QWidget* m_oben = nullptr;
    BlasenSkala* m_skala = nullptr;
    Laufmarke* m_laufmarke = nullptr;
    Restfrist* m_restfrist = nullptr;
    BlasenPegel* m_pegel;
};
