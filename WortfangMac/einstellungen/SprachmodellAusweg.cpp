/*
 * Offers two ways to a working speech model and keeps their progress in `m_laeuft`, `m_meldung`
 * and `m_fehler`, with `geaendert` sent after they change. The instance methods only run the
 * injected services of `Dienste` and word their outcome; `systemUebernehmen` and `systemPruefen`
 * do the work on the application's shared objects. The awaits may outlast the object, so a waiting
 * coroutine holds its own reference to `m_lebt` and reads it before it touches a member again.
 */
#include "einstellungen/SprachmodellAusweg.h"

#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "audio/linux/WhisperSprachpaket.h"
#include "einstellungen/Dialoge.h"
#include "einstellungen/Statuszeile.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/Warten.h"
#include "politur/MacMotor.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<SprachmodellAusweg::Ergebnis> SprachmodellAusweg::systemUebernehmen(QString pfad)
{
    WhisperMac& whisper = WhisperMac::shared();
    const WhisperSprachpaket::Umgebung paket = WhisperSprachpaket::Umgebung::system();
    // The order matters: the result below is an index into this list. The speech model is entry 0,
    // the Whisper cards follow in the order of `karten`.
    QList<ModellUebernahme::Ziel> ziele{{paket.modellDatei(), paket.sha1, paket.ungefaehreBytes}};
    const QList<WhisperModellKarte> karten = whisper.karten();
    // The size is widened before it is multiplied: 3000 MB make 3,000,000,000 bytes, more than a
    // 32-bit int holds.
    for (const WhisperModellKarte& k : karten)
        ziele.append({whisper.modellDatei(k.variante), k.sha1, qint64(k.groesseMB) * 1000 * 1000});
    auto arbeit = ModellUebernahme::uebernehmenImHintergrund(pfad, ziele);
    const tl::expected<int, ModellUebernahme::Fehler> r = co_await arbeit;
    if (!r) {
        DiagnoseLog::schreiben(QStringLiteral("Modelldatei nicht übernommen — ") + r.error().text);
        co_return tl::unexpected(r.error());
    }
    if (*r == 0) {
        DiagnoseLog::schreiben(QStringLiteral("Modelldatei übernommen: Sprachmodell"));
        AppleModellStatus::shared().pruefen();
        co_return SprachmodellAusweg::Uebernahme{true, {}};
    }
    // Shifted by one because entry 0 is the speech model: result 2 means `karten.at(1)`. `karten`
    // is the local list the targets were built from, so the index still fits after the await.
    const WhisperModellKarte& karte = karten.at(*r - 1);
    DiagnoseLog::schreiben(QStringLiteral("Modelldatei übernommen: Whisper ") + karte.variante);
    // The model loads at once; the engine switch then finds its load running.
    whisper.waehleVariante(karte.variante);
    MacMotor::setzen(MacMotor::whisperLokal);
    co_return SprachmodellAusweg::Uebernahme{false, karte.titel};
}

QCoro::Task<std::optional<QString>> SprachmodellAusweg::systemPruefen(AppleModellStatus* status)
{
    using Art = AppleModellStatus::Zustand::Art;
    // Becomes null when the status is destroyed during a wait, so it is tested again after the
    // loop.
    QPointer<AppleModellStatus> s(status);
    if (!s)
        co_return tr("Der Stand des Sprachmodells ist nicht bekannt.");
    s->pruefen();
    // A check that waits for the first language, or one that starts another after it, stays loading.
    // The status may change twice in one turn (a progress text, then the end). A status that goes
    // ends the wait and clears `s`.
    while (s && s->zustand().art == Art::laedt)
        co_await naechstesSignal(s.data(), &AppleModellStatus::zustandGeaendert);
    if (!s)
        co_return tr("Der Stand des Sprachmodells ist nicht bekannt.");
    const AppleModellStatus::Zustand z = s->zustand();
    if (z.art == Art::bereit)
        co_return std::nullopt;
    // Reached by a failed check and by a state still unknown; an empty text gets a general
    // sentence, so the caller never shows a blank reason.
    co_return z.text.isEmpty() ? tr("Der Stand des Sprachmodells ist nicht bekannt.") : z.text;
}

SprachmodellAusweg::SprachmodellAusweg(Dienste dienste, QObject* parent)
    : QObject(parent)
    , m_dienste(std::move(dienste))
{}

