/*
 * Keeps a clipboard in memory, where each write that takes effect, own or foreign, raises a change
 * count that names this write in later calls. One write at a time is awaited: it starts open and
 * ends as fetched, displaced or with its target gone. Debts are kept apart from it by count and
 * can outlast the wait. Reads are objects of their own that may live on worker threads, so the
 * mutex guards the content, the count and the two logs they share with the test.
 */
#include "TestAblage.h"

#include <QThread>

// A read asks the owner at the moment of the request, as an X11 conversion does: what it delivers
// later, also after another program took the clipboard meanwhile, is that owner's content.
class TestAblageLesung final : public AblageLesung {
public:
    TestAblageLesung(TestAblage& ablage, Abbruch aufgeben)
        : m_ablage(ablage)
        , m_aufgeben(std::move(aufgeben))
        , m_inhalt(ablage.inhalt())
    {
        // Counts living read objects, not running calls: a finished read still counts until it is
        // destroyed. The ablage must outlive it.
        ++m_ablage.m_laufend;
    }
    ~TestAblageLesung() override { --m_ablage.m_laufend; }

    std::optional<QStringList> typen() override
    {
        if (!warten())
            return std::nullopt;
        QStringList liste;
        for (const auto& [typ, _] : m_inhalt.typen)
            liste.append(typ);
        return liste;
    }

