#pragma once

#include "../audio/AudioTestHilfen.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestDiktatMotoren.h"
#include "TestMikrofonzugang.h"
#include "TestTastatur.h"
#include "TestTresor.h"
#include "TestUhr.h"
#include "TestVordergrund.h"

#include "audio/ActiveFileBox.h"
#include "audio/SkriptErkenner.h"
#include "diktat/MacDiktatController.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zustellweg.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

// The dictation controller on doubles: scripted microphones (each source a scripted engine the
// test feeds), scripted Whisper and cloud, the scripted on-device recogniser, the delivery's
// platform doubles and a clock that moves only when told. One per test object; `neu` before each
// case gives a fresh controller and fresh doubles.
class DiktatPruefstand {
public:
    using Phase = MacDiktatController::Phase;
    using Fall = MacDiktatPhase::Fall;

    TestUhr uhr;
    TestAblage ablage;
    TestTastatur tastatur;
    TestVordergrund vorne;
    TestBedienungshilfen hilfen;
    TestMikrofonzugang mikrofone;
    TestDiktatMotoren motoren;
    // Engines of the test's own in the scripted ones' place, for the controllers `neu` makes.
    DiktatMotoren* motorenErsatz = nullptr;
    TestTresor tresor;
    std::shared_ptr<SkriptErkenner> erkenner;
    std::unique_ptr<MacDiktatController> c;

    // What the catcher in the delivery's place received, and what it answers (`zustellwegSetzen`
    // with none puts the real delivery back).
    QList<MacDiktatController::Zustellpaket> zustellungen;
    QList<MacDiktatController::Bearbeitungspaket> bearbeitungen;
    bool zustellErgebnis = true;
    // The onboarding window is the key window (the delivery then pastes nothing).
    bool onboardingVorn = false;
    // How often the dictation opened the microphone's system settings.
    int mikrofonEinstellungen = 0;

    // Once per test process, before anything asks for the platform.
    void plattformSetzen() { Zustellplattform::setzen({&ablage, &tastatur, &vorne, &hilfen, &uhr}); }

    void neu() { neu(standardSkript()); }
    void neu(SkriptErkenner::Skript skript)
    {
        c.reset();
        abarbeiten();
        m_ersatz.reset();
        m_tresorErsatz.reset();
        standardLeeren();
        LogLeser::leeren();
        QDir(MacDiktatController::verworfenOrdner()).removeRecursively();
        QFile::remove(MacDiktatController::verworfenOrdner());
        QDir(MacDiktatController::rettungsOrdner()).removeRecursively();
        QFile::remove(MacDiktatController::rettungsOrdner());
        OverlayFenster::shared().verlaufLeeren();
        OverlayFenster::shared().naechsterFehlerKnopf.reset();
        OverlayFenster::shared().zustand.setPegel(0);
        mikrofone = TestMikrofonzugang();
        mikrofone.geraete = {TestMikrofonzugang::mikrofon(7, QStringLiteral("eingebaut"), Transport::eingebaut)};
        mikrofone.standardUID = QStringLiteral("eingebaut");
        motoren = TestDiktatMotoren();
        motoren.uhr = &uhr;
        tresor = TestTresor();
        m_tresorErsatz.emplace(tresor);
        erkenner = std::make_shared<SkriptErkenner>(std::move(skript), &uhr);
        m_ersatz.emplace(erkenner);
        hilfen = TestBedienungshilfen();
        vorne.programm = Vordergrund::Programm{100, QStringLiteral("org.gnome.TextEditor"),
                                               QStringLiteral("Texteditor"), std::nullopt};
        ablage.protokollLeeren();
        // A target of a case before owes nothing any more.
        ablage.schuldBegleichen();
        tastatur.drucke.clear();
        tastatur.vorhanden = true;
        zustellungen.clear();
        bearbeitungen.clear();
        zustellErgebnis = true;
        onboardingVorn = false;
        // The dictation's hints, level and delivery place land on the shared overlay, as in the
        // program; the settings it would open are counted.
        mikrofonEinstellungen = 0;
        Rueckmeldung rueckmeldung = overlayRueckmeldung(OverlayFenster::shared());
        rueckmeldung.mikrofonEinstellungenOeffnen = [this] { ++mikrofonEinstellungen; };
        Rueckmeldung::installieren(std::move(rueckmeldung));
        DiktatMotoren* motor = motorenErsatz ? motorenErsatz : &motoren;
        c = std::make_unique<MacDiktatController>(
            MacDiktatController::Umgebung{&uhr, &mikrofone, motor, [this] { return onboardingVorn; }});
        c->zustellwegSetzen(&m_fang);
    }

    // The controller on the real clock and the process's own microphones, on whatever sound server
    // PULSE_SERVER names; the engines and the delivery stay doubles.
    void aufEchtemTon()
    {
        c.reset();
        c = std::make_unique<MacDiktatController>(MacDiktatController::Umgebung{
            &Uhr::system(), &Mikrofonzugang::system(), &motoren, [this] { return onboardingVorn; }});
        c->zustellwegSetzen(&m_fang);
    }

    // A recogniser that hears "Hallo Welt" with the first buffer and finishes it with a full stop.
    static SkriptErkenner::Skript standardSkript(const QString& live = QStringLiteral(" hallo welt"),
                                                 const QString& ende = QStringLiteral(" hallo welt"))
    {
        SkriptErkenner::Skript s;
        s.ergebnisse = {SkriptErkenner::Zeile{0ms, live, false}};
        s.abschluss = {SkriptErkenner::Zeile{0ms, ende, true}};
        return s;
    }

