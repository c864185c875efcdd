#pragma once

#include "audio/SprachInventar.h"
#include "audio/linux/WhisperMotor.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class SprachpaketDownload;
class UserDefaults;

// The speech asset of the on-device recogniser: one multilingual whisper.cpp model shared by all
// languages (ggml "base"), downloaded once from the model hub with progress, checked against its
// pinned SHA-1 and renamed into place; and the bookkeeping of reserved languages, at most
// `maximaleReservierungen()` at once, kept in a small file beside the model. The model is loaded
// once per process, after its checksum was checked in this process. Main thread; always owned
// by a std::shared_ptr (background work holds it).
class WhisperSprachpaket final : public SprachInventar, public std::enable_shared_from_this<WhisperSprachpaket> {
public:
    struct Umgebung {
        QString ordner; // <data folder>/Spracherkennung
        QString variante = QStringLiteral("base");
        QByteArray sha1 = QByteArrayLiteral("465707469ff3a37a2b9b8d8f89f2f99de7299dac");
        qint64 ungefaehreBytes = 147951465;
        QString hubBasis; // empty: the default or WORTFANG_MODELL_BASIS
        int maxReservierungen = 5;

        QString modellDatei() const;
        static Umgebung system();
    };

    explicit WhisperSprachpaket(Umgebung umgebung);
    ~WhisperSprachpaket() override;

    QString modellDatei() const;
    // The loaded model; loads it (after the check) on first use.
    QCoro::Task<tl::expected<std::shared_ptr<WhisperMotor>, ErkennerFehler>> modell();
    // Starts loading in the background when the model is in place; returns at once.
    void vorwaermen();

    QCoro::Task<tl::expected<std::shared_ptr<Installationsauftrag>, ErkennerFehler>>
    installationsauftrag(QString tag) override;
    QCoro::Task<QStringList> reservierteSprachen() override;
    int maximaleReservierungen() const override { return m_umgebung.maxReservierungen; }
    QCoro::Task<tl::expected<bool, ErkennerFehler>> reservieren(QString tag) override;
    QCoro::Task<bool> freigeben(QString tag) override;

    // Whether the file is in place and its checksum was confirmed in this process (checks it when
    // it was not yet).
    QCoro::Task<bool> vorhanden();
    // After a download: the file is known to be good.
    void alsGeprueftMerken();
    // The model's download: the one that runs, joined, else a new one. Two preparations may ask at
    // once (the launch check and a dictation start); they share one transfer into one file.
    std::shared_ptr<SprachpaketDownload> download(const QUrl& adresse, const QByteArray& sha1, qint64 bytes);
    // Why the last download failed, in the user's words; empty before the first, after one that
    // succeeded and while one runs.
    QString letzterFehlgrund() const;

private:
    using Geladen = tl::expected<std::shared_ptr<WhisperMotor>, ErkennerFehler>;
    struct Stempel {
        qint64 groesse = -1;
        qint64 geaendert = -1;
        bool operator==(const Stempel&) const = default;
    };
    std::optional<Stempel> stempel() const;

    Umgebung m_umgebung;
    std::unique_ptr<UserDefaults> m_reservierungen;
    std::optional<Stempel> m_geprueft;
    std::shared_ptr<WhisperMotor> m_motor;
    std::optional<QFuture<Geladen>> m_laden;
    // The running download, else the last one (kept for its outcome).
    std::shared_ptr<SprachpaketDownload> m_download;
};
