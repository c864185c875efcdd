#pragma once

#include <QObject>
#include <QStringList>

// The programs running in the user's session, by identifier, and news of watched ones starting
// and ending. Main thread.
class Arbeitsplatz : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Arbeitsplatz() override = default;

    virtual QStringList laufendeKennungen() const = 0;

Q_SIGNALS:
    void programmGestartet(const QString& kennung);
    void programmBeendet(const QString& kennung);
};
