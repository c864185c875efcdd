#include "kurzbefehle/Tastennamen.h"

#include <QCoreApplication>

#include <cstring>

void Tastennamen::installieren()
{
    static Tastennamen* namen = [] {
        auto* t = new Tastennamen(QCoreApplication::instance());
        QCoreApplication::installTranslator(t);
        return t;
    }();
    Q_UNUSED(namen);
}

QString Tastennamen::translate(const char* kontext, const char* text, const char*, int) const
{
    if (kontext && text && std::strcmp(kontext, "QShortcut") == 0 && std::strcmp(text, "Meta") == 0)
        return QStringLiteral("Super");
    return QString();
}
