#pragma once

#include "kurzbefehle/Arbeitsplatz.h"
#include "kurzbefehle/TastenGreifer.h"

#include <QKeySequence>
#include <QList>
#include <QStringList>

// Global grabs without a display: remembers what is held, lets a test declare combinations taken
// by other programs and keys without a key symbol, and press held ones.
class TestTastenGreifer final : public TastenGreifer {
    Q_OBJECT
public:
    Ergebnis greifen(QKeyCombination k) override
    {
        protokoll.append(QStringLiteral("+") + QKeySequence(k).toString());
        if (ohneSymbol.contains(k.key()))
            return Ergebnis::nichtMoeglich;
        if (fremd.contains(k))
            return Ergebnis::belegt;
        gehalten.append(k);
        return Ergebnis::gegriffen;
    }
    void loslassen(QKeyCombination k) override
    {
        protokoll.append(QStringLiteral("-") + QKeySequence(k).toString());
        gehalten.removeOne(k);
    }
    // A press arrives only for what is held, as on the X server.
    void druecken(QKeyCombination k)
    {
        if (gehalten.contains(k))
            Q_EMIT gedrueckt(k);
    }

    QList<QKeyCombination> gehalten;
    QList<QKeyCombination> fremd;
    // Keys this display has no key symbol for.
    QList<Qt::Key> ohneSymbol;
    QStringList protokoll;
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
