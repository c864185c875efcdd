#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <unistd.h>

// A test's helper program takes one JSON command per line on its standard input; the input's end
// ends the program. The reader lives as long as `kontext`.
inline void befehleLesen(QObject* kontext, std::function<void(const QJsonObject&)> ausfuehren)
{
    auto* eingabe = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, kontext);
    auto puffer = std::make_shared<QByteArray>();
    QObject::connect(eingabe, &QSocketNotifier::activated, kontext,
                     [eingabe, puffer, ausfuehren = std::move(ausfuehren)] {
                         char block[4096];
                         const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
                         if (n <= 0) {
                             eingabe->setEnabled(false);
                             QCoreApplication::quit();
                             return;
                         }
                         puffer->append(block, n);
                         qsizetype ende;
                         while ((ende = puffer->indexOf('\n')) >= 0) {
                             const QByteArray zeile = puffer->left(ende);
                             puffer->remove(0, ende + 1);
                             ausfuehren(QJsonDocument::fromJson(zeile).object());
                         }
                     });
}
