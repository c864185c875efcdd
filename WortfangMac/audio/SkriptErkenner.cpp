/*
 * Stands in for a speech recogniser by playing back a script: rows of text are delivered once
 * enough audio has been fed, and errors and delays come from the script too. The recogniser holds
 * the script, a log of calls and the counters under one lock. Sessions and installation orders
 * refer back to it, so it must outlive them. A session is started with an input stream, pumps that
 * stream whenever it reports audio, and delivers the closing rows when it is finished.
 */
#include "audio/SkriptErkenner.h"

#include "grund/Uhr.h"
#include "grund/Warten.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class SkriptAuftrag final : public Installationsauftrag {
public:
    SkriptAuftrag(SkriptErkenner& erkenner, QString tag)
        : m_erkenner(erkenner)
        , m_tag(std::move(tag))
    {}

    QCoro::Task<tl::expected<void, ErkennerFehler>> herunterladenUndInstallieren(Fortschritt fortschritt) override
    {
        m_erkenner.notieren(QStringLiteral("installieren ") + m_tag);
        SkriptErkenner::Skript s = m_erkenner.skript();
        // The progress steps come before the scripted error, so a failing download still reports
        // its progress first.
        for (double schritt : s.downloadSchritte)
            if (fortschritt)
                fortschritt(schritt);
        if (s.downloadFehler)
            co_return tl::unexpected(*s.downloadFehler);
        // Read again because a progress callback may have replaced the script; writing back the
        // first copy would undo that. With the tag added, installationsauftrag has nothing more to
        // install for it.
        s = m_erkenner.skript();
        s.installiert.insert(m_tag);
        m_erkenner.setSkript(s);
        co_return tl::expected<void, ErkennerFehler>{};
    }

private:
    SkriptErkenner& m_erkenner;
    QString m_tag;
};

class SkriptSitzung final : public ErkennerSitzung {
public:
    SkriptSitzung(SkriptErkenner& erkenner, QString tag)
        : m_erkenner(erkenner)
        , m_tag(std::move(tag))
    {}

    // The listener captures this, and the stream is shared and may outlive the session, so it must
    // be detached here.
    ~SkriptSitzung() override
    {
        std::lock_guard sperre(m_sperre);
        if (m_strom)
            m_strom->setLauscher({});
    }

    QCoro::Task<tl::expected<void, ErkennerFehler>> kontextSetzen(QStringList begriffe) override
    {
        m_erkenner.notieren(QStringLiteral("kontext ") + QString::number(begriffe.size()));
        // Remembered before the scripted error is looked at, so letzterKontext also shows a
        // context that was refused.
        m_erkenner.kontextMerken(begriffe);
        if (const auto fehler = m_erkenner.skript().kontextFehler)
            co_return tl::unexpected(*fehler);
        co_return tl::expected<void, ErkennerFehler>{};
    }

    QCoro::Task<tl::expected<void, ErkennerFehler>> starten(std::shared_ptr<EingabeStrom> eingabe,
                                                            ErgebnisRueckruf ergebnis) override
    {
        m_erkenner.notieren(QStringLiteral("start"));
        const SkriptErkenner::Skript s = m_erkenner.skript();
        // Leaves the session unstarted: abschliessen then logs its call and returns success
        // without any rows.
        if (s.startFehler)
            co_return tl::unexpected(*s.startFehler);
        {
            std::lock_guard sperre(m_sperre);
            // The rows are copied at the start, so a later setSkript does not change them for this
            // session. The closing rows are read from the script when the session is finished.
            m_zeilen = s.ergebnisse;
            m_rueckruf = std::move(ergebnis);
            m_strom = eingabe;
            m_gestartet = true;
        }
        // Set after the state above is stored, because pumpen needs the stream and the rows as
        // soon as audio arrives.
        eingabe->setLauscher([this] { pumpen(); });
        // Picks up audio fed before the listener was there. Rows due at 0 ms are delivered here
        // too, so the callback can run before starten is done.
        pumpen();
        co_return tl::expected<void, ErkennerFehler>{};
    }

