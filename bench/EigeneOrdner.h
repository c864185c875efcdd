#pragma once

#include <QTemporaryDir>

// Settings, data and log of a benchmark in folders of its own, never the user's: the XDG folders
// point into a temporary folder for as long as this lives. Made before the application object.
class EigeneOrdner {
public:
    EigeneOrdner()
    {
        qputenv("XDG_CONFIG_HOME", m_ordner.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", m_ordner.filePath(QStringLiteral("daten")).toUtf8());
        qputenv("XDG_STATE_HOME", m_ordner.filePath(QStringLiteral("zustand")).toUtf8());
    }

private:
    QTemporaryDir m_ordner;
};
