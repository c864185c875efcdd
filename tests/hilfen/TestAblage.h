#pragma once

#include "diktat/Ablage.h"

#include <QMutex>
#include <QStringList>

#include <atomic>

// A clipboard in memory. Other programs' writes are `fremdSchreiben`; this process's writes are kept
// in `geschrieben` (an empty one leaves the clipboard empty), the primary selection's in
// `auswahl`. Reads may run on worker threads; a "hanging" owner blocks every read until the read is
// given up. Records which targets' bytes were read. Windows stand for their programs: a fetch counts
// when it comes from the window `abholungErwarten` named.
class TestAblage final : public Ablage {
    Q_OBJECT
public:
    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt) override;
    void auswahlSchreiben(const AblageElement& inhalt) override { m_auswahl = inhalt; }
    bool eigenerInhaltAbgeholt() const override { return m_abgeholt; }
    void abholungErwarten(std::optional<quint32> zielFenster) override;
    bool besitzerVon(quint32 fenster) override;
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;

    // Another program (the one of `fenster`, when given) becomes the owner with this content.
    void fremdSchreiben(const AblageElement& inhalt, std::optional<quint32> fenster = std::nullopt);
    AblageElement inhalt() const;
    QList<AblageElement> geschrieben() const;
    // Targets whose bytes were read, in order.
    QStringList gelesen() const;
    void setHaengt(bool haengt) { m_haengt = haengt; }
    // Whether the target fetches the text written by this process as soon as it is expected
    // (default) or only on `abholen`.
    void setSofortAbgeholt(bool sofort) { m_sofortAbgeholt = sofort; }
    // The program of `fenster` fetches the text (none: the one expected).
    void abholen(std::optional<quint32> fenster = std::nullopt);
    // What the primary selection holds.
    AblageElement auswahl() const { return m_auswahl; }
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
    std::optional<quint32> m_erwartet;
    // The owner's window: none for this process or a program without one.
    std::optional<quint32> m_besitzer;
    AblageElement m_auswahl;
};
