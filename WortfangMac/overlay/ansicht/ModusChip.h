#pragma once

#include "overlay/ansicht/OverlayKnopf.h"

// A mode chip of the overlay (style `ModusChipStil`): the mode's name in 9 points, one line, shrinking
// to 70 % before it is cut; light and semibold when the mode is the current one, else dark and
// quiet; the whole chip at 55 % when the chosen polish route cannot apply the mode. Main thread.
class ModusChip : public OverlayKnopf {
    Q_OBJECT
public:
    ModusChip(const QString& kennung, const QString& name, QWidget* parent = nullptr);

    const QString& kennung() const { return m_kennung; }
    bool gewaehlt() const { return m_gewaehlt; }
    bool gedimmt() const { return m_gedimmt; }
    void setGewaehlt(bool gewaehlt);
    void setGedimmt(bool gedimmt);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QFont schrift() const;

    QString m_kennung;
    bool m_gewaehlt = false;
    bool m_gedimmt = false;
};
