#pragma once

#include "modi/ModusRad.h"

#include <QList>
#include <QWidget>

class ModusChip;

// The row of mode chips with which the user can still change the mode of the running dictation.
// It takes clicks only while the controller lets the mode change; otherwise it is shown but deaf.
// Main thread.
class Modusleiste : public QWidget {
    Q_OBJECT
public:
    explicit Modusleiste(QWidget* parent = nullptr);

    void setSpeichen(const QList<ModusRad::Speiche>& speichen);
    void setAktuell(const QString& kennung);
    void setBedienbar(bool bedienbar);
    bool bedienbar() const { return m_bedienbar; }

    const QList<ModusChip*>& chips() const { return m_chips; }

Q_SIGNALS:
    void gewaehlt(const QString& kennung);

private:
    QList<ModusChip*> m_chips;
    QString m_aktuell;
    bool m_bedienbar = true;
};