    QCoro::Task<tl::expected<void, ErkennerFehler>> abschliessen(Abbruch abbruch) override
    {
        m_erkenner.notieren(QStringLiteral("abschluss"));
        {
            std::lock_guard sperre(m_sperre);
            if (!m_gestartet)
                co_return tl::expected<void, ErkennerFehler>{};
        }
        // Takes the audio still waiting, so rows it makes due come before the closing rows. Rows
        // the audio has not reached are not made up for here.
        pumpen();
        const SkriptErkenner::Skript s = m_erkenner.skript();
        if (s.abschlussDauer.count() > 0) {
            auto schlaf = schlafen(m_erkenner.uhr(), s.abschlussDauer, abbruch);
            const bool ausgeschlafen = co_await schlaf;
            // An abort during the delay drops the remaining rows, yet the answer is success and
            // "ende" is not logged.
            if (!ausgeschlafen) {
                ergebnisseAbbrechen();
                co_return tl::expected<void, ErkennerFehler>{};
            }
        } else if (abbruch.abgebrochen()) {
            ergebnisseAbbrechen();
            co_return tl::expected<void, ErkennerFehler>{};
        }
        for (const SkriptErkenner::Zeile& z : s.abschluss)
            liefern(z);
        m_erkenner.notieren(QStringLiteral("ende"));
        // Comes after the closing rows, so a caller may receive final text and then an error.
        if (s.abschlussFehler)
            co_return tl::unexpected(*s.abschlussFehler);
        co_return tl::expected<void, ErkennerFehler>{};
    }

    void ergebnisseAbbrechen() override
    {
        // The recogniser's lock is taken inside this one by notieren. The recogniser does not call
        // a session while holding its own lock, and that order must stay. Repeated calls are
        // logged once.
        std::lock_guard sperre(m_sperre);
        if (!m_abgebrochen)
            m_erkenner.notieren(QStringLiteral("abgebrochen"));
        m_abgebrochen = true;
    }

private:
    // Takes what was fed and delivers the rows the audio has reached. Runs on the feeding thread.
    void pumpen()
    {
        // Held through the whole pass, so that a feeding thread and abschliessen cannot deliver
        // rows out of order. It is taken before m_sperre, and the result callback must not cause
        // another pass on the same thread.
        std::lock_guard lieferung(m_lieferSperre);
        std::shared_ptr<EingabeStrom> strom;
        {
            std::lock_guard sperre(m_sperre);
            strom = m_strom;
        }
        if (!strom)
            return;
        const EingabeStrom::Entnahme e = strom->entnehmen(std::chrono::milliseconds(0));
        qint64 frames = 0;
        for (const PufferRef& p : e.puffer)
            frames += p->laenge();
        m_erkenner.framesZaehlen(frames, false);
        QList<SkriptErkenner::Zeile> faellig;
        {
            std::lock_guard sperre(m_sperre);
            m_frames += frames;
            // Computed from the running total at 16000 frames per second, so rounding does not add
            // up: three buffers of 1000 frames give 187 ms, not three times 62. A row at 500 ms is
            // due at 8000 frames; 7999 still give 499.
            const qint64 ms = m_frames * 1000 / 16000;
            // Stops at the first row not yet due, so the rows must be sorted by abAudio; an
            // earlier time further down waits behind a later one.
            while (m_naechste < m_zeilen.size() && m_zeilen[m_naechste].abAudio.count() <= ms)
                faellig.append(m_zeilen[m_naechste++]);
        }
        // Delivered after m_sperre is released, so a callback may call ergebnisseAbbrechen, which
        // takes that lock.
        for (const SkriptErkenner::Zeile& z : faellig)
            liefern(z);
    }

    void liefern(const SkriptErkenner::Zeile& zeile)
    {
        ErgebnisRueckruf rueckruf;
        {
            std::lock_guard sperre(m_sperre);
            // Asked for each row, so cancelling in the middle of a batch drops the rest of it.
            if (m_abgebrochen)
                return;
            rueckruf = m_rueckruf;
        }
        if (rueckruf)
            rueckruf(Ergebnis{zeile.text, zeile.endgueltig});
    }

