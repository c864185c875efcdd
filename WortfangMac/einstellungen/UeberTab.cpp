/*
 * Supplies the page with version, links, licences, the switch for fetching the configuration, and
 * the error report. Services arrive through `m_umgebung` and are tested before use, so without one
 * its action does nothing or a fallback text stands in. A view learns of changes through
 * `geaendert`, which follows the updater, the fetch setting and the steps of a report. A report
 * goes through the save dialog, then `berichtAblegen` in the background, then a receipt for the
 * user; `m_berichtLaeuft` keeps a second one out meanwhile.
 */
#include "einstellungen/UeberTab.h"

#include "aktualisierung/WortfangUpdater.h"
#include "diktat/MacDiktatController.h"
#include "einstellungen/Dialoge.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Hintergrund.h"
#include "grund/Pfade.h"
#include "grund/RemoteFlags.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/MacMotor.h"
#include "textregeln/Anzeigesprache.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

// A page on the maker's site, `pfad` below its root.
QUrl seite(const QUrl& basis, const QString& pfad)
{
    QUrl s = basis;
    QString p = s.path();
    // Trailing slashes go because `pfad` brings its own: "/app/" with "/faq.html" gives
    // "/app/faq.html". With an empty `pfad` the address simply ends without a slash.
    while (p.endsWith(u'/'))
        p.chop(1);
    s.setPath(p + pfad);
    return s;
}

// The maker's site, when `webseite` is a plain https address; without one there is no page to open.
std::optional<QUrl> basisAdresse(const QString& webseite)
{
    const QUrl basis(webseite.trimmed(), QUrl::StrictMode);
    // Query and fragment are refused because `seite` replaces only the path: either would be
    // carried along into the address of every page.
    if (!basis.isValid() || basis.scheme() != u"https" || basis.host().isEmpty() || basis.hasQuery() ||
        basis.hasFragment())
        return std::nullopt;
    return basis;
}

} // namespace

UeberTab::UeberTab(EinstellungsUmgebung umgebung, QObject* parent)
    : QObject(parent)
    , m_umgebung(std::move(umgebung))
{
    if (m_umgebung.updater)
        connect(m_umgebung.updater, &WortfangUpdater::kannPruefenGeaendert, this, [this] { Q_EMIT geaendert(); });
    // Read once the write is done: a write may come from inside a reader (the mode-id migration).
    connect(
        &Einstellung::speicher(), &UserDefaults::changed, this,
        [this](const QString& schluessel) {
            // The store reports changes of any setting; only this one is shown here, so the others
            // cause no redraw.
            if (Einstellung::labsAbrufAktiv.ist(schluessel))
                Q_EMIT geaendert();
        },
        Qt::QueuedConnection);
}

UeberTab::~UeberTab()
{
    // A report still waiting for its dialog or its file finds `gilt()` false afterwards and stops
    // before using this object.
    m_lebensdauer.abbrechen();
}

// ---- Version ----

QString UeberTab::versionsNummer()
{
    return QStringLiteral(WORTFANG_VERSION);
}

QString UeberTab::versionsText() const
{
    return formatiert(tr("Version %1$@"), {versionsNummer()});
}

std::optional<QString> UeberTab::bauDatum() const
{
    // Both a missing source and an invalid time give none, so no caller has to format an invalid
    // date.
    const std::optional<QDateTime> zeit = m_umgebung.bauZeit ? m_umgebung.bauZeit() : std::nullopt;
    if (!zeit || !zeit->isValid())
        return std::nullopt;
    const QDateTime lokal = zeit->toLocalTime();
    return Anzeigesprache::datum(lokal.date()) + QStringLiteral(", ") +
           Anzeigesprache::gebiet().toString(lokal.time(), QLocale::ShortFormat);
}

bool UeberTab::kannPruefen() const
{
    return m_umgebung.updater && m_umgebung.updater->kannPruefen();
}

void UeberTab::nachUpdatesSuchen()
{
    if (m_umgebung.updater)
        m_umgebung.updater->nachUpdatesSuchen();
}

void UeberTab::beenden()
{
    if (m_umgebung.beenden)
        m_umgebung.beenden();
}

