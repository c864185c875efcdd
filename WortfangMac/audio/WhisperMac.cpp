/*
 * Keeps the state of the local Whisper models: which variant is chosen, which lie on disk, what is
 * loaded, and the status and hint texts. The constructor migrates the stored id, picks a variant,
 * scans the disk and only then listens for setting changes. Where a selection, a deletion or an
 * engine switch abandons a load or a loaded model, it goes through zuruecksetzen, which raises the
 * generation so that late results no longer count. The disk state is cached, so
 * vorhandeneVariantenSuchen has to run after the model folders change.
 */
#include "audio/WhisperMac.h"

#include "audio/ModellDownload.h"
#include "audio/linux/WhisperMotor.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Sprachprofil.h"

#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString modellSchluessel = Einstellung::macWhisperModell.name();
constexpr quint64 sechzehnGiB = 17179869184ULL;

// Multiplies in 64 bits. sysconf reports failure as -1, which becomes 0 here, and an unknown
// memory size therefore leads to the small model.
quint64 physischerSpeicher()
{
    const long seiten = sysconf(_SC_PHYS_PAGES);
    const long groesse = sysconf(_SC_PAGE_SIZE);
    return seiten > 0 && groesse > 0 ? quint64(seiten) * quint64(groesse) : 0;
}

// "macMotor" as the engine id: "whisper", "cloud", else the on-device recogniser "apple".
QString motorAus(const UserDefaults& defaults)
{
    const QString m = Einstellung::macMotor.lesen(defaults);
    return m == QStringLiteral("whisper") || m == QStringLiteral("cloud") ? m : QStringLiteral("apple");
}

// A byte count as the file manager shows it (decimal units, MB or GB): MB with one decimal,
// GB with two, trailing zeros dropped.
QString byteText(qint64 bytes)
{
    const QLocale ort = Anzeigesprache::gebiet();
    // The unit is chosen from the raw byte count before rounding. 1500000000 gives "1.50" and ends
    // as "1.5 GB"; 574000000 gives "574.0" and ends as "574 MB", with the locale's own decimal
    // separator.
    const bool gb = bytes >= 1000LL * 1000 * 1000;
    const double wert = double(bytes) / (gb ? 1e9 : 1e6);
    QString zahl = ort.toString(wert, 'f', gb ? 2 : 1);
    const QString komma = ort.decimalPoint();
    if (zahl.contains(komma)) {
        // Stops at the separator at the latest, so zeros of the whole number survive: "500.0"
        // loses one zero and the separator, not the zeros of 500.
        while (zahl.endsWith(u'0'))
            zahl.chop(1);
        if (zahl.endsWith(komma))
            zahl.chop(komma.size());
    }
    return zahl + (gb ? QStringLiteral(" GB") : QStringLiteral(" MB"));
}

} // namespace

WhisperMac::Umgebung WhisperMac::Umgebung::system()
{
    Umgebung u;
    u.modellOrdner = Pfade::datenOrdner() + QStringLiteral("/Modelle");
    u.karten = WhisperModellKarte::alle();
    u.arbeitsspeicher = physischerSpeicher();
    u.uhr = &Uhr::system();
    u.schlafSperre = &SchlafSperre::system();
    return u;
}

WhisperMac& WhisperMac::shared()
{
    // Allocated once and never deleted, so the destructor does not run for the shared instance at
    // program exit, when other statics may already be gone.
    static WhisperMac* instanz = new WhisperMac(Umgebung::system(), Einstellung::speicher());
    return *instanz;
}

