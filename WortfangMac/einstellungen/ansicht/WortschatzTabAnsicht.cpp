/*
 * Builds the vocabulary tab and connects its fields with the WortschatzTab object that holds the
 * state. Input goes to that object through its setters and actions; its signal geaendert comes
 * back to aktualisieren(), which brings the widgets into line with the state. Since the same
 * widgets both send and receive, each write back is kept from counting as new input, by the choice
 * of signal or by a QSignalBlocker. The WebDAV fields are the exception: they are filled once and
 * read when saving.
 */
#include "einstellungen/ansicht/WortschatzTabAnsicht.h"

#include "einstellungen/ansicht/TabBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankKippschalter.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace TabBausteine;

WortschatzTabAnsicht::WortschatzTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new WortschatzTab(std::move(umgebung), this))
{
    setObjectName(QStringLiteral("WortschatzTab"));
    // Has to come before the connect and the first load, since aktualisieren() uses the widgets
    // without checking for null.
    aufbauen();
    connect(m_zustand, &WortschatzTab::geaendert, this, &WortschatzTabAnsicht::aktualisieren);
    // The constructor does not call aktualisieren() itself; the view is brought up to date when
    // the state reports geaendert.
    m_zustand->regelnLaden();
}

void WortschatzTabAnsicht::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Loads again at every show, so that rules changed while the tab was hidden are picked up.
    m_zustand->regelnLaden();
}

