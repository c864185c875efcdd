// Writes keys "<praefix>0" .. "<praefix>n-1" into a settings file, one write per key, so that a
// test can run several of these at once against one file.
#include "grund/UserDefaults.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4)
        return 2;
    UserDefaults speicher(a.at(1));
    const int anzahl = a.at(3).toInt();
    for (int i = 0; i < anzahl; ++i)
        speicher.set(a.at(2) + QString::number(i), i);
    return 0;
}
