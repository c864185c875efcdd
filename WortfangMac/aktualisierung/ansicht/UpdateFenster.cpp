/*
 * Shows the update controller's three signals as message boxes. A found update goes to
 * updateZeigen, which keeps its box in m_fenster so that at most one update window is open; the
 * two other results go to meldungZeigen, which opens a new box per call and keeps no hold on it.
 * The boxes are shown without blocking and delete themselves when closed. Closing the update
 * window is reported back to the controller.
 */
#include "aktualisierung/ansicht/UpdateFenster.h"

#include "aktualisierung/UpdateSteuerung.h"
#include "grund/Format.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

UpdateFenster::UpdateFenster(UpdateSteuerung& steuerung)
    : QObject(&steuerung)
    , m_steuerung(steuerung)
{
    connect(&steuerung, &UpdateSteuerung::updateAnzeigen, this, &UpdateFenster::updateZeigen);
    connect(&steuerung, &UpdateSteuerung::keinUpdate, this, [this](const QString& version) {
        meldungZeigen(QStringLiteral("Wortfang ist auf dem neuesten Stand."),
                      formatiert(QStringLiteral("Version %1$@ ist die neueste."), {version}));
    });
    connect(&steuerung, &UpdateSteuerung::pruefungFehlgeschlagen, this, [this](const QString& ursache) {
        QString satz = ursache;
        if (!satz.isEmpty())
            satz[0] = satz[0].toUpper();
        meldungZeigen(QStringLiteral("Die Suche nach Updates ist fehlgeschlagen."),
                      formatiert(QStringLiteral("%1$@. Bitte später noch einmal versuchen."), {satz}));
    });
}

void UpdateFenster::anbinden(UpdateSteuerung& steuerung)
{
    // The controller's direct children tell whether an object exists already; a second one would
    // show each signal twice.
    if (!steuerung.findChild<UpdateFenster*>(QString(), Qt::FindDirectChildrenOnly))
        new UpdateFenster(steuerung);
}

void UpdateFenster::updateZeigen(const UpdateFund& fund)
{
    // The QPointer turns null once the box has deleted itself. An open box keeps the find it was
    // made for.
    if (m_fenster) {
        m_fenster->raise();
        m_fenster->activateWindow();
        return;
    }
    auto* fenster = new QMessageBox(QMessageBox::Information, QStringLiteral("Wortfang"),
                                    formatiert(QStringLiteral("Wortfang %1$@ ist verfügbar."), {fund.anzeigeVersion}));
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setInformativeText(
        formatiert(QStringLiteral("Installiert ist Version %1$@."), {QStringLiteral(WORTFANG_VERSION)}));
    QPushButton* laden = nullptr;
    if (fund.herunterladen.isValid())
        laden = fenster->addButton(QStringLiteral("Zur Download-Seite"), QMessageBox::AcceptRole);
    fenster->addButton(QStringLiteral("Später"), QMessageBox::RejectRole);
    // The click comes after this call has returned, so the handler needs its own copy rather than
    // the reference fund.
    const QUrl adresse = fund.herunterladen;
    connect(fenster, &QMessageBox::buttonClicked, fenster, [laden, adresse](QAbstractButton* knopf) {
        if (laden && knopf == laden && adresse.scheme() == QLatin1String("https"))
            QDesktopServices::openUrl(adresse);
    });
    // finished follows Escape and the close box as well as a button, so each of these ends the
    // session.
    connect(fenster, &QDialog::finished, this, [this] { m_steuerung.anzeigeGeschlossen(); });
    m_fenster = fenster;
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

void UpdateFenster::meldungZeigen(const QString& text, const QString& info)
{
    auto* fenster = new QMessageBox(QMessageBox::Information, QStringLiteral("Wortfang"), text);
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setInformativeText(info);
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

#include "moc_UpdateFenster.cpp"