// Runs once, from the constructor. Each block builds one section from top to bottom, so the order
// of the blocks is the order on the page.
void WortschatzTabAnsicht::aufbauen()
{
    const Seite s = seite(this);
    WortschatzTab* z = m_zustand;

    {
        const Abschnitt a = abschnitt(
            s, tr("Neue Ersetzung"),
            tr("Oben, was die Erkennung liefert — unten, was stattdessen stehen soll. Mehrere gesprochene Varianten "
               "trennst du mit Komma: „wort fang, word fang“ → „Wortfang“. Groß-/Kleinschreibung spielt beim Erkennen "
               "keine Rolle."));
        m_von = new QLineEdit;
        m_von->setPlaceholderText(tr("z. B. wort fang, word fang"));
        m_von->setMinimumWidth(260);
        // textEdited comes from typing and not from setText(), so the update in aktualisieren()
        // does not run back into the state.
        connect(m_von, &QLineEdit::textEdited, z, &WortschatzTab::setNeuVon);
        a.platte->hinzufuegen(zeile(tr("Gesprochen"), m_von));
        m_zu = new QLineEdit;
        m_zu->setPlaceholderText(tr("z. B. Wortfang"));
        m_zu->setMinimumWidth(260);
        connect(m_zu, &QLineEdit::textEdited, z, &WortschatzTab::setNeuZu);
        // Return goes straight to hinzufuegen(), past the button and its enabled state.
        connect(m_zu, &QLineEdit::returnPressed, z, &WortschatzTab::hinzufuegen);
        a.platte->hinzufuegen(zeile(tr("Stattdessen"), m_zu));
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 4, 0, 0);
        m_hinzufuegen = new WerkbankTaste(tr("Ersetzung hinzufügen"));
        connect(m_hinzufuegen, &WerkbankTaste::clicked, z, &WortschatzTab::hinzufuegen);
        r->addWidget(m_hinzufuegen);
        r->addStretch(1);
        a.platte->hinzufuegen(reihe);
        m_lernHinweis = text(QString(), Farbpalette::tinteMittel(), 11);
        m_lernHinweis->setContentsMargins(0, 6, 0, 0);
        a.platte->hinzufuegen(m_lernHinweis);
    }

    {
        const Abschnitt a = abschnitt(
            s, tr("Deine Ersetzungen"),
            tr("Ersetzungen sind das verlässliche Werkzeug: Sie greifen garantiert und exakt — lokal auf diesem "
               "Rechner, "
               "vor der KI-Politur und danach noch einmal, damit die KI korrigierte Schreibweisen nicht zurückdreht."));
        m_leer = text(tr("Noch keine Ersetzungen."), Farbpalette::tinteMittel());
        a.platte->hinzufuegen(m_leer);
        // The rules get a container of their own with a layout, so that regelnZeigen() can swap
        // the rows without touching the rest of the section.
        auto* liste = new QWidget;
        m_regelListe = new QVBoxLayout(liste);
        m_regelListe->setContentsMargins(0, 0, 0, 0);
        m_regelListe->setSpacing(0);
        a.platte->hinzufuegen(liste);
    }

    {
        const Abschnitt a = abschnitt(
            s, tr("Wörterbuch"),
            tr("Eigene Fachbegriffe, Produkt- und Kundennamen (durch Komma oder Zeilenumbruch getrennt). Das "
               "Wörterbuch "
               "ist ein Hinweis an Erkennung und KI-Politur: Es erhöht die Trefferchance, garantiert sie aber nicht. "
               "Sparsam einsetzen: wenige, wirklich wichtige Begriffe wirken am besten (zu viele verwässern die "
               "Wirkung). Für garantierte Schreibweisen nimm Ersetzungen."));
        m_vokabular = new QPlainTextEdit;
        m_vokabular->setPlaceholderText(tr("z. B. Vercel, Supabase, Claude Code …"));
        m_vokabular->setAccessibleName(tr("Wörterbuch"));
        // Terms are separated by commas; Tab leaves the field like any other.
        m_vokabular->setTabChangesFocus(true);
        // The height follows the font, from 4 to 12 lines plus 12 for the edges. With a line
        // spacing of 16 that is 76 to 204.
        const int zeile = m_vokabular->fontMetrics().lineSpacing();
        m_vokabular->setMinimumHeight(4 * zeile + 12);
        m_vokabular->setMaximumHeight(12 * zeile + 12);
        // Unlike textEdited this signal also comes when the program sets the text, which is why
        // aktualisieren() blocks it while writing.
        connect(m_vokabular, &QPlainTextEdit::textChanged, z,
                [this] { m_zustand->setVokabular(m_vokabular->toPlainText()); });
        a.platte->hinzufuegen(m_vokabular);
    }

    {
        const Abschnitt a = abschnitt(s, tr("Abgleich"),
                                      tr("Gleicht Ersetzungen und Wörterbuch über deinen WebDAV-Ordner mit deinen "
                                         "anderen Geräten ab. API-Schlüssel werden nie übertragen."));
        m_sync = new WerkbankKippschalter(tr("Wortschatz über WebDAV abgleichen"));
        connect(m_sync, &WerkbankKippschalter::clicked, z, &WortschatzTab::setSyncAktiv);
        a.platte->hinzufuegen(m_sync);
        a.platte->hinzufuegen(new WerkbankTrenner);
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 0, 0, 0);
        m_abgleichen = new WerkbankTaste(tr("Jetzt abgleichen"));
        // The task object is dropped at the end of the lambda, but the coroutine started by the
        // call runs on to its end. Its outcome reaches the view through the state and not through
        // a return value.
        connect(m_abgleichen, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->jetztAbgleichen(); });
        r->addWidget(m_abgleichen);
        r->addStretch(1);
        m_zuletzt = text(QString(), Farbpalette::tinteMittel(), 11);
        m_zuletzt->setWordWrap(false);
        r->addWidget(m_zuletzt);
        reihe->setMinimumHeight(zeilenHoehe);
        a.platte->hinzufuegen(reihe);
        m_syncFehler = text(QString(), Farbpalette::signalText(), 11);
        a.platte->hinzufuegen(m_syncFehler);
    }

    {
        const Abschnitt a = abschnitt(
            s, tr("WebDAV-Ordner"),
            tr("Ein Ordner auf einem WebDAV-Server, etwa in Nextcloud: dorthin legt Wortfang eine kleine Datei mit "
               "Ersetzungen und Wörterbuch. Das Passwort liegt nur im Schlüsselbund dieses Rechners."));
        m_webdavAdresse = new QLineEdit;
        m_webdavAdresse->setPlaceholderText(tr("z. B. https://cloud.example/remote.php/dav/files/name/Wortfang"));
        m_webdavAdresse->setMinimumWidth(300);
        m_webdavAdresse->setAccessibleName(tr("Adresse"));
        a.platte->hinzufuegen(zeile(tr("Adresse"), m_webdavAdresse));
        m_webdavBenutzer = new QLineEdit;
        m_webdavBenutzer->setMinimumWidth(300);
        m_webdavBenutzer->setAccessibleName(tr("Benutzer"));
        // Another server or user needs its own password: the field says so while either is typed.
        for (QLineEdit* feld : {m_webdavAdresse, m_webdavBenutzer})
            connect(feld, &QLineEdit::textEdited, this, &WortschatzTabAnsicht::passwortPlatzhalterZeigen);
        a.platte->hinzufuegen(zeile(tr("Benutzer"), m_webdavBenutzer));
        m_webdavPasswort = new QLineEdit;
        m_webdavPasswort->setEchoMode(QLineEdit::Password);
        m_webdavPasswort->setMinimumWidth(300);
        m_webdavPasswort->setAccessibleName(tr("Passwort"));
        a.platte->hinzufuegen(zeile(tr("Passwort"), m_webdavPasswort));
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 4, 0, 0);
        m_webdavSichern = new WerkbankTaste(tr("Sichern"));
        // Here too the coroutine outlives its task object; webdavSichernLassen() handles the
        // result itself.
        connect(m_webdavSichern, &WerkbankTaste::clicked, this, [this] { QCoro::Task<> t = webdavSichernLassen(); });
        r->addWidget(m_webdavSichern);
        r->addStretch(1);
        a.platte->hinzufuegen(reihe);
        m_webdavMeldung = new Meldung;
        a.platte->hinzufuegen(m_webdavMeldung);
        // The stored values are entered here and not in aktualisieren(), so a change elsewhere in
        // the state does not overwrite a half-typed address or user.
        m_webdavAdresse->setText(z->webdavAdresse());
        m_webdavBenutzer->setText(z->webdavBenutzer());
    }
    seiteAbschliessen(s);
}

