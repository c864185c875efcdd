#pragma once

#include "kurzbefehle/Arbeitsplatz.h"
#include "kurzbefehle/TastenGreifer.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QStringList>

// Global grabs without a display: remembers what is asked for and what of it is held, lets a test
// declare combinations taken by other programs and keys without a key symbol, press held ones, and
// change the keyboard layout under them.
class TestTastenGreifer final : public TastenGreifer {
    Q_OBJECT
public:
    Ergebnis greifen(QKeyCombination k) override
    {
        protokoll.append(QStringLiteral("+") + QKeySequence(k).toString());
        const Ergebnis e = urteil(k);
        angefragt.append({k, e});
        if (e == Ergebnis::gegriffen)
            gehalten.append(k);
        return e;
    }
    void loslassen(QKeyCombination k) override
    {
        protokoll.append(QStringLiteral("-") + QKeySequence(k).toString());
        for (qsizetype i = 0; i < angefragt.size(); ++i) {
            if (angefragt.at(i).first != k)
                continue;
            if (angefragt.takeAt(i).second == Ergebnis::gegriffen)
                gehalten.removeOne(k);
            return;
        }
    }
    // A press made with `altGr` among its modifiers is one with AltGr; otherwise a key named in
    // `tastencodes` is grabbed on that key code, whatever code it was pressed on.
    Abweichung abweichung(QKeyCombination k, Tastendruck druck) const override
    {
        if (druck.modifikatoren & altGr)
            return Abweichung::mitAltGr;
        if (tastencodes.contains(k.key()) && tastencodes.value(k.key()) != druck.code)
            return Abweichung::andereTaste;
        return Abweichung::keine;
    }
    // A press arrives only for what is held, as on the X server.
    void druecken(QKeyCombination k)
    {
        if (gehalten.contains(k))
            Q_EMIT gedrueckt(k);
    }
    // A new keyboard layout, after the test changed `ohneSymbol` and `fremd`: what is asked for is
    // judged again, and each change said once every grab has its place.
    void belegungWechseln()
    {
        QList<std::pair<QKeyCombination, Ergebnis>> gewechselt;
        for (auto& [k, e] : angefragt) {
            const Ergebnis neu = urteil(k);
            if (neu == e)
                continue;
            if (e == Ergebnis::gegriffen)
                gehalten.removeOne(k);
            if (neu == Ergebnis::gegriffen)
                gehalten.append(k);
            e = neu;
            gewechselt.append({k, neu});
        }
        for (const auto& [k, e] : std::as_const(gewechselt))
            Q_EMIT standGeaendert(k, e);
    }

    QList<QKeyCombination> gehalten;
    QList<std::pair<QKeyCombination, Ergebnis>> angefragt;
    QList<QKeyCombination> fremd;
    // Keys this display has no key symbol for.
    QList<Qt::Key> ohneSymbol;
    // The key code a grab of the key takes.
    QHash<Qt::Key, quint32> tastencodes;
    static constexpr quint32 altGr = 0x80;
    QStringList protokoll;

private:
    Ergebnis urteil(QKeyCombination k) const
    {
        if (ohneSymbol.contains(k.key()))
            return Ergebnis::nichtMoeglich;
        if (fremd.contains(k))
            return Ergebnis::belegt;
        return Ergebnis::gegriffen;
    }
};

// A session whose running programs the test names.
class TestArbeitsplatz final : public Arbeitsplatz {
    Q_OBJECT
public:
    QStringList laufendeKennungen() const override { return laufend; }
    void starten(const QString& kennung)
    {
        laufend.append(kennung);
        Q_EMIT programmGestartet(kennung);
    }
    void beenden(const QString& kennung)
    {
        laufend.removeAll(kennung);
        Q_EMIT programmBeendet(kennung);
    }

    QStringList laufend;
};
