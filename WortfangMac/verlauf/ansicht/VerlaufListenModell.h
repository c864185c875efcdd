#pragma once

#include "verlauf/MacVerlaufEintrag.h"

#include <QAbstractListModel>
#include <QList>

class VerlaufFensterZustand;

// The rows of the history list: the window state's filtered entries, one row each, refreshed when
// the list changes. The accessible text of a row is its whole content. Main thread.
class VerlaufListenModell : public QAbstractListModel {
    Q_OBJECT
public:
    enum Rolle { AusgewaehltRolle = Qt::UserRole + 1, DatumRolle, InfoRolle };

    explicit VerlaufListenModell(VerlaufFensterZustand& zustand, QObject* parent = nullptr);

    int rowCount(const QModelIndex& eltern = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int rolle) const override;

    const MacVerlaufEintrag* eintrag(int zeile) const;
    // The row of an entry; -1 when the list does not show it.
    int zeile(const QUuid& id) const;

private:
    void neuLaden();

    VerlaufFensterZustand& m_zustand;
    QList<MacVerlaufEintrag> m_eintraege;
};
