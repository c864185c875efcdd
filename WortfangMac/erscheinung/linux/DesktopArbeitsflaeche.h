#pragma once

#include "erscheinung/Arbeitsflaeche.h"

// The freedesktop way: addresses through QDesktopServices (xdg-open and the portals), a file
// selected through the file manager's D-Bus interface org.freedesktop.FileManager1 (Nautilus,
// Dolphin, Nemo, Thunar and others). Main thread.
class DesktopArbeitsflaeche final : public Arbeitsflaeche {
public:
    bool oeffnen(const QUrl& adresse) override;
    void zeigen(const QString& datei) override;
};
