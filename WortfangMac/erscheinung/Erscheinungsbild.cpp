/*
 * Settles on dark or light and announces flips. The source's signal and a palette change on the
 * application object both lead to neuBewerten, which asks ermitteln and compares with the stored
 * value.
 */
#include "erscheinung/Erscheinungsbild.h"

#include "erscheinung/linux/PortalFarbschema.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

Erscheinungsbild::Erscheinungsbild(std::unique_ptr<FarbschemaQuelle> quelle, QObject* parent)
    : QObject(parent)
    , m_quelle(std::move(quelle))
{
    if (m_quelle)
        connect(m_quelle.get(), &FarbschemaQuelle::geaendert, this, &Erscheinungsbild::neuBewerten);
    // Palette changes are sent to the application object itself.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    // Set directly instead of through neuBewerten, so construction emits no signal.
    m_aktuell = ermitteln();
}

Erscheinungsbild::~Erscheinungsbild()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

Erscheinungsbild& Erscheinungsbild::shared()
{
    // Never deleted, so references to it stay valid even while the application object is being
    // torn down.
    static Erscheinungsbild* instanz = new Erscheinungsbild(std::make_unique<PortalFarbschema>());
    return *instanz;
}

Erscheinung Erscheinungsbild::ausPalette()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Erscheinung::hell;
    const QColor fenster = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255: 127 is dark, 128 is light.
    return fenster.lightness() < 128 ? Erscheinung::dunkel : Erscheinung::hell;
}

bool Erscheinungsbild::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == QCoreApplication::instance() && ereignis->type() == QEvent::ApplicationPaletteChange)
        neuBewerten();
    return QObject::eventFilter(objekt, ereignis);
}

Erscheinung Erscheinungsbild::ermitteln() const
{
    const std::optional<FarbschemaQuelle::Farbschema> schema = m_quelle ? m_quelle->aktuell() : std::nullopt;
    if (schema == FarbschemaQuelle::Farbschema::dunkel)
        return Erscheinung::dunkel;
    if (schema == FarbschemaQuelle::Farbschema::hell)
        return Erscheinung::hell;
    // Reached without a source, without an answer and with keineVorgabe alike.
    return ausPalette();
}

void Erscheinungsbild::neuBewerten()
{
    const Erscheinung neu = ermitteln();
    if (neu == m_aktuell)
        return;
    // Stored before the signal, so a slot that calls aktuell() already sees the new value.
    m_aktuell = neu;
    Q_EMIT geaendert(neu);
}

#include "moc_Erscheinungsbild.cpp"