// ---- Links and licences ----

std::optional<QUrl> UeberTab::hilfeAdresse(const QString& webseite)
{
    const std::optional<QUrl> basis = basisAdresse(webseite);
    if (!basis)
        return std::nullopt;
    // The fragment is set after the path is built; it picks the section within the help page.
    QUrl hilfe = seite(*basis, QStringLiteral("/faq.html"));
    hilfe.setFragment(QStringLiteral("mac"));
    return hilfe;
}

QList<UeberTab::Verweis> UeberTab::verweise(const QString& webseite)
{
    // Without an https site there is no page to open: no dead link.
    const std::optional<QUrl> basis = basisAdresse(webseite);
    if (!basis)
        return {};
    QList<Verweis> liste{{tr("Website"), seite(*basis, QString())}};
    if (const std::optional<QUrl> hilfe = hilfeAdresse(webseite))
        liste.append({tr("Hilfe"), *hilfe});
    liste.append({tr("Datenschutzerklärung"), seite(*basis, QStringLiteral("/datenschutz.html"))});
    liste.append({tr("Impressum & Kontakt"), seite(*basis, QStringLiteral("/impressum.html"))});
    return liste;
}

QList<UeberTab::Verweis> UeberTab::verweise() const
{
    return verweise(QStringLiteral(WORTFANG_WEBSEITE));
}

void UeberTab::oeffnen(const QUrl& adresse)
{
    if (m_umgebung.arbeitsflaeche)
        m_umgebung.arbeitsflaeche->oeffnen(adresse);
}

