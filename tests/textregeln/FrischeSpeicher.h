#pragma once

#include "grund/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

// Hands out an empty settings store per call, each in its own file of one temporary folder, so
// the cases of a test class never see each other's settings.
class FrischeSpeicher {
public:
    std::unique_ptr<UserDefaults> neu()
    {
        return std::make_unique<UserDefaults>(m_ordner.filePath(QStringLiteral("d%1.json").arg(++m_nummer)));
    }

private:
    QTemporaryDir m_ordner;
    int m_nummer = 0;
};