    std::optional<QByteArray> daten(const QString& typ) override
    {
        if (!warten())
            return std::nullopt;
        {
            // Logged before the search, so a type the content lacks is recorded too. The search
            // needs no lock, since m_inhalt is this read's own constant copy.
            QMutexLocker halter(&m_ablage.m_sperre);
            m_ablage.m_gelesen.append(typ);
        }
        for (const auto& [t, d] : m_inhalt.typen) {
            if (t == typ)
                return d;
        }
        return std::nullopt;
    }

private:
    // A hanging owner answers never; the read ends when it is given up.
    bool warten()
    {
        // Giving up matters only while the owner hangs; otherwise the read delivers even when
        // aborted.
        while (m_ablage.m_haengt) {
            if (m_aufgeben.abgebrochen())
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    TestAblage& m_ablage;
    Abbruch m_aufgeben;
    const AblageElement m_inhalt;
};

quint64 TestAblage::aenderungen()
{
    QMutexLocker halter(&m_sperre);
    return m_zaehler;
}

void TestAblage::schreiben(const AblageElement& inhalt, Ausgabe ausgabe)
{
    // An ignored write leaves the count, the logs and an open wait as they were.
    if (m_ignorieren > 0) {
        --m_ignorieren;
        return;
    }
    {
        QMutexLocker halter(&m_sperre);
        m_inhalt = inhalt;
        ++m_zaehler;
        m_geschrieben.append(inhalt);
        m_besitzer.reset();
    }
    m_ausgaben.append(ausgabe);
    m_eigenerBesitz = true;
    m_besitzZeit = ++m_zeit;
    // Runs after the lock is released: enden emits, and a directly connected slot that asks
    // aenderungen() would block on the non-recursive mutex.
    if (m_erwartet && m_stand == Abholung::offen)
        enden(Abholung::verdraengt);
}

void TestAblage::enden(Abholung stand)
{
    m_stand = stand;
    if (m_erwartet)
        Q_EMIT abholungGeaendert(*m_erwartet);
}

void TestAblage::abholungErwarten(quint64 zaehler, Abholer abholer)
{
    m_erwartet = zaehler;
    m_erwartetesFenster = abholer.fenster;
    m_erwarteterAbholer = abholer;
    m_stand = Abholung::offen;
    // Settled without a signal, so the caller has to ask abholung(). If the write was number 5 and
    // a foreign one made it 6, waiting for 5 is displaced at once.
    if (aenderungen() != zaehler)
        m_stand = Abholung::verdraengt;
    else if (m_sofortAbgeholt)
        m_stand = Abholung::abgeholt;
}

Abholung TestAblage::abholung(quint64 zaehler)
{
    return m_erwartet == zaehler ? m_stand : Abholung::offen;
}

void TestAblage::abholungBeenden(quint64 zaehler)
{
    // m_stand stays, so abgeholt() still tells the outcome, while abholung() for this count falls
    // back to open.
    if (m_erwartet == zaehler)
        m_erwartet.reset();
}

void TestAblage::schuldVermerken(quint64 zaehler)
{
    // Needs the wait still in place, so it has to come before abholungBeenden.
    if (m_erwartet == zaehler && (m_erwarteterAbholer.fenster || m_erwarteterAbholer.pid))
        m_schulden.insert(zaehler, m_erwarteterAbholer);
}

void TestAblage::schuldErlassen(quint64 zaehler)
{
    m_schulden.remove(zaehler);
}

bool TestAblage::schuldet(const Abholer& ziel)
{
    for (const Abholer& schuldner : std::as_const(m_schulden)) {
        // Window or process alone suffices. Without the leading tests, two programs that both lack
        // a window would match.
        if ((ziel.fenster && schuldner.fenster == ziel.fenster) || (ziel.pid && schuldner.pid == ziel.pid))
            return true;
    }
    return false;
}

void TestAblage::schuldBegleichen()
{
    const QList<quint64> offen = m_schulden.keys();
    for (const quint64 zaehler : offen)
        schuldErlassen(zaehler);
}

Herkunft TestAblage::besitzHerkunft(const Abholer& ziel)
{
    // Asked first because an own write clears m_besitzer and would otherwise pass as unknown.
    if (m_eigenerBesitz)
        return Herkunft::anderes;
    if (!m_besitzer)
        return Herkunft::unbekannt;
    return ziel.fenster == m_besitzer ? Herkunft::ziel : Herkunft::anderes;
}

std::unique_ptr<AblageLesung> TestAblage::lesen(Abbruch aufgeben)
{
    return std::make_unique<TestAblageLesung>(*this, std::move(aufgeben));
}

void TestAblage::fremdSchreiben(const AblageElement& inhalt, std::optional<quint32> fenster,
                                std::optional<quint32> zeit)
{
    {
        QMutexLocker halter(&m_sperre);
        m_inhalt = inhalt;
        ++m_zaehler;
        m_besitzer = fenster;
    }
    // A given time does not move the clock: at 1000, a write with 900 stores 900, one without
    // stores 1001.
    m_besitzZeit = zeit ? *zeit : ++m_zeit;
    m_eigenerBesitz = false;
    if (m_erwartet && m_stand == Abholung::offen)
        enden(Abholung::verdraengt);
}

void TestAblage::fremdSchreibenOhneZeit(const AblageElement& inhalt, std::optional<quint32> fenster)
{
    fremdSchreiben(inhalt, fenster);
    m_besitzZeit.reset();
}

AblageElement TestAblage::inhalt() const
{
    QMutexLocker halter(&m_sperre);
    return m_inhalt;
}

QList<AblageElement> TestAblage::geschrieben() const
{
    QMutexLocker halter(&m_sperre);
    return m_geschrieben;
}

QStringList TestAblage::gelesen() const
{
    QMutexLocker halter(&m_sperre);
    return m_gelesen;
}

void TestAblage::abholen(std::optional<quint32> fenster)
{
    if (!m_erwartet || m_stand != Abholung::offen)
        return;
    // Only two known, different windows fail to match: awaiting 7, abholen(8) does nothing,
    // abholen() fetches.
    if (fenster && m_erwartetesFenster && fenster != m_erwartetesFenster)
        return;
    enden(Abholung::abgeholt);
}

void TestAblage::zielBeenden()
{
    if (m_erwartet && m_stand == Abholung::offen)
        enden(Abholung::zielWeg);
}

void TestAblage::protokollLeeren()
{
    QMutexLocker halter(&m_sperre);
    m_geschrieben.clear();
    m_gelesen.clear();
}
