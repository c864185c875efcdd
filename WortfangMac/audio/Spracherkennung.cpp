/*
 * Chooses the dictation language at a fresh installation and gets a language ready before it is
 * used. The preparation entries differ only in where status texts go and whether a download is
 * allowed; all of them run `sicherstellen`, which checks the recogniser, then the language,
 * installs what is missing, and reserves a place last. Each step returns its error at once, so
 * nothing is released or reserved for a language that cannot be served.
 */
#include "audio/Spracherkennung.h"

#include "audio/AppleModellStatus.h"
#include "audio/ProzentTakt.h"
#include "audio/SprachErkenner.h"
#include "audio/Sprachplaetze.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "textregeln/Gebietsschema.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

const QString sprachSchluessel = Einstellung::languageCode.name();

// For comparison only; callers get back the supported tag in its own spelling.
QString gefaltet(const QString& tag)
{
    return QString(tag).replace(u'_', u'-').toLower();
}

// The region of a language's likely form ("de" -> "DE"); empty when ICU knows none.
QString wahrscheinlicheRegion(const QString& sprache)
{
    const QStringList teile = Gebietsschema::wahrscheinlicheTeile(sprache).split(u'-', Qt::SkipEmptyParts);
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    // Starts behind the language, because a two-letter one such as "de" would match the region
    // pattern as well. A four-letter script never matches it.
    for (qsizetype i = 1; i < teile.size(); ++i)
        if (region.match(teile[i]).hasMatch())
            return teile[i];
    return {};
}

// "de_AT.UTF-8@euro" -> "de-AT"; empty for C and POSIX.
QString ausUmgebung(const QString& wert)
{
    QString w = wert.section(u'.', 0, 0).section(u'@', 0, 0).trimmed();
    if (w.isEmpty() || w == QStringLiteral("C") || w == QStringLiteral("POSIX"))
        return {};
    return w.replace(u'_', u'-');
}

using Melden = std::function<void(const QString&)>;

// `melden` empty: nothing is downloaded.
QCoro::Task<tl::expected<void, ErkennerFehler>> sicherstellen(QString locale, Melden melden)
{
    // Held until the end, so a replacement during one of the waits cannot destroy the recogniser
    // that the inventory reference below was obtained from.
    const std::shared_ptr<SprachErkenner> erkenner = SprachErkenner::aktiv();
    if (!erkenner->verfuegbar())
        co_return tl::unexpected(ErkennerFehler::aus(TranscriberError::notAvailableOnDevice));
    const QString tag = Spracherkennung::bcp47(locale);
    auto liste = erkenner->unterstuetzteSprachen();
    const QStringList unterstuetzt = co_await liste;
    if (!unterstuetzt.contains(tag))
        co_return tl::unexpected(ErkennerFehler::aus(TranscriberError::localeNotSupported));

    SprachInventar& inventar = erkenner->inventar();
    auto anfrage = inventar.installationsauftrag(tag);
    const auto auftrag = co_await anfrage;
    // Two levels: an error here means the question itself failed, while a null pointer inside a
    // good answer means that nothing has to be installed.
    if (!auftrag)
        co_return tl::unexpected(auftrag.error());
    if (*auftrag && !melden)
        co_return tl::unexpected(ErkennerFehler::ohneModell((*auftrag)->letzterFehlgrund()));
    if (*auftrag) {
        melden(QStringLiteral("Das Sprachmodell (rund 142 MB) wird einmalig geladen — am besten im WLAN."));
        // Shared, because the callback may be copied and all copies must count on the same object.
        auto takt = std::make_shared<ProzentTakt>();
        Installationsauftrag::Fortschritt fortschritt = [takt, melden](double anteil) { takt->takt(anteil, melden); };
        auto installation = (*auftrag)->herunterladenUndInstallieren(std::move(fortschritt));
        const auto installiert = co_await installation;
        if (!installiert)
            co_return tl::unexpected(installiert.error());
    }

    UserDefaults& defaults = Einstellung::speicher();
    auto reservierte = inventar.reservierteSprachen();
    QStringList reserviert = co_await reservierte;
    // A place already held only gets a fresh time. Returning here keeps a full inventory from
    // giving up another language for nothing.
    if (reserviert.contains(tag)) {
        Sprachplaetze::merken(tag, Uhr::system().jetzt(), defaults);
        co_return tl::expected<void, ErkennerFehler>{};
    }
    QStringList kandidaten = Sprachplaetze::freigabeKandidaten(reserviert, tag, defaults);
    // Each candidate is tried at most once, so refusals cannot make this loop endless. With a
    // limit of 3 and three other languages reserved, one successful release brings the count to 2
    // and ends it. If all refuse, the reservation is still attempted and the inventory decides.
    while (reserviert.size() >= inventar.maximaleReservierungen() && !kandidaten.isEmpty()) {
        const QString kandidat = kandidaten.takeFirst();
        auto freigabe = inventar.freigeben(kandidat);
        const bool freigegeben = co_await freigabe;
        DiagnoseLog::schreiben(QStringLiteral("Sprachplatz: ") + kandidat + QStringLiteral(" freigeben → ") +
                               (freigegeben ? QStringLiteral("ok") : QStringLiteral("abgelehnt")));
        // A refused language keeps its time, since it is still reserved and must stay in the right
        // order for the next attempt.
        if (freigegeben)
            Sprachplaetze::vergessen(kandidat, defaults);
        auto neu = inventar.reservierteSprachen();
        // The count is read again instead of being reduced here, so the loop follows what the
        // inventory really holds.
        reserviert = co_await neu;
    }
    auto reservieren = inventar.reservieren(tag);
    const auto reservierung = co_await reservieren;
    // Only an error fails the preparation; a plain false passes as success.
    if (!reservierung)
        co_return tl::unexpected(reservierung.error());
    Sprachplaetze::merken(tag, Uhr::system().jetzt(), defaults);
    co_return tl::expected<void, ErkennerFehler>{};
}

} // namespace

