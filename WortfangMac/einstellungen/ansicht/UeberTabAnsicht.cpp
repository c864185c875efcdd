/*
 * Builds the "Über" page once and then keeps it in step with its state object. Clicks go straight
 * from the controls to `UeberTab`; its signal `geaendert` comes back to `aktualisieren`, which
 * rereads the changeable values and sets the controls from them. The view keeps no copy of that
 * state, so a new changeable control needs both a place in `aufbauen` and a line in
 * `aktualisieren`. Version, build date and links are read once, while building.
 */
#include "einstellungen/ansicht/UeberTabAnsicht.h"

#include "einstellungen/ansicht/TabBausteine.h"
#include "einstellungen/ansicht/VerweisZeile.h"
#include "werkbank/WerkbankAblesezeile.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankKippschalter.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace TabBausteine;

UeberTabAnsicht::UeberTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new UeberTab(std::move(umgebung), this))
{
    setObjectName(QStringLiteral("UeberTab"));
    // `aktualisieren` uses the widgets without checking them, so they must exist before the signal
    // is connected. The call at the end shows the initial state, for which no signal is awaited.
    aufbauen();
    connect(m_zustand, &UeberTab::geaendert, this, &UeberTabAnsicht::aktualisieren);
    aktualisieren();
}

void UeberTabAnsicht::aufbauen()
{
    const Seite s = seite(this);
    UeberTab* z = m_zustand;

    {
        const Abschnitt a = abschnitt(s, tr("Version"));
        m_version = new WerkbankAblesezeile(tr("Wortfang für Linux"), z->versionsText(), true);
        a.platte->hinzufuegen(m_version);
        // The separator is added together with the row, so an unknown build date leaves no two
        // separators in a row.
        if (const std::optional<QString> gebaut = z->bauDatum()) {
            a.platte->hinzufuegen(new WerkbankTrenner);
            a.platte->hinzufuegen(new WerkbankAblesezeile(tr("Gebaut"), *gebaut, true));
        }
        a.platte->hinzufuegen(new WerkbankTrenner);
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(9);
        m_update = new WerkbankTaste(tr("Nach Updates suchen …"));
        connect(m_update, &WerkbankTaste::clicked, z, &UeberTab::nachUpdatesSuchen);
        m_beenden = new WerkbankTaste(tr("Wortfang beenden"));
        connect(m_beenden, &WerkbankTaste::clicked, z, &UeberTab::beenden);
        r->addWidget(m_update);
        r->addStretch(1);
        r->addWidget(m_beenden);
        reihe->setMinimumHeight(zeilenHoehe);
        a.platte->hinzufuegen(reihe);
    }

    {
        const Abschnitt a = abschnitt(s, tr("Hilfe & Rechtliches"));
        for (const UeberTab::Verweis& v : z->verweise()) {
            // The row shows host and path; scheme, query and fragment are left to the tooltip.
            const QString ziel = v.adresse.host() + v.adresse.path(QUrl::FullyEncoded);
            auto* zeile = new VerweisZeile(v.titel, ziel, QStringLiteral("↗"));
            zeile->setToolTip(v.adresse.toString());
            // The slot runs long after this loop, so it captures a copy of the address and not the
            // loop's reference.
            const QUrl adresse = v.adresse;
            connect(zeile, &VerweisZeile::clicked, z, [z, adresse] { z->oeffnen(adresse); });
            // Separators stand between rows: the first link has none above it. The check must come
            // before the append, which makes the list non-empty.
            if (!m_verweise.isEmpty())
                a.platte->hinzufuegen(new WerkbankTrenner);
            m_verweise.append(zeile);
            a.platte->hinzufuegen(zeile);
        }
        // Without the resource the row is left out.
        if (QFile::exists(UeberTab::lizenzRessource())) {
            const QString name = QFileInfo(UeberTab::lizenzRessource()).fileName();
            m_lizenz = new VerweisZeile(tr("Lizenzen Dritter"), name, QStringLiteral("≡"));
            m_lizenz->setToolTip(name);
            connect(m_lizenz, &VerweisZeile::clicked, z, [z] { z->lizenzenOeffnen(); });
            // Without links the licence row is the first on the card and needs no separator.
            if (!m_verweise.isEmpty())
                a.platte->hinzufuegen(new WerkbankTrenner);
            a.platte->hinzufuegen(m_lizenz);
        }
    }

    {
        const Abschnitt a = abschnitt(s, tr("Datenschutz"));
        m_konfiguration = new WerkbankKippschalter(tr("Konfiguration abrufen"));
        connect(m_konfiguration, &WerkbankKippschalter::clicked, z, &UeberTab::setKonfigurationAbrufen);
        a.platte->hinzufuegen(m_konfiguration);
        // `abschnitt` takes one footnote at most, so these go into the section's own layout, below
        // the card. They are not reachable through `fuss`, which stays null.
        for (const QString& fuss : z->datenschutzFussnoten(QStringLiteral(WORTFANG_WEBSEITE)))
            a.widget->layout()->addWidget(new WerkbankFusstext(fuss, false, a.widget));
    }

    {
        const Abschnitt a = abschnitt(
            s, tr("Diagnose"),
            tr("Das Diagnose-Log bleibt auf diesem Rechner. Es enthält Zustände und Fehler, keine Diktate — je Diktat "
               "nur Dauer, Modus und die App, in die du diktiert hast (Kennung und Art, etwa „Mail“). „Fehlerbericht "
               "sichern“ legt es zusammen mit der Version und dem letzten Absturzbericht als Textdatei ab, den Ort "
               "wählst du — gesendet wird nichts."));
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 0, 0, 0);
        m_bericht = new WerkbankTaste(tr("Fehlerbericht sichern"));
        // A QCoro task starts at once and runs on after its handle is dropped. The slot thus
        // returns when the task first waits, for instance for a file dialog, and the window stays
        // usable.
        connect(m_bericht, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->berichtSichern(); });
        r->addWidget(m_bericht);
        r->addStretch(1);
        reihe->setMinimumHeight(zeilenHoehe);
        a.platte->hinzufuegen(reihe);
        // Kept in a member because it is shown and hidden together with the message below it.
        m_berichtTrenner = new WerkbankTrenner;
        a.platte->hinzufuegen(m_berichtTrenner);
        m_berichtMeldung = new Meldung;
        a.platte->hinzufuegen(m_berichtMeldung);
    }
    // Must follow the last section, as the stretch it adds marks the column's end.
    seiteAbschliessen(s);
}