    static QCoro::Task<bool> antwort(bool ergebnis) { co_return ergebnis; }

    static void abarbeiten()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    Phase phase() const { return c->phase(); }
    bool ist(Fall fall) const { return c->phase().fall == fall; }
    QString meldung() const { return c->phase().meldung; }

    // Starts a dictation and waits until it records (or failed).
    bool starten()
    {
        c->diktatStarten();
        return warten([this] { return !ist(Fall::laedt); }) && ist(Fall::nimmtAuf);
    }
    template <typename Bedingung>
    static bool warten(Bedingung bedingung)
    {
        return QTest::qWaitFor(bedingung, 3000);
    }

    // Buffers of 4096 frames from the running source, a sine of `pegel` RMS/√2 amplitude.
    void liefern(int anzahl = 1, float amplitude = 0.4f)
    {
        const auto quelle = mikrofone.letzte();
        for (int i = 0; i < anzahl && quelle && quelle->block; ++i)
            quelle->block(AudioTestHilfen::geteilt(AudioTestHilfen::sinus(mikrofone.format, 4096, 440, amplitude)));
        abarbeiten();
    }

    // `sekunden` of speech as a microphone delivers it: buffers of 4096 frames from the running
    // source, the clock moving on with each, so the recording file holds as much as the recording
    // lasts. Once the source is gone (stopped, rebuilt without a new one) only the clock moves.
    void sprechen(double sekunden, float amplitude = 0.4f)
    {
        constexpr quint32 frames = 4096;
        const qint64 gesamt = qRound64(sekunden * 1000);
        qint64 vergangen = 0;
        double gesprochen = 0;
        PufferRef puffer;
        while (vergangen < gesamt) {
            const auto quelle = mikrofone.letzte();
            const AudioFormat format = quelle ? quelle->format : mikrofone.format;
            if (!puffer || puffer->format() != format)
                puffer = AudioTestHilfen::geteilt(AudioTestHilfen::sinus(format, frames, 440, amplitude));
            if (quelle && quelle->block)
                quelle->block(puffer);
            gesprochen += frames / format.abtastrate;
            const qint64 ziel = std::min(gesamt, qRound64(gesprochen * 1000));
            uhr.vorspulen(std::chrono::milliseconds(ziel - vergangen));
            vergangen = ziel;
        }
        abarbeiten();
    }

    // The clock moves on by `dauer` while the running source keeps delivering, as a live microphone
    // does, a short silent block every half second: the chain sees it alive (it rebuilds one that
    // falls silent), and no seconds of audio have to be encoded or recognised.
    void laufen(std::chrono::milliseconds dauer)
    {
        while (dauer > 0ms) {
            const auto schritt = std::min<std::chrono::milliseconds>(dauer, 500ms);
            uhr.vorspulen(schritt);
            dauer -= schritt;
            const auto quelle = mikrofone.letzte();
            if (quelle && quelle->block)
                quelle->block(AudioTestHilfen::geteilt(AudioTestHilfen::sinus(quelle->format, 16, 440, 0.0f)));
        }
        abarbeiten();
    }

    // Stops and lets the finish run until it ended the run.
    bool stoppen()
    {
        c->stoppen();
        return warten([this] { return !ist(Fall::verarbeitet); });
    }

    // A whole dictation: start, `sekunden` of speech, stop.
    bool diktieren(double sekunden = 2.0, float amplitude = 0.4f)
    {
        if (!starten())
            return false;
        liefern(1, amplitude);
        uhr.vorspulen(std::chrono::milliseconds(qint64(sekunden * 1000)));
        return stoppen();
    }

    QStringList hinweise() const
    {
        QStringList texte;
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf())
            texte.append(h.text);
        return texte;
    }
    QString letzterHinweis() const
    {
        const auto& v = OverlayFenster::shared().verlauf();
        return v.isEmpty() ? QString() : v.last().text;
    }
    static bool imProtokoll(const QString& anfang)
    {
        for (const QString& m : LogLeser::meldungen()) {
            if (m.startsWith(anfang))
                return true;
        }
        return false;
    }
    // The rescued recordings, oldest name first.
    static QStringList gerettete()
    {
        return QDir(MacDiktatController::rettungsOrdner())
            .entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Name);
    }
    static QString protokollZeile(const QString& anfang)
    {
        for (const QString& m : LogLeser::meldungen()) {
            if (m.startsWith(anfang))
                return m;
        }
        return QString();
    }

private:
    std::optional<SprachErkenner::Ersatz> m_ersatz;
    std::optional<Keychain::TresorErsatz> m_tresorErsatz;

    // Takes the packets in the delivery's place.
    class Fangweg : public Zustellweg {
    public:
        explicit Fangweg(DiktatPruefstand& p)
            : m_p(p)
        {}
        QCoro::Task<bool> zustellen(Zustellpaket paket) override
        {
            m_p.zustellungen.append(paket);
            return antwort(m_p.zustellErgebnis);
        }
        QCoro::Task<bool> bearbeitungZustellen(Bearbeitungspaket paket) override
        {
            m_p.bearbeitungen.append(paket);
            return antwort(m_p.zustellErgebnis);
        }

    private:
        DiktatPruefstand& m_p;
    };
    Fangweg m_fang{*this};
};