// Waiting coroutines see the flag turn false and return without using the destroyed object.
SprachmodellAusweg::~SprachmodellAusweg()
{
    *m_lebt = false;
}

void SprachmodellAusweg::erneutVersuchen()
{
    if (m_laeuft || !m_dienste.erneutVersuchen)
        return;
    // The lambda captures nothing: object and flag are parameters, which are copied into the
    // coroutine's frame. Captures would be gone with the temporary lambda at the first suspension.
    [](SprachmodellAusweg* a, std::shared_ptr<bool> lebt) -> QCoro::Task<> {
        a->m_laeuft = true;
        a->m_meldung = tr("Das Sprachmodell wird erneut geholt …");
        a->m_fehler = false;
        Q_EMIT a->geaendert();
        QCoro::Task<std::optional<QString>> pruefung = a->m_dienste.erneutVersuchen();
        const std::optional<QString> fehler = co_await pruefung;
        // `lebt` is read before `a`, which may dangle by now.
        if (!*lebt)
            co_return;
        a->m_laeuft = false;
        const Uhr& uhr = a->m_dienste.uhr ? *a->m_dienste.uhr : Uhr::system();
        const QString um = uhr.jetzt().toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        a->m_meldung = fehler ? formatiert(tr("Erneut versucht um %1$@ Uhr — wieder ohne Erfolg: %2$@"), {um, *fehler})
                              : tr("Sprachmodell geladen — die Geräte-Erkennung ist bereit.");
        a->m_fehler = fehler.has_value();
        Q_EMIT a->geaendert();
    }(this, m_lebt);
}

QCoro::Task<> SprachmodellAusweg::dateiWaehlen()
{
    if (m_laeuft || !m_dienste.dialoge || !m_dienste.uebernehmen)
        co_return;
    const std::shared_ptr<bool> lebt = m_lebt;
    QString start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (start.isEmpty() || !QDir(start).exists())
        start = QDir::homePath();
    QCoro::Task<std::optional<QString>> frage =
        m_dienste.dialoge->dateiWaehlen(start, tr("Modelldatei wählen"), tr("Modelldateien (*.bin);;Alle Dateien (*)"));
    // Nothing has been changed up to here, so a cancelled dialog leaves the previous message
    // standing.
    const std::optional<QString> pfad = co_await frage;
    if (!*lebt || !pfad)
        co_return;
    m_laeuft = true;
    m_meldung = tr("Die Datei wird geprüft …");
    m_fehler = false;
    Q_EMIT geaendert();
    QCoro::Task<Ergebnis> uebernahme = m_dienste.uebernehmen(*pfad);
    const Ergebnis ergebnis = co_await uebernahme;
    if (!*lebt)
        co_return;
    m_laeuft = false;
    m_meldung = meldungFuer(ergebnis);
    m_fehler = !ergebnis.has_value();
    Q_EMIT geaendert();
}

QString SprachmodellAusweg::dateiHinweis()
{
    return tr("Liegt das Modell schon vor (von einem anderen Rechner oder einem USB-Stick): ggml-base.bin ist das "
              "Sprachmodell der Geräte-Erkennung, ggml-small.bin oder ggml-large-v3-turbo-q5_0.bin gehen für "
              "„Whisper lokal“.");
}

QString SprachmodellAusweg::meldungFuer(const Ergebnis& ergebnis)
{
    if (ergebnis && ergebnis->sprachmodell)
        return tr("Sprachmodell übernommen — die Geräte-Erkennung ist gleich bereit.");
    if (ergebnis)
        return formatiert(tr("%1$@ übernommen — Wortfang erkennt jetzt mit „Whisper lokal“."),
                          {Statuszeile::angefuehrt(ergebnis->titel)});
    // An error is certain here, since both returns above took the results that hold a value;
    // `error()` may be read only then.
    switch (ergebnis.error().art) {
    case ModellUebernahme::Fehler::Art::nichtLesbar:
        return tr("Die Datei ließ sich nicht lesen — nichts übernommen.");
    case ModellUebernahme::Fehler::Art::unbekannt:
        return tr("Diese Datei ist keines der Modelle, die Wortfang kennt — nichts übernommen.");
    case ModellUebernahme::Fehler::Art::schreiben:
        return tr("Die Datei ließ sich nicht ablegen — freien Platz prüfen; nichts übernommen.");
    }
    // Only for a value outside the enum; the three cases return by themselves.
    return QString();
}

#include "moc_SprachmodellAusweg.cpp"
