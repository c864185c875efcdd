/*
 * Lays out a settings page once and from then on only refreshes it. Clicks and edits go to the
 * PoliturTab object, which holds the state; its geaendert signal leads back to aktualisieren,
 * which copies checks, texts, visibility and enabled flags into the widgets. The handlers
 * therefore listen to signals that user input raises, so a refresh does not write back into the
 * state. Longer work, such as logging out or checking the server, runs as coroutines started from
 * the buttons.
 */
#include "einstellungen/ansicht/PoliturTabAnsicht.h"

#include "einstellungen/ansicht/StatuszeileAnsicht.h"
#include "einstellungen/ansicht/TabBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFusstext.h"
#include "werkbank/WerkbankPlatte.h"
#include "werkbank/WerkbankTaste.h"
#include "werkbank/WerkbankTrenner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace TabBausteine;

PoliturTabAnsicht::PoliturTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new PoliturTab(std::move(umgebung), this))
{
    setObjectName(QStringLiteral("PoliturTab"));
    // Has to come before the connection and the first refresh: aktualisieren dereferences widget
    // pointers that are null until aufbauen has set them.
    aufbauen();
    connect(m_zustand, &PoliturTab::geaendert, this, &PoliturTabAnsicht::aktualisieren);
    aktualisieren();
}

void PoliturTabAnsicht::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // Repeated on each show event, which Qt also sends when a minimized window is restored, so the
    // key's row is not tied to the state at construction.
    m_zustand->schluesselPruefen();
}

