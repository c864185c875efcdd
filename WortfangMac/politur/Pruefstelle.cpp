#include "politur/Pruefstelle.h"

Pruefstelle::Pruefstelle(const QString& name)
    : m_schlange(name, QThread::NormalPriority)
{}

Pruefstelle& Pruefstelle::gemeinsam()
{
    static Pruefstelle stelle(QStringLiteral("de.lorvanke.wortfang.antwortpruefung"));
    return stelle;
}
