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

void TestAblage::schreiben(const AblageElement& inhalt)
{
    {
        QMutexLocker halter(&m_sperre);
        m_inhalt = inhalt;
        ++m_zaehler;
        m_geschrieben.append(inhalt);
        m_besitzer.reset();
    }
    m_erwartet.reset();
    m_abgeholt = m_sofortAbgeholt;
}

void TestAblage::abholungErwarten(std::optional<quint32> zielFenster)
{
    m_erwartet = zielFenster;
    m_abgeholt = m_sofortAbgeholt;
}

bool TestAblage::besitzerVon(quint32 fenster)
{
    QMutexLocker halter(&m_sperre);
    return m_besitzer == fenster;
}

std::unique_ptr<AblageLesung> TestAblage::lesen(Abbruch aufgeben)
{
    return std::make_unique<TestAblageLesung>(*this, std::move(aufgeben));
}

void TestAblage::fremdSchreiben(const AblageElement& inhalt, std::optional<quint32> fenster)
{
    QMutexLocker halter(&m_sperre);
    m_inhalt = inhalt;
    ++m_zaehler;
    m_besitzer = fenster;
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
    if (fenster && m_erwartet && fenster != m_erwartet)
        return;
    const bool erstmals = !m_abgeholt;
    m_abgeholt = true;
    if (erstmals)
        Q_EMIT abgeholt();
}

void TestAblage::protokollLeeren()
{
    QMutexLocker halter(&m_sperre);
    m_geschrieben.clear();
    m_gelesen.clear();
}
