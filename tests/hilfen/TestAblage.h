#pragma once

#include "diktat/Ablage.h"

#include <QMutex>
#include <QStringList>

#include <atomic>

// A clipboard in memory. Other programs' writes are `fremdSchreiben`; this process's writes are kept
// in `geschrieben`. Reads may run on worker threads; a "hanging" owner blocks every read until the
// read is given up. Records which targets' bytes were read.
class TestAblage final : public Ablage {
    Q_OBJECT
public:
    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt) override;
    bool eigenerInhaltAbgeholt() const override { return m_abgeholt; }
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;

    // Another program becomes the owner with this content.
    void fremdSchreiben(const AblageElement& inhalt);
    AblageElement inhalt() const;
    QList<AblageElement> geschrieben() const;
    // Targets whose bytes were read, in order.
    QStringList gelesen() const;
    void setHaengt(bool haengt) { m_haengt = haengt; }
    // Whether the text written by this process counts as fetched at once (default) or only on
    // `abholen`.
    void setSofortAbgeholt(bool sofort) { m_sofortAbgeholt = sofort; }
    void abholen();
    // Forgets what was written and read so far.
    void protokollLeeren();
    // Reads started and not yet finished.
    int laufendeLesungen() const { return m_laufend; }

private:
    friend class TestAblageLesung;
    mutable QMutex m_sperre;
    AblageElement m_inhalt;
    quint64 m_zaehler = 0;
    QList<AblageElement> m_geschrieben;
    QStringList m_gelesen;
    std::atomic<bool> m_haengt{false};
    std::atomic<int> m_laufend{0};
    bool m_sofortAbgeholt = true;
    bool m_abgeholt = false;
};
