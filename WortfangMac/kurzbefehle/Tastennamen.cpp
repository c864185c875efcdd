#include "kurzbefehle/Tastennamen.h"

#include "grund/DiagnoseLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cstring>

void Tastennamen::installieren()
{
    static Tastennamen* namen = [] {
        QCoreApplication* app = QCoreApplication::instance();
        auto* qt = new QTranslator(app);
        const QString ordner = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (qt->load(QStringLiteral("qtbase_de"), ordner))
            QCoreApplication::installTranslator(qt);
        else
            DiagnoseLog::schreiben(
                QStringLiteral("Qt-Übersetzung qtbase_de fehlt in ") + ordner +
                QStringLiteral(" — Qts eigene Texte bleiben englisch (Paket qt6-translations-l10n)"));
        // Installed last, so asked first: "Super" before Qt's "Meta".
        auto* t = new Tastennamen(app);
        QCoreApplication::installTranslator(t);
        return t;
    }();
    Q_UNUSED(namen);
}

QString Tastennamen::translate(const char* kontext, const char* text, const char*, int) const
{
    if (!kontext || !text || std::strcmp(kontext, "QShortcut") != 0)
        return QString();
    if (std::strcmp(text, "Meta") == 0)
        return QStringLiteral("Super");
    // Qt's German keeps "Return" for the main key and "Enter" for the keypad's, and a keyboard
    // labels either "Enter": so read, the keypad's would be looked for on the main key.
    if (std::strcmp(text, "Return") == 0)
        return QStringLiteral("Eingabetaste");
    if (std::strcmp(text, "Enter") == 0)
        return QStringLiteral("Ziffernblock-Enter");
    return QString();
}
