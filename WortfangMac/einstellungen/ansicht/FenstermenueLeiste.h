#pragma once

#include "einstellungen/Fenstermenue.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class WerkbankTaste;

// A row of buttons for the tray menu's entries in a window, shown only while no tray host shows the
// menu (`Fenstermenue`). Each button runs the menu's own action and follows its text and state.
// "Beenden" stands apart at the right end. Main thread; lives with its window.
class FenstermenueLeiste : public QWidget {
    Q_OBJECT
public:
    // The entries `eintraege` of `menue`, in that order; none: the row never shows.
    FenstermenueLeiste(Fenstermenue* menue, const QList<Fenstermenue::Eintrag>& eintraege, QWidget* parent = nullptr);

    // The button of an entry; none when the row has none for it.
    WerkbankTaste* taste(Fenstermenue::Eintrag eintrag) const;

private:
    void aktualisieren();

    QPointer<Fenstermenue> m_menue;
    QList<std::pair<Fenstermenue::Eintrag, WerkbankTaste*>> m_tasten;
    QList<QMetaObject::Connection> m_aktionsVerbindungen;
};