// Meant for a single call from the constructor: a second one would append another set of buttons
// to m_wege and overwrite the other pointers.
void PoliturTabAnsicht::aufbauen()
{
    const Seite s = seite(this);
    PoliturTab* z = m_zustand;

    {
        const Abschnitt a = abschnitt(s, tr("Politur-Weg"), QString());
        // The order matters: aktualisieren and wegKnopf use int(fall()) as an index into m_wege,
        // so alle() has to list the routes by that value, starting at 0.
        for (const MacPolitur weg : MacPolitur::alle()) {
            auto* knopf = new QRadioButton(PoliturTab::wegTitel(weg));
            // Qt refuses setChecked(false) on the checked button of an auto-exclusive group. With
            // exclusion off, aktualisieren can set each button by itself, in any order.
            knopf->setAutoExclusive(false);
            knopf->setMinimumHeight(zeilenHoehe);
            WerkbankFarbBindung::binden(knopf, QPalette::WindowText, Farbpalette::tinte());
            WerkbankFarbBindung::binden(knopf, QPalette::ButtonText, Farbpalette::tinte());
            // clicked, not toggled: setChecked in aktualisieren emits toggled too, and would send
            // the refresh back into setPolitur.
            connect(knopf, &QRadioButton::clicked, z, [z, weg] { z->setPolitur(weg); });
            m_wege.append(knopf);
            a.platte->hinzufuegen(knopf);
        }
        m_wegFuss = new WerkbankFusstext(QString(), false, a.widget);
        a.widget->layout()->addWidget(m_wegFuss);
    }

    {
        const Abschnitt a =
            abschnitt(s, tr("ChatGPT-Abo"),
                      tr("Beta: nutzt den offiziellen Codex-Login von OpenAI über dein ChatGPT-Abo. Der "
                         "Schlüssel-Weg bleibt vollwertig bestehen."));
        // This row and m_nichtVerbunden both sit on the plate for good; aktualisieren shows
        // exactly one of them.
        m_verbunden = new QWidget;
        auto* v = new QHBoxLayout(m_verbunden);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(text(QStringLiteral("✓ ") + tr("Verbunden"), Farbpalette::akzentText()));
        v->addStretch(1);
        m_trennen = new WerkbankTaste(tr("Trennen"));
        // A QCoro task starts at the call and runs on after its Task object is destroyed, so the
        // local ending with the lambda does not cancel the work.
        connect(m_trennen, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->trennen(); });
        v->addWidget(m_trennen);
        m_verbunden->setMinimumHeight(zeilenHoehe);
        a.platte->hinzufuegen(m_verbunden);

        m_nichtVerbunden = new QWidget;
        auto* n = new QVBoxLayout(m_nichtVerbunden);
        n->setContentsMargins(0, 0, 0, 0);
        n->setSpacing(6);
        auto* knoepfe = new QHBoxLayout;
        knoepfe->setSpacing(9);
        m_verbinden = new WerkbankTaste(tr("Mit ChatGPT verbinden"));
        m_erneut = new WerkbankTaste(tr("Login-Seite erneut öffnen"));
        connect(m_verbinden, &WerkbankTaste::clicked, z, &PoliturTab::verbinden);
        connect(m_erneut, &WerkbankTaste::clicked, z, &PoliturTab::loginSeiteOeffnen);
        knoepfe->addWidget(m_verbinden);
        knoepfe->addWidget(m_erneut);
        knoepfe->addStretch(1);
        n->addLayout(knoepfe);
        m_codeBereich = new QWidget;
        auto* c = new QVBoxLayout(m_codeBereich);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(6);
        c->addWidget(
            text(tr("Falls der Browser nicht zurückführt: Redirect-URL oder Code einfügen"), Farbpalette::tinte()));
        m_code = new QLineEdit;
        m_code->setAccessibleName(tr("Falls der Browser nicht zurückführt: Redirect-URL oder Code einfügen"));
        // textEdited fires for user edits but not for setText, so the refresh cannot loop. The
        // button is updated here directly and follows each keystroke. It is read through this when
        // the lambda runs, which is why it may be created further down.
        connect(m_code, &QLineEdit::textEdited, this, [this](const QString& t) {
            m_zustand->setHandEingabe(t);
            m_codeKnopf->setEnabled(m_zustand->codeUebernehmenMoeglich());
        });
        c->addWidget(m_code);
        m_codeKnopf = new WerkbankTaste(tr("Code übernehmen"));
        connect(m_codeKnopf, &WerkbankTaste::clicked, z, [z] { QCoro::Task<> t = z->codeUebernehmen(); });
        c->addWidget(m_codeKnopf, 0, Qt::AlignLeft);
        n->addWidget(m_codeBereich);
        a.platte->hinzufuegen(m_nichtVerbunden);

        // Kept outside both login rows, so a message can show whether or not the account is
        // connected.
        m_loginStatus = text(QString(), Farbpalette::tinte(), 11);
        m_loginStatus->setContentsMargins(0, 6, 0, 0);
        a.platte->hinzufuegen(m_loginStatus);
    }

    {
        const Abschnitt a = abschnitt(s, tr("Eigener Schlüssel"), QString());
        m_schluessel = new StatuszeileAnsicht;
        a.platte->hinzufuegen(m_schluessel);
    }

    {
        const Abschnitt a =
            abschnitt(s, tr("Lokales Sprachmodell"),
                      tr("Ein OpenAI-kompatibler Server auf diesem Rechner, etwa llama-server, Ollama oder LM Studio. "
                         "Ohne Adresse "
                         "poliert Wortfang nach seinen eigenen Regeln, und kein Text verlässt den Rechner."));
        m_adresse = new QLineEdit;
        m_adresse->setPlaceholderText(tr("z. B. http://127.0.0.1:8080"));
        m_adresse->setMinimumWidth(260);
        m_adresse->setAccessibleName(tr("Adresse"));
        // editingFinished comes on Return or when the focus leaves, so a half-typed address is not
        // handed over at each keystroke.
        connect(m_adresse, &QLineEdit::editingFinished, z,
                [this] { m_zustand->setLokalesModellAdresse(m_adresse->text()); });
        a.platte->hinzufuegen(zeile(tr("Adresse"), m_adresse));
        m_adressMeldung = new Meldung;
        a.platte->hinzufuegen(m_adressMeldung);
        a.platte->hinzufuegen(new WerkbankTrenner);
        m_modell = new QLineEdit;
        m_modell->setPlaceholderText(tr("leer: das erste des Servers"));
        m_modell->setMinimumWidth(260);
        m_modell->setAccessibleName(tr("Modell"));
        connect(m_modell, &QLineEdit::editingFinished, z,
                [this] { m_zustand->setLokalesModellName(m_modell->text()); });
        a.platte->hinzufuegen(zeile(tr("Modell"), m_modell));
        a.platte->hinzufuegen(new WerkbankTrenner);
        auto* reihe = new QWidget;
        auto* r = new QHBoxLayout(reihe);
        r->setContentsMargins(0, 0, 0, 0);
        m_pruefen = new WerkbankTaste(tr("Verbindung prüfen"));
        connect(m_pruefen, &WerkbankTaste::clicked, z, [this] {
            // What stands in the fields counts, also before they lost the focus.
            if (m_zustand->setLokalesModellAdresse(m_adresse->text())) {
                // A false result for the address skips this block: the model name is not passed on
                // and no check starts. The name goes in before the check, so that both fields
                // count for it.
                m_zustand->setLokalesModellName(m_modell->text());
                QCoro::Task<> t = m_zustand->verbindungPruefen();
            }
        });
        r->addWidget(m_pruefen);
        r->addStretch(1);
        reihe->setMinimumHeight(zeilenHoehe);
        a.platte->hinzufuegen(reihe);
        m_pruefMeldung = new Meldung;
        a.platte->hinzufuegen(m_pruefMeldung);
    }
    seiteAbschliessen(s);
}

