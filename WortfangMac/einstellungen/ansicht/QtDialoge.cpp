/*
 * Asks for a folder, a save path or an existing file without blocking the event loop. The three
 * public coroutines each configure a QFileDialog and pass it to fragen, which opens it, waits for
 * it to finish, disposes of it and returns the first chosen path or nullopt.
 */
#include "einstellungen/ansicht/QtDialoge.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

// Shows the dialog and waits for its answer; none when cancelled or when it went away.
QCoro::Task<std::optional<QString>> fragen(QFileDialog* dialog)
{
    // The dialog is a child of the active window and can be destroyed with it during the wait; the
    // QPointer then turns null.
    QPointer<QFileDialog> d(dialog);
    // The selection is read after the dialog has closed, so closing must not delete it.
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    d->open();
    // -1 means no time limit.
    QCoro::Task<std::optional<int>> warten = qCoro(d.data(), &QFileDialog::finished, std::chrono::milliseconds(-1));
    const std::optional<int> ergebnis = co_await warten;
    if (!d)
        co_return std::nullopt;
    const QStringList gewaehlt = d->selectedFiles();
    // Execution may resume inside the dialog's own finished signal, so deletion waits for the
    // event loop. It precedes the checks below, so a cancelled dialog is freed too.
    d->deleteLater();
    if (!ergebnis || *ergebnis != QDialog::Accepted || gewaehlt.isEmpty())
        co_return std::nullopt;
    co_return gewaehlt.constFirst();
}

} // namespace

QtDialoge& QtDialoge::shared()
{
    static QtDialoge dialoge;
    return dialoge;
}

// The parameters are taken by value, so the coroutine holds its own copies across the wait.
QCoro::Task<std::optional<QString>> QtDialoge::ordnerWaehlen(QString start, QString titel, QString knopf)
{
    auto* d = new QFileDialog(QApplication::activeWindow(), titel, start);
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly, true);
    d->setLabelText(QFileDialog::Accept, knopf);
    d->setWindowModality(Qt::WindowModal);
    QCoro::Task<std::optional<QString>> antwort = fragen(d);
    co_return co_await antwort;
}

QCoro::Task<std::optional<QString>> QtDialoge::speichernUnter(QString vorschlag, QString filter)
{
    auto* d = new QFileDialog(QApplication::activeWindow());
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setNameFilter(filter);
    d->setDefaultSuffix(QStringLiteral("txt"));
    // "/tmp/a.txt" opens /tmp with a.txt filled in; a bare "a.txt" sets only the name and leaves
    // the dialog's directory.
    const QFileInfo info(vorschlag);
    if (info.isAbsolute())
        d->setDirectory(info.absolutePath());
    d->selectFile(info.fileName());
    d->setWindowModality(Qt::WindowModal);
    QCoro::Task<std::optional<QString>> antwort = fragen(d);
    co_return co_await antwort;
}

QCoro::Task<std::optional<QString>> QtDialoge::dateiWaehlen(QString start, QString titel, QString filter)
{
    auto* d = new QFileDialog(QApplication::activeWindow(), titel, start);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(QFileDialog::ExistingFile);
    d->setNameFilter(filter);
    d->setWindowModality(Qt::WindowModal);
    QCoro::Task<std::optional<QString>> antwort = fragen(d);
    co_return co_await antwort;
}