void UeberTabAnsicht::aktualisieren()
{
    UeberTab* z = m_zustand;
    // Everything is set anew from the state, whatever changed, so repeated calls do no harm.
    m_update->setEnabled(z->kannPruefen());
    {
        // Setting the switch from the state must not look like a change by the user and be written
        // back. The blocker holds to the end of this block.
        const QSignalBlocker stumm(m_konfiguration);
        const std::optional<QString> gesperrt = UeberTab::abrufGesperrt(QStringLiteral(WORTFANG_WEBSEITE));
        // A lock wins over the setting: with fetching switched on but locked, the switch shows off
        // and disabled, with the reason as its tooltip. The stored setting is not touched.
        m_konfiguration->setChecked(!gesperrt && z->konfigurationAbrufen());
        m_konfiguration->setEnabled(!gesperrt);
        m_konfiguration->setToolTip(gesperrt.value_or(QString()));
    }
    m_bericht->setEnabled(!z->berichtLaeuft());
    const std::optional<QString>& quittung = z->berichtQuittung();
    m_berichtTrenner->setVisible(quittung.has_value());
    m_berichtMeldung->setVisible(quittung.has_value());
    // Without a receipt this clears the hidden message, so no old text returns with the next one.
    m_berichtMeldung->setzen(quittung.value_or(QString()), z->berichtFehlgeschlagen());
}

#include "moc_UeberTabAnsicht.cpp"
