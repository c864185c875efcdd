// The probe run of the test bench: the test sentence polished once per bench mode through the
// dispatch, then once per custom mode through the trial clean-up or the on-device polish; the
// results published together at the end.
#include "modi/ModiMusterplatte.h"

#include "grund/Einstellungen.h"
#include "grund/Uhr.h"
#include "modi/ModiPoliturWege.h"

// What a run works on, fixed when it starts: edits made meanwhile change the bench but not these
// copies. The language code is not among them; the run reads it afresh for each call.
struct ModiMusterplatte::Schnappschuss {
    ModiPoliturWege* wege = nullptr;
    QString satz;
    QHash<QString, QString> saetze;
    QList<EigenerModus> eigene;
    // At most one of the two is true, as they depend on the one chosen route; both are false when
    // that route is not ready.
    bool wolkeBereit = false;
    bool geraetBereit = false;
    quint64 aenderungen = 0;
};

// Gathers a run's results apart from the bench, so that a cancelled run can drop them and the old
// examples stay whole.
struct ModiMusterplatte::Ernte {
    QHash<QString, QString> beispiele;
    QHash<QString, bool> grau;
    QStringList hinweise;

    // Several modes failing for the same reason give one hint.
    void hinweis(const QString& text)
    {
        if (!hinweise.contains(text))
            hinweise.append(text);
    }
};

void ModiMusterplatte::probeStarten()
{
    if (m_laeuft)
        return;
    const std::chrono::nanoseconds jetzt = m_dienste.uhr->monoton();
    // The brake counts from the last publication, not from the last start, and a cancelled run
    // does not set it. Published at 10.0 s, a start at 12.5 s is refused and one at 13.0 s goes
    // ahead.
    if (m_letzteRunde && jetzt - *m_letzteRunde < bremse) {
        m_bremshinweis = bremsText();
        Q_EMIT laufGeaendert();
        return;
    }
    m_bremshinweis.reset();
    // setPruefsatz alone stores nothing, so a sentence set that way is saved here at the latest.
    pruefsatzSpeichern();

    Schnappschuss s;
    s.wege = m_dienste.wege;
    s.satz = wirksamerPruefsatz();
    for (const DictationMode modus : bankModi())
        s.saetze.insert(modus.kennung(), Einstellungen::styleAddon(modus));
    s.eigene = m_eigene;
    const MacPolitur weg = MacPolitur::aktuell();
    s.wolkeBereit = weg != MacPolitur::fmLokal && s.wege->bereit(weg);
    s.geraetBereit = weg == MacPolitur::fmLokal && s.wege->bereit(weg);
    s.aenderungen = m_aenderungen;

    // All state is set before laufen is called: a QCoro task starts running at once, up to its
    // first real wait.
    m_laeuft = true;
    m_fortschritt = 0;
    Q_EMIT laufGeaendert();
    const Abbruch abbruch;
    m_probeLauf = abbruch;
    // Runs on by itself once the task object is dropped.
    QCoro::Task<> lauf = laufen(this, std::move(s), abbruch);
}

// Resets the state itself, because probeAbschluss does nothing for a cancelled run. A new run may
// start while the old one is still waiting for its answer.
void ModiMusterplatte::probeAbbrechen()
{
    if (m_probeLauf)
        m_probeLauf->abbrechen();
    m_probeLauf.reset();
    m_laeuft = false;
    m_fortschritt = 0;
    Q_EMIT laufGeaendert();
}

void ModiMusterplatte::probeAbschluss(const Abbruch& abbruch)
{
    // Each run brings its own token, so an old, cancelled one cannot clear the state of the run
    // that followed it.
    if (abbruch.abgebrochen())
        return;
    m_laeuft = false;
    m_probeLauf.reset();
    Q_EMIT laufGeaendert();
}

void ModiMusterplatte::fortschreiten()
{
    ++m_fortschritt;
    Q_EMIT laufGeaendert();
}

void ModiMusterplatte::veroeffentlichen(Ernte ernte, quint64 aenderungenBeimStart)
{
    m_ergebnisse = std::move(ernte.beispiele);
    m_hinweise = std::move(ernte.hinweise);
    // If the counter stood at 7 at the start and one sentence was edited since, it is 8 now and
    // the examples arrive grey.
    if (m_aenderungen == aenderungenBeimStart) {
        m_grau = std::move(ernte.grau);
        m_veraltet = false;
    } else {
        // The sentences changed while the run worked on the old ones: its examples are outdated
        // the moment they arrive.
        m_grau.clear();
        for (auto it = m_ergebnisse.cbegin(); it != m_ergebnisse.cend(); ++it)
            m_grau.insert(it.key(), true);
        m_veraltet = true;
    }
    m_letzteRunde = m_dienste.uhr->monoton();
    Q_EMIT ergebnisseGeaendert();
}

