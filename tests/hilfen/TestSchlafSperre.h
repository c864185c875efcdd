/*
 * Hands out an object for each activity that raises a shared counter when made and lowers it when
 * destroyed, so aktiv() follows the lifetime of these objects.
 */
#pragma once

#include "audio/SchlafSperre.h"

#include <QStringList>

#include <memory>

// Counts the activities that are held; `begonnen` lists their reasons.
class TestSchlafSperre final : public SchlafSperre {
public:
    std::unique_ptr<Aktivitaet> beginnen(const QString& grund) override
    {
        begonnen.append(grund);
        return std::make_unique<Gezaehlt>(m_aktiv);
    }
    int aktiv() const { return *m_aktiv; }
    QStringList begonnen;

private:
    class Gezaehlt final : public Aktivitaet {
    public:
        explicit Gezaehlt(std::shared_ptr<int> zaehler)
            : m_zaehler(std::move(zaehler))
        {
            ++*m_zaehler;
        }
        ~Gezaehlt() override { --*m_zaehler; }

    private:
        // Shared ownership, so an activity that outlives the TestSchlafSperre still has a counter
        // to lower.
        std::shared_ptr<int> m_zaehler;
    };
    std::shared_ptr<int> m_aktiv = std::make_shared<int>(0);
};
