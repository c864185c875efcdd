#pragma once

#include "audio/SprachErkenner.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class Uhr;

// A recogniser that plays a script instead of listening, with its own asset inventory: the double
// of the whisper.cpp recogniser for tests of everything above it (the dictation controller, the
// language routines, the model status), and for end-to-end runs of the real executable
// (WORTFANG_ERKENNER_SKRIPT, see `ausDatei`).
//
// A session delivers each row of `ergebnisse` on the thread that feeds the audio, as soon as the
// audio fed so far (counted at 16 kHz) reaches the row's `abAudio`. Finishing waits
// `abschlussDauer` on the clock, delivers the rows of `abschluss` on the caller's thread, and then
// ends, or fails with `abschlussFehler` (after delivering them). The script may be changed between
// calls on the main thread; `protokoll()` records what the recogniser was asked.
class SkriptErkenner final : public SprachErkenner, public SprachInventar {
public:
    struct Zeile {
        std::chrono::milliseconds abAudio{0};
        QString text;
        bool endgueltig = false;
    };

    struct Skript {
        // Recognition.
        QList<Zeile> ergebnisse;
        QList<Zeile> abschluss;
        std::chrono::milliseconds abschlussDauer{0};
        std::optional<ErkennerFehler> abschlussFehler;
        std::optional<ErkennerFehler> startFehler;
        std::optional<ErkennerFehler> kontextFehler;
        bool verfuegbar = true;
        bool formatVerfuegbar = true;
        QStringList sprachen{QStringLiteral("de-DE"), QStringLiteral("de-AT"), QStringLiteral("de-CH"),
                             QStringLiteral("en-US"), QStringLiteral("en-GB"), QStringLiteral("fr-FR")};
        std::chrono::milliseconds sprachenDauer{0}; // how long the list of languages takes

        // Assets and reservations.
        bool alleInstalliert = true;
        QSet<QString> installiert; // when not all are
        QList<double> downloadSchritte{0.25, 0.5, 1.0};
        std::optional<ErkennerFehler> downloadFehler;
        std::optional<ErkennerFehler> auftragsFehler;
        QStringList reserviert;
        int maxReservierungen = 3;
        QSet<QString> verweigerteFreigaben;
        std::optional<ErkennerFehler> reservierFehler;
    };

    SkriptErkenner();
    explicit SkriptErkenner(Skript skript, Uhr* uhr = nullptr);
    ~SkriptErkenner() override;

    // A script from a JSON file:
    //   {"ergebnisse": [{"abAudioMs": 500, "text": " Hallo", "endgueltig": false}, …],
    //    "abschluss": [{"text": " Welt.", "endgueltig": true}], "abschlussMs": 200,
    //    "sprachen": ["de-DE", …]}
    // Missing keys keep the defaults; none when the file cannot be read or is no such object.
    static std::shared_ptr<SkriptErkenner> ausDatei(const QString& pfad);
    static std::optional<Skript> ausJson(const QByteArray& json);

    // SprachErkenner
    bool verfuegbar() const override;
    QCoro::Task<QStringList> unterstuetzteSprachen() override;
    std::optional<AudioFormat> besteAudioFormat() const override;
    std::unique_ptr<ErkennerSitzung> sitzung(const QString& tag) override;
    SprachInventar& inventar() override { return *this; }

    // SprachInventar
    QCoro::Task<tl::expected<std::shared_ptr<Installationsauftrag>, ErkennerFehler>>
    installationsauftrag(QString tag) override;
    QCoro::Task<QStringList> reservierteSprachen() override;
    int maximaleReservierungen() const override;
    QCoro::Task<tl::expected<bool, ErkennerFehler>> reservieren(QString tag) override;
    QCoro::Task<bool> freigeben(QString tag) override;

    // Inspection and changes; thread-safe.
    Skript skript() const;
    void setSkript(Skript skript);
    // "sprachen", "sitzung de-DE", "kontext 3", "start", "ende", "abschluss", "installieren de-DE",
    // "reservieren de-DE", "freigeben fr-FR", … in call order.
    QStringList protokoll() const;
    void protokollLeeren();
    QStringList letzterKontext() const;
    // Frames (16 kHz) fed into the latest session.
    qint64 eingespeisteFrames() const;
    int sitzungen() const;

    Uhr& uhr() const { return *m_uhr; }
    void notieren(const QString& eintrag);
    void kontextMerken(const QStringList& begriffe);
    void framesZaehlen(qint64 frames, bool neueSitzung);

private:
    Uhr* m_uhr;
    mutable std::mutex m_sperre;
    Skript m_skript;
    QStringList m_protokoll;
    QStringList m_letzterKontext;
    qint64 m_frames = 0;
    int m_sitzungen = 0;
};