WhisperMac::WhisperMac(Umgebung umgebung, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
    , m_defaults(defaults)
{
    if (!m_umgebung.uhr)
        m_umgebung.uhr = &Uhr::system();
    m_statusText = QStringLiteral("Kein Whisper-Modell geladen — Modell wählen und laden.");

    // Ids of earlier versions name the same two models.
    const std::optional<QString> gespeichert = Einstellung::macWhisperModell.gespeichert(m_defaults);
    // The new id is written back to the settings because the choice below reads them again. An id
    // that is not listed here stays as it is.
    if (gespeichert) {
        const QString alt = *gespeichert;
        QString neu;
        if (alt == QStringLiteral("large-v3-v20240930_turbo_632MB") ||
            alt == QStringLiteral("openai_whisper-large-v3-v20240930_turbo_632MB"))
            neu = WhisperModellKarte::turbo();
        else if (alt == QStringLiteral("openai_whisper-small"))
            neu = WhisperModellKarte::klein();
        if (!neu.isEmpty())
            m_defaults.set(modellSchluessel, neu);
    }
    // Without a stored id the memory decides, and the result is not written to the settings: it is
    // worked out anew at each start until the user selects another variant.
    m_gewaehlteVariante = Einstellung::macWhisperModell.gespeichert(m_defaults)
                              .value_or(m_umgebung.arbeitsspeicher >= sechzehnGiB ? WhisperModellKarte::turbo()
                                                                                  : WhisperModellKarte::klein());
    // Starting values for the comparisons in einstellungenPruefen; without them the first
    // unrelated setting change would look like a switch of engine or language.
    m_letzterMotor = motorAus(m_defaults);
    m_letzteSprache = sprachCode();
    // Part files of downloads that a program ended in the middle of them left behind.
    for (const WhisperModellKarte& k : m_umgebung.karten)
        if (const QString ordner = variantenOrdner(k.variante); !ordner.isEmpty())
            ModellDownload::resteEntfernen(ordner);
    // Runs after the leftovers are removed, so they do not count as occupied space, and before the
    // status text, which depends on the set found here.
    vorhandeneVariantenSuchen();
    sprachHinweisBerechnen();
    if (m_vorhandeneVarianten.contains(m_gewaehlteVariante))
        m_statusText = formatiert(QStringLiteral("%1$@ ist heruntergeladen — lädt beim ersten Diktat automatisch."),
                                  {titel(m_gewaehlteVariante)});

    // Queued, so the check runs from the event loop and not inside the call that changed the
    // setting. It is connected last, when all values it compares with are set.
    connect(&m_defaults, &UserDefaults::changed, this, &WhisperMac::einstellungenPruefen, Qt::QueuedConnection);
}

// The generation is raised before the load is cancelled, so whatever the cancellation sets off
// already finds its generation outdated.
WhisperMac::~WhisperMac()
{
    m_lebensdauer.abbrechen();
    ++m_ladeGeneration;
    if (m_loadTask)
        m_loadTask->abbrechen();
    alleAktivitaetenBeenden();
}

QString WhisperMac::sprachCode() const
{
    return Einstellung::languageCode.lesen(m_defaults);
}

QString WhisperMac::titel(const QString& variante) const
{
    return WhisperModellKarte::titelFuer(variante, m_umgebung.karten);
}

// A loaded engine is not enough: it must belong to the chosen variant.
bool WhisperMac::istBereit() const
{
    return m_loadedKit && m_geladeneVariante && *m_geladeneVariante == m_gewaehlteVariante;
}

// The id becomes part of a path that loescheVariante removes recursively, so an invalid id yields
// an empty string, which the callers here treat as "no folder".
QString WhisperMac::variantenOrdner(const QString& variante) const
{
    if (!WhisperModellKarte::gueltigeVariante(variante))
        return {};
    return m_umgebung.modellOrdner + QStringLiteral("/models/ggerganov/whisper.cpp/") + variante;
}

QString WhisperMac::modellDatei(const QString& variante) const
{
    const QString ordner = variantenOrdner(variante);
    if (ordner.isEmpty())
        return {};
    return ordner + QStringLiteral("/ggml-") + variante + QStringLiteral(".bin");
}

// Looks only at existence and size, without a checksum. That suffices for the listing because a
// download gets its final name only after its check.
bool WhisperMac::vollstaendig(const QString& variante) const
{
    const QString datei = modellDatei(variante);
    if (datei.isEmpty())
        return false;
    const QFileInfo info(datei);
    return info.isFile() && info.size() > 0;
}

void WhisperMac::setStatusText(const QString& text)
{
    if (text == m_statusText)
        return;
    m_statusText = text;
    Q_EMIT statusTextGeaendert();
}

void WhisperMac::setLadendeVariante(std::optional<QString> v)
{
    if (v == m_ladendeVariante)
        return;
    m_ladendeVariante = std::move(v);
    Q_EMIT ladendeVarianteGeaendert();
}

// A value inserts or overwrites the entry and always signals; none removes it, and signals only if
// there was one. A missing entry thus means that no download is shown for the variant.
void WhisperMac::setFortschritt(const QString& variante, std::optional<double> anteil)
{
    if (anteil)
        m_downloadFortschritt.insert(variante, *anteil);
    else if (!m_downloadFortschritt.remove(variante))
        return;
    Q_EMIT downloadFortschrittGeaendert();
}

// Compares before assigning, so a rescan that finds nothing new raises no signal. The size is
// measured separately because it can change while the set of complete models stays the same.
void WhisperMac::vorhandeneVariantenSuchen()
{
    QSet<QString> vorhanden;
    for (const WhisperModellKarte& k : m_umgebung.karten)
        if (vollstaendig(k.variante))
            vorhanden.insert(k.variante);
    if (vorhanden != m_vorhandeneVarianten) {
        m_vorhandeneVarianten = vorhanden;
        Q_EMIT vorhandeneVariantenGeaendert();
    }
    const qint64 belegt = belegteBytesBerechnen();
    if (belegt != m_belegteBytes) {
        m_belegteBytes = belegt;
        Q_EMIT belegteBytesGeaendert();
    }
}

qint64 WhisperMac::belegteBytesBerechnen() const
{
    qint64 summe = 0;
    for (const WhisperModellKarte& k : m_umgebung.karten) {
        const QString ordner = variantenOrdner(k.variante);
        if (ordner.isEmpty() || !QFileInfo(ordner).isDir())
            continue;
        QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // lstat measures a symbolic link itself and not its target, so linked data is not
            // counted. An entry that vanishes during the walk is skipped.
            struct stat info {};
            if (::lstat(QFile::encodeName(it.next()).constData(), &info) != 0)
                continue;
            // st_blocks counts units of 512 bytes whatever the file system's block size, giving
            // the space really allocated: 8 blocks are 4096 bytes, even for a file of 100 bytes.
            summe += qint64(info.st_blocks) * 512;
        }
    }
    return summe;
}

