// A second process on a settings file:
//   vorgaben_schreiber <file> <prefix> <n>        writes keys "<prefix>0" .. "<prefix>n-1", one write
//                                                 per key, so several of these can race on one file;
//   vorgaben_schreiber --halten <file> <ms> <key> takes the file's lock, reads the file, says
//                                                 "gesperrt", waits <ms>, writes what it read plus
//                                                 <key> = true and lets go: a slow writer;
//   vorgaben_schreiber --liegenlassen <file>      takes the file's lock and ends without letting go.
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

bool sperren(QLockFile& sperre)
{
    if (!sperre.tryLock(10000))
        return false;
    std::fputs("gesperrt\n", stdout);
    std::fflush(stdout);
    return true;
}

int langsamSchreiben(const QString& pfad, int ms, const QString& schluessel)
{
    QLockFile sperre(pfad + QStringLiteral(".lock"));
    if (!sperren(sperre))
        return 3;
    QFile datei(pfad);
    QJsonObject inhalt;
    if (datei.open(QIODevice::ReadOnly))
        inhalt = QJsonDocument::fromJson(datei.readAll()).object();
    QThread::msleep(ms);
    inhalt.insert(schluessel, true);
    QSaveFile neu(pfad);
    if (!neu.open(QIODevice::WriteOnly))
        return 4;
    neu.write(QJsonDocument(inhalt).toJson());
    return neu.commit() ? 0 : 5;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 5 && a.at(1) == QLatin1String("--halten"))
        return langsamSchreiben(a.at(2), a.at(3).toInt(), a.at(4));
    if (a.size() == 3 && a.at(1) == QLatin1String("--liegenlassen")) {
        QLockFile sperre(a.at(2) + QStringLiteral(".lock"));
        if (!sperren(sperre))
            return 3;
        std::_Exit(0);
    }
    if (a.size() != 4)
        return 2;
    UserDefaults speicher(a.at(1));
    const int anzahl = a.at(3).toInt();
    for (int i = 0; i < anzahl; ++i)
        speicher.set(a.at(2) + QString::number(i), i);
    return 0;
}