    SkriptErkenner& m_erkenner;
    QString m_tag;
    std::mutex m_lieferSperre;
    std::mutex m_sperre;
    QList<SkriptErkenner::Zeile> m_zeilen;
    // Index of the next row to deliver; it just moves forward, so a row is handed out once.
    qsizetype m_naechste = 0;
    qint64 m_frames = 0;
    ErgebnisRueckruf m_rueckruf;
    std::shared_ptr<EingabeStrom> m_strom;
    bool m_gestartet = false;
    bool m_abgebrochen = false;
};

// Lenient: a value that is no array gives no rows, and missing fields become 0 ms, empty text and
// not final. An entry with just a text is therefore due at the start.
QList<SkriptErkenner::Zeile> zeilenAus(const QJsonValue& wert)
{
    QList<SkriptErkenner::Zeile> zeilen;
    for (const QJsonValue& v : wert.toArray()) {
        const QJsonObject o = v.toObject();
        zeilen.append({std::chrono::milliseconds(o.value(QStringLiteral("abAudioMs")).toInteger()),
                       o.value(QStringLiteral("text")).toString(), o.value(QStringLiteral("endgueltig")).toBool()});
    }
    return zeilen;
}

} // namespace

SkriptErkenner::SkriptErkenner()
    : SkriptErkenner(Skript{})
{}

// A null clock selects the system clock; another one lets the caller control the scripted delays.
SkriptErkenner::SkriptErkenner(Skript skript, Uhr* uhr)
    : m_uhr(uhr ? uhr : &Uhr::system())
    , m_skript(std::move(skript))
{}

SkriptErkenner::~SkriptErkenner() = default;

// Reads the rows, the closing delay and the languages; the other settings keep their defaults.
// None is returned when the JSON is invalid or its top level is no object.
std::optional<SkriptErkenner::Skript> SkriptErkenner::ausJson(const QByteArray& json)
{
    const QJsonDocument dokument = QJsonDocument::fromJson(json);
    if (!dokument.isObject())
        return std::nullopt;
    const QJsonObject o = dokument.object();
    Skript s;
    s.ergebnisse = zeilenAus(o.value(QStringLiteral("ergebnisse")));
    s.abschluss = zeilenAus(o.value(QStringLiteral("abschluss")));
    s.abschlussDauer = std::chrono::milliseconds(o.value(QStringLiteral("abschlussMs")).toInteger());
    // A missing key keeps the default languages, while an empty array means no languages at all.
    if (o.contains(QStringLiteral("sprachen"))) {
        s.sprachen.clear();
        for (const QJsonValue& v : o.value(QStringLiteral("sprachen")).toArray())
            s.sprachen.append(v.toString());
    }
    return s;
}

// Null when the file cannot be opened or holds no usable script.
std::shared_ptr<SkriptErkenner> SkriptErkenner::ausDatei(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return nullptr;
    const std::optional<Skript> s = ausJson(datei.readAll());
    if (!s)
        return nullptr;
    return std::make_shared<SkriptErkenner>(*s);
}

bool SkriptErkenner::verfuegbar() const
{
    return skript().verfuegbar;
}

QCoro::Task<QStringList> SkriptErkenner::unterstuetzteSprachen()
{
    notieren(QStringLiteral("sprachen"));
    const Skript s = skript();
    if (s.sprachenDauer.count() > 0) {
        auto schlaf = schlafen(*m_uhr, s.sprachenDauer, Abbruch::nie());
        co_await schlaf;
    }
    // Read again after the delay, so a script set meanwhile decides the answer.
    co_return skript().sprachen;
}

std::optional<AudioFormat> SkriptErkenner::besteAudioFormat() const
{
    if (!skript().formatVerfuegbar)
        return std::nullopt;
    return AudioFormat::sprache();
}

