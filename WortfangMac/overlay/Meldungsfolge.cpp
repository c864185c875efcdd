#include "overlay/Meldungsfolge.h"

#include <QMetaObject>
#include <QObject>

Meldungsfolge::Meldungsfolge(QObject* kontext)
    : m_kontext(kontext)
{}

void Meldungsfolge::spaeter(std::function<void()> schritt)
{
    m_wartend.push_back(std::move(schritt));
    planen();
}

void Meldungsfolge::inFolge(std::function<void()> schritt)
{
    if (m_wartend.empty()) {
        schritt();
        return;
    }
    m_wartend.push_back(std::move(schritt));
}

void Meldungsfolge::planen()
{
    if (m_geplant || !m_kontext)
        return;
    m_geplant = true;
    // Posted with the context: a context gone before the turn drops the call.
    QMetaObject::invokeMethod(
        m_kontext.data(), [this] { abarbeiten(); }, Qt::QueuedConnection);
}

void Meldungsfolge::abarbeiten()
{
    m_geplant = false;
    // What is told while these steps run waits for the next turn, behind them.
    for (auto anzahl = m_wartend.size(); anzahl > 0 && !m_wartend.empty(); --anzahl) {
        const std::function<void()> schritt = std::move(m_wartend.front());
        m_wartend.pop_front();
        schritt();
    }
    if (!m_wartend.empty())
        planen();
}
