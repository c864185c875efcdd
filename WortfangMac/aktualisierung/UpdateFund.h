#pragma once

#include <QString>
#include <QUrl>

// An update offered by the feed: the version shown to people, the build version, and where to get
// it (https addresses only; empty when the feed gave none).
struct UpdateFund {
    QString anzeigeVersion;
    QString version;
    QUrl herunterladen;
    QUrl hinweise;

    bool operator==(const UpdateFund&) const = default;
};