std::unique_ptr<ErkennerSitzung> SkriptErkenner::sitzung(const QString& tag)
{
    notieren(QStringLiteral("sitzung ") + tag);
    {
        std::lock_guard sperre(m_sperre);
        ++m_sitzungen;
        // The frame count starts over with each new session; sessions running side by side add to
        // the same count.
        m_frames = 0;
    }
    return std::make_unique<SkriptSitzung>(*this, tag);
}

QCoro::Task<tl::expected<std::shared_ptr<Installationsauftrag>, ErkennerFehler>>
SkriptErkenner::installationsauftrag(QString tag)
{
    notieren(QStringLiteral("auftrag ") + tag);
    const Skript s = skript();
    if (s.auftragsFehler)
        co_return tl::unexpected(*s.auftragsFehler);
    // A null order with no error means there is nothing to install.
    if (s.alleInstalliert || s.installiert.contains(tag))
        co_return std::shared_ptr<Installationsauftrag>();
    co_return std::make_shared<SkriptAuftrag>(*this, tag);
}

QCoro::Task<QStringList> SkriptErkenner::reservierteSprachen()
{
    co_return skript().reserviert;
}

int SkriptErkenner::maximaleReservierungen() const
{
    return skript().maxReservierungen;
}

QCoro::Task<tl::expected<bool, ErkennerFehler>> SkriptErkenner::reservieren(QString tag)
{
    // Logged before the lock is taken, because notieren takes the same one.
    notieren(QStringLiteral("reservieren ") + tag);
    std::lock_guard sperre(m_sperre);
    if (m_skript.reservierFehler)
        co_return tl::unexpected(*m_skript.reservierFehler);
    // Reserving a tag twice keeps one entry and still answers true. A refusal comes from
    // reservierFehler; the maximum is not consulted.
    if (!m_skript.reserviert.contains(tag))
        m_skript.reserviert.append(tag);
    co_return true;
}

QCoro::Task<bool> SkriptErkenner::freigeben(QString tag)
{
    notieren(QStringLiteral("freigeben ") + tag);
    std::lock_guard sperre(m_sperre);
    // A refused tag stays reserved. The answer is false as well for a tag that was not reserved.
    if (m_skript.verweigerteFreigaben.contains(tag))
        co_return false;
    co_return m_skript.reserviert.removeAll(tag) > 0;
}

// Returns a copy, so a change takes effect only when it is handed back through setSkript.
SkriptErkenner::Skript SkriptErkenner::skript() const
{
    std::lock_guard sperre(m_sperre);
    return m_skript;
}

void SkriptErkenner::setSkript(Skript skript)
{
    std::lock_guard sperre(m_sperre);
    m_skript = std::move(skript);
}

QStringList SkriptErkenner::protokoll() const
{
    std::lock_guard sperre(m_sperre);
    return m_protokoll;
}

void SkriptErkenner::protokollLeeren()
{
    std::lock_guard sperre(m_sperre);
    m_protokoll.clear();
}

QStringList SkriptErkenner::letzterKontext() const
{
    std::lock_guard sperre(m_sperre);
    return m_letzterKontext;
}

qint64 SkriptErkenner::eingespeisteFrames() const
{
    std::lock_guard sperre(m_sperre);
    return m_frames;
}

int SkriptErkenner::sitzungen() const
{
    std::lock_guard sperre(m_sperre);
    return m_sitzungen;
}

void SkriptErkenner::notieren(const QString& eintrag)
{
    std::lock_guard sperre(m_sperre);
    m_protokoll.append(eintrag);
}

void SkriptErkenner::kontextMerken(const QStringList& begriffe)
{
    std::lock_guard sperre(m_sperre);
    m_letzterKontext = begriffe;
}

void SkriptErkenner::framesZaehlen(qint64 frames, bool neueSitzung)
{
    std::lock_guard sperre(m_sperre);
    // With neueSitzung the old total is dropped first: 100 frames then leave exactly 100.
    if (neueSitzung)
        m_frames = 0;
    m_frames += frames;
}