// Rebuilds the rows from the rules, all of them or none. m_gezeigteRegeln remembers what is on
// screen, and m_regelZeilen holds one widget for each of its entries.
void WortschatzTabAnsicht::regelnZeigen()
{
    // aktualisieren() comes here on every change of the state, also when the rules are untouched.
    // Without this exit each one would build the whole list again.
    if (m_zustand->regeln() == m_gezeigteRegeln && m_regelZeilen.size() == m_gezeigteRegeln.size())
        return;
    m_gezeigteRegeln = m_zustand->regeln();
    // Later, not now: the click that deleted a rule may still run in one of these rows.
    for (QWidget* alt : m_regelZeilen) {
        // A row waiting for deletion still sits in the layout, but hidden it takes no space. It
        // also can no longer be clicked, which matters because its button holds an index into the
        // old list.
        alt->hide();
        alt->deleteLater();
    }
    m_regelZeilen.clear();
    for (int i = 0; i < m_gezeigteRegeln.size(); ++i) {
        const Ersetzungsregel& regel = m_gezeigteRegeln.at(i);
        auto* z = new QWidget;
        auto* r = new QHBoxLayout(z);
        r->setContentsMargins(0, 2, 0, 2);
        r->setSpacing(10);
        r->addWidget(text(regel.von, Farbpalette::tinteMittel()), 0, Qt::AlignVCenter);
        // Counts the further spoken forms beside the first: a rule with two entries in varianten
        // shows +2. Without any, the row has no counter.
        if (regel.varianten && !regel.varianten->isEmpty())
            r->addWidget(text(u'+' + QString::number(regel.varianten->size()), Farbpalette::etikett(), 10));
        r->addWidget(text(QStringLiteral("→"), Farbpalette::etikett(), 10));
        QLabel* ziel = text(regel.zu, Farbpalette::tinte());
        QFont mittel = ziel->font();
        mittel.setWeight(QFont::Medium);
        ziel->setFont(mittel);
        r->addWidget(ziel, 1);
        auto* weg = new QToolButton;
        weg->setAutoRaise(true);
        weg->setText(QStringLiteral("⊖"));
        weg->setToolTip(tr("Ersetzung löschen"));
        weg->setAccessibleName(tr("Ersetzung löschen"));
        WerkbankFarbBindung::binden(weg, QPalette::ButtonText, Farbpalette::tinteMittel());
        // The button keeps the position, not the rule. This holds because a changed list rebuilds
        // all rows: after position 0 of three is deleted, the other two get new buttons with 0 and
        // 1.
        connect(weg, &QToolButton::clicked, m_zustand, [this, i] { m_zustand->loeschen(i); });
        r->addWidget(weg);
        z->setToolTip(WortschatzTab::regelTooltip(regel));
        m_regelListe->addWidget(z);
        m_regelZeilen.append(z);
    }
}