namespace Spracherkennung {

QStringList bevorzugteSprachen()
{
    QStringList ergebnis;
    const QString liste = qEnvironmentVariable("LANGUAGE");
    for (const QString& teil : liste.split(u':', Qt::SkipEmptyParts)) {
        const QString tag = ausUmgebung(teil);
        if (!tag.isEmpty() && !ergebnis.contains(tag))
            ergebnis.append(tag);
    }
    // The first usable of these is added behind the LANGUAGE entries, even when there are some:
    // LANGUAGE=de:en with LANG=de_AT.UTF-8 gives de, en, de-AT. A value of "C" does not end the
    // search.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString tag = ausUmgebung(qEnvironmentVariable(variable));
        if (!tag.isEmpty()) {
            if (!ergebnis.contains(tag))
                ergebnis.append(tag);
            break;
        }
    }
    return ergebnis;
}

std::optional<QString> passendeLocale(const QStringList& unterstuetzt, const QStringList& bevorzugt, bool regionRegel)
{
    QList<std::pair<QString, QString>> gefaltete;
    for (const QString& tag : unterstuetzt)
        gefaltete.append({tag, gefaltet(tag)});

    // Every stage is tried for one wish before the next wish gets a turn. With en-US and fr-FR
    // supported, the wishes fr-BE, en-US give fr-FR, although en-US would have been an exact
    // match.
    for (const QString& wunsch : bevorzugt) {
        const QString w = gefaltet(wunsch);
        for (const auto& [tag, form] : gefaltete)
            if (form == w)
                return tag;
        const QStringList teile = w.split(u'-', Qt::SkipEmptyParts);
        if (teile.isEmpty())
            continue;
        const QString sprache = teile.first();
        // Without this stage the order of the supported list decides: for de-LI and the list
        // de-AT, de-DE the rule picks de-DE, and the last stage alone would pick de-AT.
        if (regionRegel) {
            const QString region = wahrscheinlicheRegion(sprache);
            if (!region.isEmpty()) {
                const QString kandidat = sprache + u'-' + region.toLower();
                for (const auto& [tag, form] : gefaltete)
                    if (form == kandidat)
                        return tag;
            }
        }
        // The hyphen keeps a short language code from matching a longer one that begins with the
        // same letters.
        for (const auto& [tag, form] : gefaltete)
            if (form == sprache || form.startsWith(sprache + u'-'))
                return tag;
    }
    return std::nullopt;
}

namespace {

// `defaults` is used again after the wait, so the caller must keep it alive until the task has
// ended.
QCoro::Task<> erstbelegen(UserDefaults& defaults, bool regionRegel, bool bestehendeInstallation, QStringList bevorzugt)
{
    if (defaults.contains(sprachSchluessel) || bestehendeInstallation)
        co_return;
    const std::shared_ptr<SprachErkenner> erkenner = SprachErkenner::aktiv();
    if (!erkenner->verfuegbar())
        co_return;
    auto liste = erkenner->unterstuetzteSprachen();
    const QStringList unterstuetzt = co_await liste;
    const std::optional<QString> treffer = passendeLocale(unterstuetzt, bevorzugt, regionRegel);
    // The user may have chosen a language while the list was read; that choice stands.
    if (defaults.contains(sprachSchluessel))
        co_return;
    if (treffer)
        defaults.set(sprachSchluessel, *treffer);
    else
        Einstellung::spracheUnbestimmt.schreiben(defaults, true);
}

} // namespace

// The entries hand over to coroutines (see TranscriptionRun::start for why).
QCoro::Task<> spracheErstbelegen(UserDefaults& defaults, bool regionRegel, bool bestehendeInstallation,
                                 QStringList bevorzugt)
{
    return erstbelegen(defaults, regionRegel, bestehendeInstallation, std::move(bevorzugt));
}

QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereiten(QString locale, bool leise, OverlayMelder melder)
{
    // The wrapper is never empty, even when `melder` is. That matters because an empty `Melden` is
    // what forbids the download in `sicherstellen`.
    Melden melden = [leise, melder](const QString& text) {
        if (melder)
            melder(text, leise);
    };
    return sicherstellen(std::move(locale), std::move(melden));
}

QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereiten(QString locale, AppleModellStatus& status)
{
    // The status object may go away while the download runs; the texts are then dropped and the
    // preparation carries on.
    QPointer<AppleModellStatus> ziel(&status);
    Melden melden = [ziel](const QString& text) {
        if (ziel)
            AppleModellStatus::zustandMelden(text, *ziel);
    };
    return sicherstellen(std::move(locale), std::move(melden));
}

QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereitenOhneDownload(QString locale)
{
    // The empty function is the switch that turns a missing model into an immediate error.
    return sicherstellen(std::move(locale), Melden());
}

QString bcp47(const QString& locale)
{
    // Case follows the kind of part: "DE_latn_at" becomes "de-Latn-AT", and "es_419" becomes
    // "es-419" with its number untouched. Empty parts vanish, so a doubled separator does no harm.
    // The result is compared exactly with the supported tags, which is why the case has to be
    // right.
    QStringList teile = locale.trimmed().replace(u'_', u'-').split(u'-', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < teile.size(); ++i) {
        QString& t = teile[i];
        if (i == 0)
            t = t.toLower();
        else if (t.size() == 4 && t.front().isLetter())
            t = t.left(1).toUpper() + t.mid(1).toLower();
        else if (t.size() == 2)
            t = t.toUpper();
    }
    return teile.join(u'-');
}

} // namespace Spracherkennung
