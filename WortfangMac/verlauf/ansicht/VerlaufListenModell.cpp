/*
 * Keeps a copy of the window state's filtered entries and serves it to a Qt list view row by row.
 * The copy is taken on construction and replaced inside a model reset each time the state reports
 * a changed list, so row numbers stay valid between two resets. The selection is not copied: it is
 * read from the state whenever a view asks, and a change of it only announces that role.
 */
#include "verlauf/ansicht/VerlaufListenModell.h"

#include "verlauf/VerlaufAnzeige.h"
#include "verlauf/VerlaufFensterZustand.h"

VerlaufListenModell::VerlaufListenModell(VerlaufFensterZustand& zustand, QObject* parent)
    : QAbstractListModel(parent)
    , m_zustand(zustand)
    , m_eintraege(zustand.gefiltert())
{
    connect(&zustand, &VerlaufFensterZustand::listeGeaendert, this, &VerlaufListenModell::neuLaden);
    // The marking of the selected row is part of each row's data.
    connect(&zustand, &VerlaufFensterZustand::auswahlGeaendert, this, [this] {
        // An empty list has no first or last row to name. With 5 entries the announced range is
        // rows 0 to 4.
        if (!m_eintraege.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_eintraege.size()) - 1), {AusgewaehltRolle});
    });
}

void VerlaufListenModell::neuLaden()
{
    beginResetModel();
    m_eintraege = m_zustand.gefiltert();
    endResetModel();
}

int VerlaufListenModell::rowCount(const QModelIndex& eltern) const
{
    return eltern.isValid() ? 0 : int(m_eintraege.size());
}

const MacVerlaufEintrag* VerlaufListenModell::eintrag(int zeile) const
{
    // The pointer leads into m_eintraege, so it must not be kept past the next neuLaden().
    return zeile >= 0 && zeile < m_eintraege.size() ? &m_eintraege[zeile] : nullptr;
}

int VerlaufListenModell::zeile(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_eintraege.size(); ++i) {
        if (m_eintraege[i].id == id)
            return int(i);
    }
    return -1;
}

QVariant VerlaufListenModell::data(const QModelIndex& index, int rolle) const
{
    const MacVerlaufEintrag* e = eintrag(index.row());
    if (!e)
        return {};
    switch (rolle) {
    case Qt::DisplayRole:
        return e->roh;
    case Qt::AccessibleTextRole:
        return QString(e->roh + QStringLiteral(", ") + VerlaufAnzeige::zeilenDatum(e->datum) + QStringLiteral(", ") +
                       VerlaufAnzeige::zeilenInfo(*e));
    case DatumRolle:
        return VerlaufAnzeige::zeilenDatum(e->datum);
    case InfoRolle:
        return VerlaufAnzeige::zeilenInfo(*e);
    case AusgewaehltRolle:
        return m_zustand.auswahlID() == e->id;
    default:
        return {};
    }
}

#include "moc_VerlaufListenModell.cpp"
