#pragma once

#include "../audio/TestEingabeMotor.h"

#include "audio/AudioSource.h"
#include "audio/HALEinheit.h"
#include "audio/MacAudio.h"
#include "diktat/Mikrofonzugang.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

// Microphones set by the test. Every source it makes records through a scripted fallback engine
// (TestEingabeMotor) whose state the test keeps: it feeds buffers through `block`, fires the
// configuration observer, or lets a start fail. The device choice follows the real rules on the
// scripted list; `nichtSetzbar` names devices a source refuses.
class TestMikrofonzugang final : public Mikrofonzugang {
public:
    QList<MacAudioGeraet> geraete;
    std::optional<QString> standardUID;
    bool deckelZu = false;
    QHash<QString, double> raten;
    QSet<QString> nichtSetzbar;
    Erlaubnis recht = Erlaubnis::erlaubt;
    // What the request settles `nichtBestimmt` to.
    Erlaubnis nachAnfrage = Erlaubnis::erlaubt;
    int anfragen = 0;
    std::function<void()> beobachter;
    int beobachterInstalliert = 0;

    // The sources made, in order, and the format each engine offers.
    QList<std::shared_ptr<TestEingabeMotor::Zustand>> quellen;
    AudioFormat format{48000, 1};
    // Why nothing can record (a sound server that is missing or does not answer, no microphone on
    // it), asked by a source only when its engine has no valid format; none: nothing of that.
    std::optional<AudioSourceFehler> eingangsFehler;
    // Called for each new source before it is handed out (number from 0), e.g. to let it fail.
    std::function<void(int, TestEingabeMotor::Zustand&)> beimAnlegen;
    // Every assignment asked for, in order (none: the system default).
    QList<std::optional<QString>> setzVersuche;
    // What the sound server is like now; or, when set, asked anew at each call (a server whose
    // answers follow its own course).
    Tonserverlage tonserver;
    std::function<Tonserverlage()> lageAbfrage;

    static MacAudioGeraet mikrofon(quint32 id, const QString& uid, quint32 transport)
    {
        return MacAudioGeraet{id, uid, QStringLiteral("Gerät ") + uid, transport};
    }

    std::shared_ptr<TestEingabeMotor::Zustand> letzte() const { return quellen.isEmpty() ? nullptr : quellen.last(); }

    QList<MacAudioGeraet> eingabeGeraete() override { return geraete; }
    std::optional<MacAudioGeraet> geraet(const QString& uid) override
    {
        for (const MacAudioGeraet& g : geraete) {
            if (g.uid == uid)
                return g;
        }
        return std::nullopt;
    }
    std::optional<MacAudioGeraet> standardEingabe() override
    {
        return standardUID ? geraet(*standardUID) : std::nullopt;
    }
    std::optional<MacAudioGeraet> eingebautesMikrofon() override
    {
        if (deckelZu)
            return std::nullopt;
        for (const MacAudioGeraet& g : geraete) {
            if (g.transport == Transport::eingebaut)
                return g;
        }
        return std::nullopt;
    }
    std::optional<MacAudioGeraet> rueckfallGeraet(const QSet<QString>& ueberspringen) override
    {
        return MacAudio::rueckfallWahl(geraete, ueberspringen, deckelZu);
    }
    std::optional<double> nominaleAbtastrate(quint32 id) override
    {
        for (const MacAudioGeraet& g : geraete) {
            if (g.id == id && raten.contains(g.uid))
                return raten.value(g.uid);
        }
        return std::nullopt;
    }
    bool eingabegeraetSetzen(const std::optional<QString>& uid, AudioSource& quelle) override
    {
        setzVersuche.append(uid);
        if (!uid)
            return true;
        const auto g = geraet(*uid);
        if (!g)
            return true;
        if (nichtSetzbar.contains(*uid))
            return false;
        return quelle.eingabeEinheit() && quelle.eingabeEinheit()->geraetSetzen(g->id) == 0;
    }
    void geraeteBeobachten(std::function<void()> handler) override
    {
        ++beobachterInstalliert;
        beobachter = std::move(handler);
    }
    std::unique_ptr<AudioSource> quelleAnlegen() override
    {
        auto zustand = std::make_shared<TestEingabeMotor::Zustand>();
        zustand->format = format;
        zustand->streamRate = format.abtastrate;
        if (beimAnlegen)
            beimAnlegen(int(quellen.size()), *zustand);
        quellen.append(zustand);
        AudioSource::Bausteine b;
        b.halEinheit = [] { return std::unique_ptr<HALEinheit>(); };
        b.motor = [zustand] { return std::make_unique<TestEingabeMotor>(zustand); };
        b.eingangPruefen = [this] { return eingangsFehler; };
        return std::make_unique<AudioSource>(std::move(b));
    }
    Tonserverlage tonserverLage() override { return lageAbfrage ? lageAbfrage() : tonserver; }
    Erlaubnis erlaubnis() override { return recht; }
    QCoro::Task<> erlaubnisAnfragen() override
    {
        ++anfragen;
        if (recht == Erlaubnis::nichtBestimmt)
            recht = nachAnfrage;
        co_return;
    }
};
