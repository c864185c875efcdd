#pragma once

#include "overlay/Mitteilungen.h"

#include <QList>

// Desktop notifications kept in a list instead of sent.
class TestMitteilungen final : public Mitteilungen {
public:
    void zeigen(const Mitteilung& mitteilung) override { gezeigt.append(mitteilung); }

    QStringList texte() const
    {
        QStringList t;
        for (const Mitteilung& m : gezeigt)
            t.append(m.text);
        return t;
    }

    QList<Mitteilung> gezeigt;
};