// Rewrites the whole page at every change instead of tracking which part changed, so it has to be
// harmless to repeat, also while the user is typing in a field.
void PoliturTabAnsicht::aktualisieren()
{
    PoliturTab* z = m_zustand;
    // With fall() equal to 1, the second button is checked and the others are unchecked.
    for (int i = 0; i < m_wege.size(); ++i)
        m_wege.at(i)->setChecked(int(z->politur().fall()) == i);
    m_wegFuss->setText(z->wegFussnote());

    const bool verbunden = z->chatgptVerbunden();
    m_verbunden->setVisible(verbunden);
    m_nichtVerbunden->setVisible(!verbunden);
    // A login address exists only while a login is pending; the button for reopening the page and
    // the code field depend on it.
    const bool wartet = z->anmeldeAdresse().has_value();
    m_erneut->setVisible(wartet);
    m_codeBereich->setVisible(wartet);
    // setText moves the cursor to the end, so equal text is left alone. After an x typed in the
    // middle of "abcd", state and field both hold "abxcd" and the cursor stays behind the x.
    if (m_code->text() != z->handEingabe())
        m_code->setText(z->handEingabe());
    m_codeKnopf->setEnabled(z->codeUebernehmenMoeglich());
    m_loginStatus->setVisible(z->chatgptStatusText().has_value());
    m_loginStatus->setText(z->chatgptStatusText().value_or(QString()));

    m_schluessel->setzen(z->schluesselVorhanden() ? Statuszeile::Stand::gut : Statuszeile::Stand::offen,
                         z->schluesselZeilenText());

    // Two cases keep the field as it is: the user is still typing, or the address has an error,
    // where the entered text stays next to its message for correction.
    if (!m_adresse->hasFocus() && !z->adresseFehler())
        m_adresse->setText(z->lokalesModellAdresse());
    // The name has no error state, so the focus alone protects it.
    if (!m_modell->hasFocus())
        m_modell->setText(z->lokalesModellName());
    m_adressMeldung->setVisible(z->adresseFehler().has_value());
    m_adressMeldung->setzen(z->adresseFehler().value_or(QString()), true);
    // Disabled during a check, so a second click cannot start another one alongside.
    m_pruefen->setEnabled(!z->pruefungLaeuft());
    const std::optional<QString>& ergebnis = z->pruefErgebnis();
    // A running check takes precedence over an earlier result: the row then shows the waiting
    // text, and the result only once the check has ended. With neither, the row is hidden.
    m_pruefMeldung->setVisible(ergebnis.has_value() || z->pruefungLaeuft());
    if (z->pruefungLaeuft())
        m_pruefMeldung->setzen(tr("Wird geprüft …"), false);
    else if (ergebnis)
        m_pruefMeldung->setzen(*ergebnis, !z->pruefungOK());
}

#include "moc_PoliturTabAnsicht.cpp"
