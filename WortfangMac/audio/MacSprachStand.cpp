/*
 * Loads the recogniser's languages once, in the background, and builds from them the ordered list
 * of dictation languages to offer. A load is put off to the event loop, awaits the recogniser in a
 * coroutine, stores the set and then signals. The list can be asked for at any time: until a load
 * has ended it rests on four fixed tags.
 */
#include "audio/MacSprachStand.h"

#include "audio/SprachErkenner.h"
#include "grund/Einstellungen.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Sprachprofil.h"

#include <QCollator>
#include <QCoroTask>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QCoro::Task<> ladenAufgabe(QPointer<MacSprachStand> stand, std::function<void(QSet<QString>)> fertig)
{
    // Held in the coroutine's frame, so the recogniser lives until its answer has come.
    const std::shared_ptr<SprachErkenner> erkenner = SprachErkenner::aktiv();
    auto liste = erkenner->unterstuetzteSprachen();
    const QStringList tags = co_await liste;
    // `fertig` uses the object without a check of its own; this one covers an object deleted
    // during the wait.
    if (stand)
        fertig(QSet<QString>(tags.cbegin(), tags.cend()));
}

} // namespace

MacSprachStand& MacSprachStand::shared()
{
    static MacSprachStand* instanz = new MacSprachStand();
    return *instanz;
}

MacSprachStand::MacSprachStand(QObject* parent)
    : QObject(parent)
{}

void MacSprachStand::laden()
{
    if (m_appleSprachen || m_laeuft)
        return;
    m_laeuft = true;
    QPointer<MacSprachStand> selbst(this);
    QTimer::singleShot(0, this, [selbst] {
        ladenAufgabe(selbst, [selbst](QSet<QString> sprachen) {
            selbst->m_appleSprachen = std::move(sprachen);
            // Cleared before the signal, so a receiver already sees the load as ended.
            selbst->m_laeuft = false;
            Q_EMIT selbst->appleSprachenGeaendert();
        });
    });
}

QStringList MacSprachStand::angebot() const
{
    const QStringList basis = m_appleSprachen ? QStringList(m_appleSprachen->cbegin(), m_appleSprachen->cend())
                                              : QStringList{QStringLiteral("de-DE"), QStringLiteral("de-AT"),
                                                            QStringLiteral("de-CH"), QStringLiteral("en-US")};
    const QString aktuell = Einstellungen::sprachCode();
    // The current language leads even when it is not supported. With "de-AT" current and nothing
    // loaded: de-AT, de-DE, en-US, de-CH.
    QStringList ergebnis{aktuell};
    if (aktuell != QStringLiteral("de-DE"))
        ergebnis.append(QStringLiteral("de-DE"));
    if (!ergebnis.contains(QStringLiteral("en-US")))
        ergebnis.append(QStringLiteral("en-US"));

    QList<std::pair<QString, QString>> rest; // name, tag
    for (const QString& tag : basis)
        if (!ergebnis.contains(tag))
            rest.append({sprachName(tag), tag});
    QCollator vergleich{Anzeigesprache::gebiet()};
    vergleich.setNumericMode(true);
    vergleich.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(rest.begin(), rest.end(), [&vergleich](const auto& a, const auto& b) {
        const int v = vergleich.compare(a.first, b.first);
        // Equal names fall back to the tag, since a set's order varies.
        return v != 0 ? v < 0 : a.second < b.second;
    });
    for (const auto& [name, tag] : rest)
        ergebnis.append(tag);
    return ergebnis;
}

QString MacSprachStand::sprachName(const QString& tag)
{
    QString name = Anzeigesprache::sprachName(tag);
    if (!name.isEmpty())
        return name;
    name = Anzeigesprache::sprachName(Sprachprofil(tag).sprachCode);
    return name.isEmpty() ? tag : name;
}

#include "moc_MacSprachStand.cpp"