// Carries the whole state into the widgets after each geaendert. It must not cause a new change on
// the way, or the two would call each other in a circle.
void WortschatzTabAnsicht::aktualisieren()
{
    WortschatzTab* z = m_zustand;
    // setText() puts the cursor at the end, so writing back the same text would disturb someone
    // typing in the middle.
    if (m_von->text() != z->neuVon())
        m_von->setText(z->neuVon());
    if (m_zu->text() != z->neuZu())
        m_zu->setText(z->neuZu());
    m_hinzufuegen->setEnabled(z->kannHinzufuegen());
    m_lernHinweis->setVisible(z->lernHinweis().has_value());
    m_lernHinweis->setText(z->lernHinweis().value_or(QString()));
    WerkbankFarbBindung::binden(m_lernHinweis, QPalette::WindowText,
                                z->lernHinweisIstWarnung() ? Farbpalette::signalText() : Farbpalette::tinteMittel());

    m_leer->setVisible(z->regeln().isEmpty());
    regelnZeigen();

    // Only a text written elsewhere (the sync, another window) replaces what the field shows.
    if (m_vokabular->toPlainText() != z->vokabular()) {
        // Without the blocker setPlainText() would send the text back to setVokabular() as if the
        // user had typed it.
        const QSignalBlocker stumm(m_vokabular);
        m_vokabular->setPlainText(z->vokabular());
    }

    {
        // Showing the stored state must not look like a switch by the user.
        const QSignalBlocker stumm(m_sync);
        m_sync->setChecked(z->syncAktiv());
    }
    m_abgleichen->setEnabled(z->syncAktiv());
    const std::optional<QString> zuletzt = z->letzterAbgleichText();
    m_zuletzt->setVisible(zuletzt.has_value());
    m_zuletzt->setText(zuletzt.value_or(QString()));
    const std::optional<QString> fehler = z->syncFehler();
    // An error is shown while the sync is on; switched off, it stays hidden even if the state
    // still holds one.
    m_syncFehler->setVisible(z->syncAktiv() && fehler.has_value());
    // Without an error the label holds just the warning sign, but the line above has then hidden
    // it.
    m_syncFehler->setText(QStringLiteral("⚠ ") + fehler.value_or(QString()));

    passwortPlatzhalterZeigen();
    // Locked while a save is running, so a second click does not start another beside it.
    m_webdavSichern->setEnabled(!z->sichertGerade());
    m_webdavMeldung->setVisible(z->webdavMeldung().has_value());
    m_webdavMeldung->setzen(z->webdavMeldung().value_or(QString()), z->webdavFehler());
}

// Asks with the text in the fields and not with the stored values, so the hint already fits an
// address or user that has not been saved. It runs on typing and at each update.
void WortschatzTabAnsicht::passwortPlatzhalterZeigen()
{
    platzhalterSetzen(m_webdavPasswort,
                      m_zustand->passwortPlatzhalter(m_webdavAdresse->text(), m_webdavBenutzer->text()));
}

// Hands the typed values to the state and waits for the answer without blocking the window. After
// a failed save the password stays in its field for another try.
QCoro::Task<> WortschatzTabAnsicht::webdavSichernLassen()
{
    // The keychain may take a while (an unlock prompt): the window goes on meanwhile.
    const QPointer<WortschatzTabAnsicht> selbst(this);
    auto sichern =
        m_zustand->webdavSichern(m_webdavAdresse->text(), m_webdavBenutzer->text(), m_webdavPasswort->text());
    const bool gesichert = co_await sichern;
    // The tab may have been closed during the wait. Its members may be touched again only if the
    // pointer still holds, so this test has to come first.
    if (selbst && gesichert)
        m_webdavPasswort->clear();
}

#include "moc_WortschatzTabAnsicht.cpp"