// A static member with its arguments held in the coroutine's own frame, so it can outlive the
// bench. After each wait `vorbei` must be asked before `platte` is used. The modes are worked
// through one after another.
QCoro::Task<> ModiMusterplatte::laufen(QPointer<ModiMusterplatte> platte, Schnappschuss s, Abbruch abbruch)
{
    ModiPoliturWege& wege = *s.wege;
    const auto vorbei = [&platte, &abbruch] { return !platte || abbruch.abgebrochen(); };
    // Ends the run without publishing; a cancelled run leaves the bench as the cancel left it.
    const auto beenden = [&platte, &abbruch] {
        if (platte)
            platte->probeAbschluss(abbruch);
    };
    const QString keineAntwort = keineAntwortText();
    // A dispatch that says nothing while no route is ready ran the rules only: that is no missing
    // answer, the user has a route to set up.
    const QString stumm = s.wolkeBereit || s.geraetBereit ? keineAntwort : keinWegEingerichtetText();
    Ernte ernte;

    for (const DictationMode modus : bankModi()) {
        const QString id = modus.kennung();
        auto aufgabe = wege.polieren(s.satz, modus, s.saetze.value(id), Einstellungen::sprachCode(), abbruch);
        const MacPolitur::Ergebnis e = co_await aufgabe;
        if (vorbei()) {
            beenden();
            co_return;
        }
        if (e.poliert) {
            ernte.beispiele.insert(id, e.text);
            ernte.grau.insert(id, false);
        } else {
            // Without a polish the earlier example stays, marked grey; only a mode that has none
            // yet shows the text the dispatch returned.
            ernte.beispiele.insert(id, platte->m_ergebnisse.value(id, e.text));
            ernte.grau.insert(id, true);
            ernte.hinweis(e.meldung.value_or(stumm));
        }
        platte->fortschreiten();
    }

    for (const EigenerModus& modus : std::as_const(s.eigene)) {
        // The progress signal of the step before may have led to a cancel, and `platte` is used
        // below before the next wait.
        if (vorbei()) {
            beenden();
            co_return;
        }
        // An unknown base counts as "message".
        const DictationMode grundlage = DictationMode::aus(modus.grundlage).value_or(DictationMode::message);
        const QString basis = grundlage.kennung();
        const QString satz = modus.satz.trimmed();
        const QString bisher = platte->m_ergebnisse.value(modus.id, keineAntwort);
        // Without a sentence of its own the mode would polish like its base, so it takes over the
        // base's example and grey mark from this run and makes no call. If the base was not in the
        // loop above, the earlier example stays, grey.
        if (satz.isEmpty()) {
            ernte.beispiele.insert(modus.id, ernte.beispiele.value(basis, bisher));
            ernte.grau.insert(modus.id, ernte.grau.value(basis, true));
        } else if (s.wolkeBereit) {
            auto aufgabe = wege.probeschnitt(s.satz, satz, grundlage, abbruch);
            const ModiPoliturWege::Probeschnitt r = co_await aufgabe;
            // `nichts` ends the whole run like a cancel: the examples gathered so far are not
            // published.
            if (vorbei() || r.art == ModiPoliturWege::Probeschnitt::Art::nichts) {
                beenden();
                co_return;
            }
            switch (r.art) {
            case ModiPoliturWege::Probeschnitt::Art::ergebnis:
                ernte.beispiele.insert(modus.id, r.text);
                ernte.grau.insert(modus.id, false);
                break;
            case ModiPoliturWege::Probeschnitt::Art::fehler:
                ernte.beispiele.insert(modus.id, bisher);
                ernte.grau.insert(modus.id, true);
                ernte.hinweis(r.meldung.value_or(keineAntwort));
                break;
            case ModiPoliturWege::Probeschnitt::Art::zeitAbgelaufen:
                // The modes before it keep their new examples; the run goes on with the next.
                ernte.beispiele.insert(modus.id, bisher);
                ernte.grau.insert(modus.id, true);
                ernte.hinweis(zeitAbgelaufenText(modus.name));
                break;
            case ModiPoliturWege::Probeschnitt::Art::keinWeg:
            case ModiPoliturWege::Probeschnitt::Art::nichts:
                ernte.beispiele.insert(modus.id, keinWegText());
                ernte.grau.insert(modus.id, true);
                break;
            }
        } else if (s.geraetBereit) {
            auto aufgabe =
                wege.lokalPolieren(s.satz, grundlage, Einstellungen::sprachCode(), satz, lokalFrist, abbruch);
            const ModiPoliturWege::Lokal r = co_await aufgabe;
            if (vorbei()) {
                beenden();
                co_return;
            }
            if (r.poliert) {
                ernte.beispiele.insert(modus.id, r.text);
                ernte.grau.insert(modus.id, false);
            } else {
                ernte.beispiele.insert(modus.id, bisher);
                ernte.grau.insert(modus.id, true);
                ernte.hinweis(keineAntwort);
            }
        } else {
            // Unlike a failed call, a missing route replaces the earlier example with the text
            // that says so, and adds no hint.
            ernte.beispiele.insert(modus.id, keinWegText());
            ernte.grau.insert(modus.id, true);
        }
        // One step for each mode, whether or not it needed a call: four bench modes and two custom
        // ones end at 6.
        platte->fortschreiten();
    }

    if (vorbei()) {
        beenden();
        co_return;
    }
    // Published before beenden, so `laeuft` is still true when the new examples are signalled.
    platte->veroeffentlichen(std::move(ernte), s.aenderungen);
    beenden();
}
