#pragma once

#include "diktat/Ablage.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

#include <atomic>

// A clipboard in memory. Other programs' writes are `fremdSchreiben`; this process's writes are kept
// in `geschrieben` (an empty one leaves the clipboard empty), the primary selection's in
// `auswahl`. Reads may run on worker threads; a "hanging" owner blocks every read until the read is
// given up. Records which targets' bytes were read. Windows stand for their programs: a fetch counts
// when it comes from the window `abholungErwarten` named. The server's clock is a counter that
// moves on with each question. A debt (`schuldVermerken`) is kept for the awaited target's window
// and process until it is forgiven or the test settles it (`schuldBegleichen`).
class TestAblage final : public Ablage {
    Q_OBJECT
public:
    using Ablage::schreiben;
    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt, Ausgabe ausgabe) override;
    void auswahlSchreiben(const AblageElement& inhalt) override { m_auswahl = inhalt; }
    void abholungErwarten(quint64 zaehler, Abholer abholer) override;
    Abholung abholung(quint64 zaehler) override;
    void abholungBeenden(quint64 zaehler) override;
    void schuldVermerken(quint64 zaehler) override;
    void schuldErlassen(quint64 zaehler) override;
    bool schuldet(const Abholer& ziel) override;
    Herkunft besitzHerkunft(const Abholer& ziel) override;
    std::optional<quint32> serverzeit() override { return ++m_zeit; }
    std::optional<quint32> besitzZeit() override { return m_besitzZeit; }
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;

    // Another program (the one of `fenster`, when given) becomes the owner with this content, with
    // the time it gives (none: the server's time now).
    void fremdSchreiben(const AblageElement& inhalt, std::optional<quint32> fenster = std::nullopt,
                        std::optional<quint32> zeit = std::nullopt);
    // The same, by an owner that gives no time of its own (CurrentTime).
    void fremdSchreibenOhneZeit(const AblageElement& inhalt, std::optional<quint32> fenster = std::nullopt);
    // The owed answers come: every debt ends.
    void schuldBegleichen();
    // The debts open now, by the change count of their write.
    QList<quint64> schulden() const { return m_schulden.keys(); }
    // Who each of this process's writes was for, in order.
    QList<Ausgabe> ausgaben() const { return m_ausgaben; }
    // Whether the last content written by this process has been fetched by the awaited program.
    bool abgeholt() const { return m_stand == Abholung::abgeholt; }
    // The target's window is destroyed, or its process ends.
    void zielBeenden();
    // The server's clock now, without moving it.
    quint32 zeit() const { return m_zeit; }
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
    // The next `anzahl` writes of this process take nothing, as when the toolkit asks for the
    // clipboard with a time before another program's copy it has not yet read.
    void schreibenIgnorieren(int anzahl) { m_ignorieren = anzahl; }
    // Forgets what was written and read so far.
    void protokollLeeren();
    // Reads started and not yet finished.
    int laufendeLesungen() const { return m_laufend; }

private:
    friend class TestAblageLesung;
    void enden(Abholung stand);
    mutable QMutex m_sperre;
    AblageElement m_inhalt;
    quint64 m_zaehler = 0;
    QList<AblageElement> m_geschrieben;
    QStringList m_gelesen;
    std::atomic<bool> m_haengt{false};
    std::atomic<int> m_laufend{0};
    bool m_sofortAbgeholt = true;
    int m_ignorieren = 0;
    // The awaited write, its target and how its fetch stands.
    std::optional<quint64> m_erwartet;
    std::optional<quint32> m_erwartetesFenster;
    Abholer m_erwarteterAbholer;
    QMap<quint64, Abholer> m_schulden;
    QList<Ausgabe> m_ausgaben;
    bool m_eigenerBesitz = false;
    Abholung m_stand = Abholung::offen;
    // The owner's window: none for this process or a program without one.
    std::optional<quint32> m_besitzer;
    quint32 m_zeit = 1000;
    std::optional<quint32> m_besitzZeit;
    AblageElement m_auswahl;
};