std::optional<QString> UeberTab::lizenzenOeffnen()
{
    // Without the embedded text there is nothing to show; none tells the caller so before a file
    // is touched.
    if (!QFile::exists(lizenzRessource()))
        return std::nullopt;
    // The private temporary folder (0700): no other user can put a file of that name in the way.
    const QString ziel = QDir(Pfade::tempOrdner()).filePath(lizenzDateiName());
    // `QFile::copy` does not overwrite, so the copy of an earlier call has to be removed or every
    // later call would fail. That copy was left read-only, hence the write permission first.
    if (QFile::exists(ziel)) {
        QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(ziel);
    }
    QFile quelle(lizenzRessource());
    if (!quelle.copy(ziel)) {
        DiagnoseLog::schreiben(QStringLiteral("Lizenzen: Kopie fehlgeschlagen — ") + quelle.errorString());
        return std::nullopt;
    }
    // Read-only for everyone, so a viewer can show the text but not save over it.
    QFile::setPermissions(ziel, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    if (m_umgebung.arbeitsflaeche)
        m_umgebung.arbeitsflaeche->oeffnen(QUrl::fromLocalFile(ziel));
    // The path is returned even when there was no `arbeitsflaeche` to open it: it says that the
    // copy exists, not that it is on screen.
    return ziel;
}

// ---- Remote configuration ----

bool UeberTab::konfigurationAbrufen() const
{
    return RemoteFlags::abrufAktiv();
}

std::optional<QString> UeberTab::abrufGesperrt(const QString& webseite)
{
    // The same test as for the links, so the switch is blocked exactly when there is no page to
    // link to.
    if (basisAdresse(webseite))
        return std::nullopt;
    return tr("In dieser Ausgabe ist keine Website eingetragen — es gibt nichts abzurufen.");
}

void UeberTab::setKonfigurationAbrufen(bool an)
{
    // An unchanged value is neither written nor followed by a fetch, so a view may set the switch
    // again while it redraws.
    if (an == konfigurationAbrufen())
        return;
    // Written before the question below, which reads the setting back: a fetch is asked for only
    // if it is really on. `geaendert` is not sent here; the constructor's listener on the store
    // does that.
    Einstellung::labsAbrufAktiv.schreiben(an);
    // Off only stops later fetches; flags fetched before stay.
    if (an && RemoteFlags::abrufAktiv() && m_umgebung.flagsAbrufen)
        m_umgebung.flagsAbrufen();
}

std::optional<QUrl> UeberTab::updateFeed() const
{
    // What the updater itself decided when it started, so the text and the checks never disagree.
    const UpdateSteuerung* steuerung = m_umgebung.updater ? m_umgebung.updater->steuerung() : nullptr;
    // No updater, one without a control object and one without a feed all count as no feed.
    if (!steuerung || !steuerung->hatFeed())
        return std::nullopt;
    return steuerung->feed();
}

QStringList UeberTab::datenschutzFussnoten(const QString& webseite, const std::optional<QUrl>& feed)
{
    const QUrl basis(webseite.trimmed());
    const QString host = basis.scheme() == u"https" ? basis.host() : QString();
    const QString feedHost = feed ? feed->host() : QString();
    // Site and feed are independent. Without either, one sentence covers both; otherwise the list
    // has two entries, the first about the configuration and the second about the update check.
    if (host.isEmpty() && feedHost.isEmpty())
        return {tr("In dieser Ausgabe ist keine Website eingetragen: Wortfang holt keine Konfiguration ab und fragt "
                   "nirgends nach einer neuen Version.")};
    QStringList fussnoten;
    if (host.isEmpty())
        fussnoten.append(tr("In dieser Ausgabe ist keine Website eingetragen: Wortfang holt keine Konfiguration ab."));
    else
        fussnoten.append(formatiert(
            tr("Wortfang holt beim Start, alle 30 Minuten und beim Öffnen seiner Fenster eine kleine "
               "Konfigurationsdatei von %1$@ — sie enthält den Notaus für „Mit ChatGPT verbinden“ und die "
               "aktuellen Modell-Namen. Dabei sieht der Server deine IP-Adresse. Aus heißt: kein Abruf — der "
               "Notaus erreicht dich dann nicht mehr."),
            {host}));
    // The check sends no version of its own (the feed is compared here) and installs nothing: a
    // new version is only announced, with the way to its download page.
    if (feedHost.isEmpty())
        fussnoten.append(tr("In dieser Ausgabe ist keine Update-Adresse eingetragen: Wortfang fragt nirgends nach "
                            "einer neuen Version."));
    else
        fussnoten.append(formatiert(tr("Einmal am Tag fragt Wortfang bei %1$@ nach einer neuen Version. Dabei sieht "
                                       "der Server deine IP-Adresse. Installiert wird nichts: Eine neue Version zeigt "
                                       "Wortfang nur an, mit dem Weg zur Download-Seite."),
                                    {feedHost}));
    return fussnoten;
}

// ---- Error report ----

QString UeberTab::berichtDateiname(const QDateTime& zeit)
{
    // Digits and the 24-hour clock do not follow the user's locale; the time zone does.
    const QDateTime lokal = zeit.toLocalTime();
    // A report made at 14:05 ends in "-1405.txt". Seconds are not part of the name, so two reports
    // within one minute are offered the same one.
    return QStringLiteral("Wortfang-Fehlerbericht-") + QLocale::c().toString(lokal, QStringLiteral("yyyy-MM-dd-HHmm")) +
           QStringLiteral(".txt");
}

QString UeberTab::berichtGesichertText(const QString& datei, const QString& webseite)
{
    const QString name = QFileInfo(datei).fileName();
    // Only a build with the maker's site shows the contact row.
    if (verweise(webseite).isEmpty())
        return formatiert(tr("„%1$@“ ist gesichert, gesendet wurde nichts."), {name});
    return formatiert(tr("„%1$@“ ist gesichert, gesendet wurde nichts. Weitergeben kannst du ihn über den Kontakt "
                         "unter „Hilfe & Rechtliches“."),
                      {name});
}

QList<Fehlerbericht::Zeile> UeberTab::berichtKopf() const
{
    const MacMotor motor = MacMotor::aktuell();
    // The row names are fixed and not translated, so a report reads the same in every interface
    // language.
    return {{QStringLiteral("Version"), versionsNummer()},
            {QStringLiteral("Gebaut"), bauDatum().value_or(QStringLiteral("unbekannt"))},
            {QStringLiteral("Erkennung"), motor.label() + QStringLiteral(" (") + motor.kennung() + u')'},
            {QStringLiteral("Mikrofon"),
             m_umgebung.controller ? m_umgebung.controller->mikrofonMenueTitel() : QStringLiteral("unbekannt")}};
}

// Static and fed only by its arguments, because it runs on a background thread while the tab may
// be destroyed. The result holds either the file or the reason it was not written.
UeberTab::BerichtAblage UeberTab::berichtAblegen(const QString& ziel, const QList<Fehlerbericht::Zeile>& kopf,
                                                 const QString& prozess, const QDateTime& datum)
{
    const QString text = Fehlerbericht::erstellen(kopf, datum, Pfade::absturzOrdner(), prozess);
    // It holds the diagnose logs, which are the user's alone: so is the report, wherever it goes.
    const auto fehler = AtomareDatei::schreiben(ziel, text.toUtf8(), {AtomareDatei::Haltbarkeit::dauerhaft, 0600});
    // An empty result means success here: the writer returns an error or nothing.
    if (!fehler)
        return {ziel, QString()};
    DiagnoseLog::schreiben(QStringLiteral("Fehlerbericht nicht gesichert — errno ") +
                           QString::number(fehler->fehlernummer) + QStringLiteral(" · nicht geschrieben: ") +
                           fehler->grund());
    return {std::nullopt, fehler->grund()};
}

QCoro::Task<> UeberTab::berichtSichern()
{
    // Also turns away a second call while the dialog is still open, since the flag is set before
    // it is shown.
    if (m_berichtLaeuft || !m_umgebung.dialoge)
        co_return;
    const SchwacherBesitzer<UeberTab> w(this, m_lebensdauer);
    m_berichtLaeuft = true;
    // The old receipt goes at once, so the outcome of the last report is not taken for that of
    // this one.
    m_berichtQuittung.reset();
    Q_EMIT geaendert();

    // Taken once and used for both the file name and the report, so the two agree however long the
    // dialog stays open.
    const QDateTime zeit = m_umgebung.uhr ? m_umgebung.uhr->jetzt() : QDateTime::currentDateTime();
    const QString schreibtisch = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString name = berichtDateiname(zeit);
    // Without a desktop folder only the bare name is suggested, and the dialog decides on the
    // folder.
    const QString vorschlag = QDir(schreibtisch).exists() ? QDir(schreibtisch).filePath(name) : name;
    // Collected here and not in the background job, because it reads the controller and the
    // updater's surroundings through members of this object.
    const QList<Fehlerbericht::Zeile> kopf = berichtKopf();

    Dialoge* dialoge = m_umgebung.dialoge;
    QCoro::Task<std::optional<QString>> frage = dialoge->speichernUnter(vorschlag, tr("Text (*.txt)"));
    const std::optional<QString> ziel = co_await frage;
    // Has to come before any member is used: the tab may have been closed while the dialog was
    // open.
    if (!w.gilt())
        co_return;
    // Cancelled: the flag must be released here too, or no further report could be started.
    if (!ziel || ziel->isEmpty()) {
        m_berichtLaeuft = false;
        Q_EMIT geaendert();
        co_return;
    }

    const QString pfad = *ziel;
    // The job gets copies of path, head and time and no pointer to the tab, so it can finish the
    // file even after the tab is gone.
    QFuture<BerichtAblage> arbeit =
        imHintergrund([pfad, kopf, zeit] { return berichtAblegen(pfad, kopf, prozessName(), zeit); });
    const BerichtAblage ablage = co_await arbeit;
    if (!w.gilt())
        co_return;
    m_berichtLaeuft = false;
    // The receipt and its failure mark are set together before `geaendert`, so a view never draws
    // a success text as an error or the reverse.
    if (ablage.datei) {
        m_berichtFehlgeschlagen = false;
        m_berichtQuittung = berichtGesichertText(*ablage.datei, QStringLiteral(WORTFANG_WEBSEITE));
        if (m_umgebung.arbeitsflaeche)
            m_umgebung.arbeitsflaeche->zeigen(*ablage.datei);
    } else {
        m_berichtFehlgeschlagen = true;
        m_berichtQuittung = formatiert(tr("Fehlerbericht nicht gesichert: %1$@"), {ablage.fehler});
    }
    Q_EMIT geaendert();
}

#include "moc_UeberTab.cpp"