// The alias table goes first, since it maps codes to the ones Whisper uses: "nb" becomes "no"
// without asking the engine. Other codes pass only if the engine knows them; none means automatic
// detection.
std::optional<QString> WhisperMac::whisperSprache(const QString& code)
{
    static const QMap<QString, QString> alias{
        {QStringLiteral("nb"), QStringLiteral("no")}, {QStringLiteral("fil"), QStringLiteral("tl")},
        {QStringLiteral("jv"), QStringLiteral("jw")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    const QString sprache = Sprachprofil(code).sprachCode;
    if (const auto it = alias.constFind(sprache); it != alias.cend())
        return it.value();
    if (WhisperMotor::kenntSprache(sprache))
        return sprache;
    return std::nullopt;
}

void WhisperMac::sprachHinweisBerechnen()
{
    const QString code = sprachCode();
    const Sprachprofil profil(code);
    QString name = Anzeigesprache::sprachName(profil.sprachCode);
    if (name.isEmpty())
        name = profil.kennung;

    std::optional<QString> hinweis;
    const std::optional<WhisperModellKarte> karte = WhisperModellKarte::finden(m_gewaehlteVariante, m_umgebung.karten);
    // The English-only case takes precedence, because with such a model it does not matter whether
    // Whisper knows the language. If neither case applies, the hint stays empty and an earlier one
    // is withdrawn.
    if (karte && karte->nurEnglisch && profil.sprachCode != QStringLiteral("en")) {
        hinweis = formatiert(QStringLiteral("%1$@ erkennt nur Englisch — eingestellt ist %2$@. Für diese Sprache ein "
                                            "mehrsprachiges Modell wählen oder die Geräte-Erkennung benutzen."),
                             {titel(m_gewaehlteVariante), name});
    } else if (!whisperSprache(code)) {
        hinweis = formatiert(QStringLiteral("Whisper kennt %1$@ nicht als eigene Sprache — Wortfang lässt das Modell "
                                            "die Sprache dann selbst bestimmen. Verlässlicher ist hier die "
                                            "Geräte-Erkennung."),
                             {name});
    }
    if (hinweis != m_sprachHinweis) {
        m_sprachHinweis = hinweis;
        Q_EMIT sprachHinweisGeaendert();
    }
}

void WhisperMac::alleAktivitaetenBeenden()
{
    // The map owns the activities, so clearing it destroys them.
    m_ladeAktivitaeten.clear();
}

void WhisperMac::aktivitaetBeenden(int generation)
{
    // Erasing a generation that is no longer in the map does nothing, so a superseded load may
    // still call this after a reset.
    m_ladeAktivitaeten.erase(generation);
}

// The reset shared by a selection, a deletion and an unload: the generation first, so nothing
// the abandoned load still finishes is applied.
void WhisperMac::zuruecksetzen(bool fehlerAuchLoeschen)
{
    ++m_ladeGeneration;
    alleAktivitaetenBeenden();
    // Cancelled explicitly before the reference is dropped: callers may hold the same load, and
    // releasing our share alone would not stop it.
    if (m_loadTask)
        m_loadTask->abbrechen();
    m_loadTask.reset();
    m_loadTaskVariante.reset();
    setLadendeVariante(std::nullopt);
    // Gives up only this object's share. Anyone who took the engine through loadedKit keeps it
    // alive until they let go.
    m_loadedKit.reset();
    m_geladeneVariante.reset();
    m_letzterFehlschlag.reset();
    if (fehlerAuchLoeschen)
        m_lastLoadError.reset();
    Q_EMIT motorGeaendert();
}

void WhisperMac::waehleVariante(const QString& variante)
{
    if (!WhisperModellKarte::finden(variante, m_umgebung.karten))
        return;
    // The new variant is in place before the reset and the load, as both the hint and
    // ladenFallsNoetig work from it. Selecting the current variant again skips the reset and only
    // makes sure that a load exists.
    if (variante != m_gewaehlteVariante) {
        m_gewaehlteVariante = variante;
        m_defaults.set(modellSchluessel, variante);
        Q_EMIT gewaehlteVarianteGeaendert();
        zuruecksetzen(false);
        sprachHinweisBerechnen();
    }
    ladenFallsNoetig();
}

void WhisperMac::loescheVariante(const QString& variante)
{
    // The running download or load still needs the folder, so the request is dropped without a
    // message.
    if (m_downloadFortschritt.contains(variante) || m_ladendeVariante == variante)
        return;
    const QString ordner = variantenOrdner(variante);
    if (!ordner.isEmpty())
        QDir(ordner).removeRecursively();
    // A finished load counts too: if it stayed in m_loadTask, ladenFallsNoetig would return it
    // instead of starting a new one for the deleted model.
    if (m_loadTaskVariante == variante || m_geladeneVariante == variante)
        zuruecksetzen(false);
    vorhandeneVariantenSuchen();
    // Relies on the scan just made. The three texts tell apart a chosen model still on disk, a
    // chosen model that was not there anyway, and the chosen model itself having been deleted.
    if (m_vorhandeneVarianten.contains(m_gewaehlteVariante))
        setStatusText(formatiert(QStringLiteral("%1$@ gelöscht. %2$@ ist heruntergeladen."),
                                 {titel(variante), titel(m_gewaehlteVariante)}));
    else if (variante != m_gewaehlteVariante)
        setStatusText(formatiert(QStringLiteral("%1$@ gelöscht — %2$@ ist nicht heruntergeladen."),
                                 {titel(variante), titel(m_gewaehlteVariante)}));
    else
        setStatusText(formatiert(QStringLiteral("%1$@ gelöscht — das gewählte Modell liegt damit nicht mehr auf der "
                                                "Platte."),
                                 {titel(variante)}));
}

void WhisperMac::einstellungenPruefen()
{
    // Both checks compare with remembered values, so changes to unrelated settings have no effect.
    motorWechselPruefen();
    const QString sprache = sprachCode();
    if (sprache != m_letzteSprache) {
        m_letzteSprache = sprache;
        sprachHinweisBerechnen();
    }
}

void WhisperMac::motorWechselPruefen()
{
    const QString motor = motorAus(m_defaults);
    if (motor == m_letzterMotor)
        return;
    // The new engine is remembered before the early returns, so each switch is judged once. From
    // "apple" to "cloud" nothing happens; from "whisper" to "cloud" the model is unloaded.
    const QString vorher = std::exchange(m_letzterMotor, motor);
    if (vorher != QStringLiteral("whisper"))
        return;
    if (!m_loadedKit && !m_loadTask)
        return;
    DiagnoseLog::schreiben(QStringLiteral("WhisperMac: Motor gewechselt — Modell wird entladen"));
    // Unlike a selection or deletion, this also clears the last load error, so Whisper starts
    // without it when it is chosen again.
    zuruecksetzen(true);
    if (m_vorhandeneVarianten.contains(m_gewaehlteVariante))
        setStatusText(
            formatiert(QStringLiteral("%1$@ ist heruntergeladen — lädt, sobald Whisper wieder der Motor ist."),
                       {titel(m_gewaehlteVariante)}));
    else
        setStatusText(QStringLiteral("Kein Whisper-Modell geladen — Modell wählen und laden."));
}

std::optional<qint64> WhisperMac::freierSpeicher() const
{
    // Asks about the parent folder, since the model folder itself may not exist before the first
    // download and QStorageInfo is invalid for a missing path.
    const QStorageInfo info(QFileInfo(m_umgebung.modellOrdner).absolutePath());
    if (!info.isValid() || !info.isReady() || info.bytesAvailable() < 0)
        return std::nullopt;
    return info.bytesAvailable();
}

QString WhisperMac::speicherText() const
{
    qint64 summe = 0;
    for (const WhisperModellKarte& k : m_umgebung.karten)
        summe += k.groesseMB;
    QStringList saetze{formatiert(
        QStringLiteral("Beide Modelle lassen sich gleichzeitig behalten und belegen zusammen rund %1$lld MB."),
        {summe})};
    // The occupied size comes from the last scan, while the free space is read on each call; if it
    // cannot be determined, its sentence is left out.
    if (m_belegteBytes >= 1)
        saetze.append(formatiert(QStringLiteral("Derzeit belegt: %1$@."), {byteText(m_belegteBytes)}));
    if (const auto frei = freierSpeicher())
        saetze.append(formatiert(QStringLiteral("Frei auf diesem Rechner: %1$@."), {byteText(*frei)}));
    saetze.append(QStringLiteral("Ein nicht mehr benutztes Modell kann mit „Löschen“ weg."));
    return saetze.join(u' ');
}

QString WhisperMac::empfehlungText() const
{
    // Shifting by 30 divides by 2^30 and rounds down: 34359738368 bytes show as 32. The
    // recommendation compares the exact byte count with the same threshold as the constructor's
    // default.
    const qint64 gb = qint64(m_umgebung.arbeitsspeicher >> 30);
    if (m_umgebung.arbeitsspeicher >= sechzehnGiB)
        return formatiert(QStringLiteral("Empfehlung für diesen Rechner (%1$lld GB RAM): large-v3 Turbo."), {gb});
    return formatiert(
        QStringLiteral("Empfehlung für diesen Rechner (%1$lld GB RAM): Whisper small — Turbo lohnt erst ab 16 GB."),
        {gb});
}

QUrl WhisperMac::downloadAdresse(const QString& variante) const
{
    return ModellDownload::hubAdresse(variante, m_umgebung.hubBasis);
}

#include "moc_WhisperMac.cpp"
