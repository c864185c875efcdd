#pragma once

#include "verlauf/ErneutPolieren.h"

#include <QWidget>

class MacVerlaufStore;
class QLabel;
class QLineEdit;
class QMessageBox;
class QStackedLayout;
class QToolButton;
class VerlaufDetail;
class VerlaufFensterZustand;
class VerlaufListe;

// The history window "Verlauf" (object name "verlauf", 720 x 460, at least 640 x 400): a search
// field and the "Mehr" menu with "Alle löschen" above, the searchable list on the left and the
// selected entry on the right. Its state lives in a VerlaufFensterZustand of its own, so each window
// starts with an empty search and no selection; the store is shared. Main thread.
class MacVerlaufFenster : public QWidget {
    Q_OBJECT
public:
    explicit MacVerlaufFenster(MacVerlaufStore& store,
                               ErneutPolieren::Politur politur = ErneutPolieren::standardPolitur(),
                               QWidget* parent = nullptr);
    ~MacVerlaufFenster() override;

    static QString kennung() { return QStringLiteral("verlauf"); }

    // The tray's "Verlauf …": the open window to the front, else a new one on the shared store,
    // centred on the screen. Escape and Ctrl+W close it.
    static MacVerlaufFenster* zeigen();

    VerlaufFensterZustand& zustand() const { return *m_zustand; }
    QLineEdit* suchfeld() const { return m_suche; }
    QToolButton* mehrKnopf() const { return m_mehr; }
    VerlaufListe* liste() const { return m_liste; }
    VerlaufDetail* detail() const { return m_detail; }
    QLabel* platzhalter() const { return m_platzhalter; }

    // "Alle löschen" of the "Mehr" menu: the confirmation, opened on this window; "Abbrechen" is
    // its default and Escape button.
    QMessageBox* alleLoeschenFragen();

private:
    void detailZeigen();

    VerlaufFensterZustand* m_zustand;
    QLineEdit* m_suche;
    QToolButton* m_mehr;
    VerlaufListe* m_liste;
    VerlaufDetail* m_detail;
    QLabel* m_platzhalter;
    QStackedLayout* m_rechts;
};
