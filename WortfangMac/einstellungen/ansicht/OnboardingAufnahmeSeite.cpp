/*
 * Lays out the set-up page for the first recording and fills it from OnboardingZustand. The
 * constructor creates every widget once; aktualisieren() then decides from the state which texts,
 * buttons and ways on are visible. A change of shortcut, like the page coming on screen, has the
 * services check for conflicts again, while a message from the recorder refreshes the page
 * directly. The page holds the state by reference, so the state must outlive it.
 */
#include "einstellungen/ansicht/OnboardingAufnahmeSeite.h"

#include "einstellungen/OnboardingZustand.h"
#include "einstellungen/ansicht/OnboardingAusweg.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "einstellungen/ansicht/OnboardingStatusZeile.h"
#include "einstellungen/ansicht/OnboardingVorschau.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OnboardingBausteine;

namespace {

// The hint below the shortcut row holds the room of the 20-second hint from the start: when that
// comes, nothing on the page moves under the pointer. A longer conflict text takes more.
class HinweisZeile : public QLabel {
public:
    HinweisZeile(QString vorbehalt, QWidget* eltern)
        : QLabel(eltern)
        , m_vorbehalt(std::move(vorbehalt))
    {}

    // Also while empty, when a label has no height of its own for a width.
    bool hasHeightForWidth() const override { return true; }
    // The larger of two heights wins. If the reserved text needs two lines at this width, an empty
    // or one-line hint still gets two, and a conflict text of three lines gets three.
    int heightForWidth(int breite) const override
    {
        return std::max(QLabel::heightForWidth(breite), vorbehaltHoehe(breite));
    }

private:
    int vorbehaltHoehe(int breite) const
    {
        // The height is left practically unlimited so that every wrapped line is counted; the
        // width is at least 1 so that the rectangle is never empty.
        const QRect platz(0, 0, std::max(1, breite), QWIDGETSIZE_MAX);
        return fontMetrics().boundingRect(platz, Qt::TextWordWrap, m_vorbehalt).height();
    }

    // Only measured here, never displayed by this class.
    QString m_vorbehalt;
};

} // namespace

