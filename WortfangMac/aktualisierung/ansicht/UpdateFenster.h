#pragma once

#include "aktualisierung/UpdateFund.h"

#include <QObject>
#include <QPointer>

class QMessageBox;
class UpdateSteuerung;

// The update controller's own interface: a small window for a found update (with the way to its
// download page), for "no update" and for a failed check the user asked for. Closing the update
// window ends the controller's session. Main thread; a child of the controller.
class UpdateFenster : public QObject {
    Q_OBJECT
public:
    static void anbinden(UpdateSteuerung& steuerung);

private:
    explicit UpdateFenster(UpdateSteuerung& steuerung);

    void updateZeigen(const UpdateFund& fund);
    void meldungZeigen(const QString& text, const QString& info);

    UpdateSteuerung& m_steuerung;
    QPointer<QMessageBox> m_fenster;
};
