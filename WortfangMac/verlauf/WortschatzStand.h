#pragma once

#include "grund/AtomareDatei.h"
#include "textregeln/Ersetzungsregel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What this device keeps of the vocabulary sync beside its settings, in the file
// "wortschatz-abgleich.json" of its own data folder: the content each part had on both sides when
// they last matched (the base of the next merge), when each of this device's rules came to it,
// and which rules and terms the starter vocabulary put here since the last match. A value; reading
// never fails and never blocks (a missing or damaged file, a damaged piece of it, or anything at
// the name but a regular file of this user is nothing known), writing goes through a temporary
// file, so the old content stays whole when it fails.
struct WortschatzStand {
    // When a rule came to this device: on the server's clock as this device knew it then, or (before
    // it knew it) on its own clock, to be set to the server's when that is known.
    struct Zeit {
        QDateTime zeit;
        bool aufServeruhr = true;
        friend bool operator==(const Zeit&, const Zeit&) = default;
    };

    // The rules JSON and the vocabulary text as they last matched the record; none when not known.
    std::optional<QString> ersetzungen;
    std::optional<QString> vokabular;
    // By `WortschatzDatensatz::regelKennung`.
    QHash<QString, Zeit> regelZeiten;
    // Put here by the starter vocabulary since the last match: the record decides whether they stay.
    QList<Ersetzungsregel> saatRegeln;
    QStringList saatBegriffe;

    friend bool operator==(const WortschatzStand&, const WortschatzStand&) = default;

    // "wortschatz-abgleich.json" in the data folder.
    static QString standardDatei();
    static WortschatzStand laden(const QString& datei);
    std::optional<AtomareDatei::Fehler> sichern(const QString& datei) const;
};