OnboardingAufnahmeSeite::OnboardingAufnahmeSeite(OnboardingZustand& zustand, QWidget* parent)
    : QWidget(parent)
    , m_zustand(zustand)
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(12);
    stapel->addWidget(titel(tr("Erste Aufnahme"), this));
    m_anleitung = text(QString(), this);
    stapel->addWidget(m_anleitung);
    m_ohneMikrofon = text(QString(), this);
    WerkbankFarbBindung::binden(m_ohneMikrofon, QPalette::WindowText, orange());
    stapel->addWidget(m_ohneMikrofon);
    m_zurueck = new QPushButton(this);
    connect(m_zurueck, &QPushButton::clicked, this, [this] { m_zustand.zurueckZuRechten(); });
    // The stretch keeps the button at its natural width on the left.
    auto* zurueckReihe = new QHBoxLayout();
    zurueckReihe->addWidget(m_zurueck);
    zurueckReihe->addStretch(1);
    stapel->addLayout(zurueckReihe);

    auto* kuerzelReihe = new QHBoxLayout();
    kuerzelReihe->setSpacing(9);
    kuerzelReihe->addWidget(zeile(Kurzbefehle::aktionsName(QStringLiteral("diktat")), this));
    kuerzelReihe->addSpacing(8);
    kuerzelReihe->addStretch(1);
    // The services must already hold a shortcut object, as the pointer is dereferenced here.
    m_rekorder = new KurzbefehlRekorder(QStringLiteral("diktat"), *m_zustand.dienste().kurzbefehle, this);
    m_rekorder->setAccessibleName(Kurzbefehle::aktionsName(QStringLiteral("diktat")));
    // A new shortcut can cause or end a conflict, so the neighbours are checked again at once.
    connect(m_rekorder, &KurzbefehlRekorder::kuerzelGeaendert, this, [this] { m_zustand.dienste().nachbarnPruefen(); });
    // A refused key is said in the hint line under the row, before the conflict or 20-second hint.
    connect(m_rekorder, &KurzbefehlRekorder::meldungGeaendert, this, &OnboardingAufnahmeSeite::aktualisieren);
    kuerzelReihe->addWidget(m_rekorder);
    stapel->addLayout(kuerzelReihe);
    // The text passed here only sets the reserved height; what the label says comes from
    // aktualisieren().
    m_kuerzelHinweis = fusstext(new HinweisZeile(OnboardingZustand::zeitNetzText(), this), orange());
    stapel->addWidget(m_kuerzelHinweis);

    auto* vorschauStapel = new QVBoxLayout();
    vorschauStapel->setSpacing(6);
    m_vorschau = new OnboardingVorschau(this);
    vorschauStapel->addWidget(m_vorschau);
    vorschauStapel->addWidget(
        fusstext(tr("Nur eine Anzeige — im Alltag landet der Text dort, wo dein Cursor steht."), leise(), this));
    stapel->addLayout(vorschauStapel);

    m_motorZeile = new OnboardingStatusZeile(this);
    stapel->addWidget(m_motorZeile);
    m_ausweg = new OnboardingAusweg(m_zustand, this);
    stapel->addWidget(m_ausweg);
    m_abschluss = fusstext(QString(), leise(), this);
    stapel->addWidget(m_abschluss);
    m_konfiguration = fusstext(QString(), leise(), this);
    stapel->addWidget(m_konfiguration);
    m_datenschutz = fusstext(QString(), leise(), this);
    // The link is an HTML anchor, so the label needs rich text. Qt then opens it in the desktop's
    // browser, and the flags make it reachable by keyboard as well as by mouse.
    m_datenschutz->setTextFormat(Qt::RichText);
    m_datenschutz->setOpenExternalLinks(true);
    m_datenschutz->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    stapel->addWidget(m_datenschutz);
    stapel->addStretch(1);
    // Has to come last, since the refresh reads the recorder's message and writes to all the
    // labels above.
    aktualisieren();
}

void OnboardingAufnahmeSeite::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    // The conflict state is looked at afresh whenever the shortcut row comes on screen.
    m_zustand.dienste().nachbarnPruefen();
}

void OnboardingAufnahmeSeite::aktualisieren()
{
    const OnboardingZustand& z = m_zustand;
    const bool mikro = z.mikroErlaubt();
    // Just one of the two texts is given: the instructions with microphone permission, the notice
    // without it. The button back to the permissions goes with the notice.
    zeigen(m_anleitung, mikro ? std::optional(z.anleitungText()) : std::nullopt);
    zeigen(m_ohneMikrofon, mikro ? std::nullopt : std::optional(z.ohneMikrofonText()));
    m_zurueck->setText(z.zurueckText());
    m_zurueck->setVisible(!mikro);
    // Always in the layout, holding its room; empty while there is nothing to say.
    m_kuerzelHinweis->setText(!m_rekorder->meldung().isEmpty() ? m_rekorder->meldung()
                                                               : z.kuerzelHinweis().value_or(QString()));
    const auto [vorschau, platzhalter] = z.vorschauText();
    m_vorschau->setzen(vorschau, platzhalter);
    m_motorZeile->setzen(z.motorZeile());
    m_ausweg->setVisible(z.auswegZeigen());
    m_ausweg->aktualisieren();
    m_abschluss->setText(z.abschlussText());
    zeigen(m_konfiguration, z.konfigurationsSatz());
    // The address is escaped for the attribute, so "a&b" becomes "a&amp;b". Both values go into
    // one arg() call because an encoded address can hold "%2F", whose "%2" a second, chained arg()
    // would take for its placeholder.
    if (const std::optional<QUrl> adresse = z.datenschutzAdresse())
        zeigen(m_datenschutz, QStringLiteral("<a href=\"%1\">%2</a>")
                                  .arg(adresse->toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                       tr("Datenschutzerklärung").toHtmlEscaped()));
    else
        zeigen(m_datenschutz, std::nullopt);
}

#include "moc_OnboardingAufnahmeSeite.cpp"
