/*
 * Keeps the first report of each kind and posts its text to the receiver. The list is also the
 * backlog for a receiver installed later; one mutex guards both.
 */
#include "grund/Speicherwarnung.h"

#include <QMutexLocker>

Speicherwarnung& Speicherwarnung::shared()
{
    // Never deleted, so reports made late in the program's exit still find it.
    static Speicherwarnung* const instanz = new Speicherwarnung;
    return *instanz;
}

void Speicherwarnung::melden(Art art, const QString& text)
{
    QMutexLocker halter(&m_sperre);
    for (const auto& [bekannt, _] : std::as_const(m_gemeldet)) {
        if (bekannt == art)
            return;
    }
    m_gemeldet.append({art, text});
    zustellen(text);
}

void Speicherwarnung::empfangen(QObject* kontext, std::function<void(const QString&)> empfaenger)
{
    QMutexLocker halter(&m_sperre);
    m_kontext = kontext;
    m_empfaenger = std::move(empfaenger);
    // Runs under the lock `melden` takes, so a report made meanwhile is neither lost nor delivered
    // twice.
    for (const auto& [_, text] : std::as_const(m_gemeldet))
        zustellen(text);
}

void Speicherwarnung::zustellen(const QString& text)
{
    // Under the lock: the receiver cannot change between the check and the queued call.
    if (!m_kontext || !m_empfaenger)
        return;
    QMetaObject::invokeMethod(
        m_kontext.data(), [empfaenger = m_empfaenger, text] { empfaenger(text); }, Qt::QueuedConnection);
}

QList<std::pair<Speicherwarnung::Art, QString>> Speicherwarnung::gemeldet() const
{
    QMutexLocker halter(&m_sperre);
    return m_gemeldet;
}

void Speicherwarnung::vergessen()
{
    QMutexLocker halter(&m_sperre);
    m_gemeldet.clear();
}
