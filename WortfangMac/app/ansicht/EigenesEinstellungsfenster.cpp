#include "app/ansicht/EigenesEinstellungsfenster.h"

#include "app/HotkeyManager.h"
#include "app/KuerzelKonflikt.h"
#include "app/Kurzbefehle.h"
#include "app/ansicht/KurzbefehlRekorder.h"
#include "grund/DiagnoseLog.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The one open window, forgotten when it closes (it deletes itself then).
QPointer<EigenesEinstellungsfenster>& offen()
{
    static QPointer<EigenesEinstellungsfenster> fenster;
    return fenster;
}

void nachVorn(QWidget* fenster)
{
    fenster->show();
    fenster->raise();
    fenster->activateWindow();
}

} // namespace

EigenesEinstellungsfenster::EigenesEinstellungsfenster(Kurzbefehle& kurzbefehle, KuerzelKonflikt& konflikt,
                                                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_konflikt(konflikt)
{
    setObjectName(kennung());
    setWindowTitle(QStringLiteral("Wortfang"));

    auto* spalte = new QVBoxLayout(this);
    auto* titel = new QLabel(tr("Diktat"), this);
    QFont fett = titel->font();
    fett.setBold(true);
    titel->setFont(fett);
    spalte->addWidget(titel);

    auto* formular = new QFormLayout;
    const auto rekorder = [&](const QString& name) {
        auto* r = new KurzbefehlRekorder(name, kurzbefehle, this);
        // Showing the window must not put the recorder in focus: while it has the focus, the
        // global shortcuts are let go.
        r->setFocusPolicy(Qt::ClickFocus);
        return r;
    };
    KurzbefehlRekorder* diktat = rekorder(QStringLiteral("diktat"));
    formular->addRow(tr("Diktat starten und beenden"), diktat);
    formular->addRow(tr("Auswahl bearbeiten"), rekorder(QStringLiteral("bearbeiten")));
    spalte->addLayout(formular);
    // A changed dictation shortcut is checked for conflicts at once.
    connect(diktat, &KurzbefehlRekorder::kuerzelGeaendert, this, [] { HotkeyManager::shared().nachbarnPruefen(); });

    m_hinweis = new QLabel(this);
    m_hinweis->setWordWrap(true);
    spalte->addWidget(m_hinweis);
    connect(&m_konflikt, &KuerzelKonflikt::diktatBelegtGeaendert, this,
            &EigenesEinstellungsfenster::hinweisAktualisieren);
    connect(&m_konflikt, &KuerzelKonflikt::nachbarGeaendert, this, &EigenesEinstellungsfenster::hinweisAktualisieren);
    connect(&kurzbefehle, &Kurzbefehle::geaendert, this, &EigenesEinstellungsfenster::hinweisAktualisieren);
    hinweisAktualisieren();

    auto* folgt = new QLabel(tr("Die vollständigen Einstellungen folgen in einer der nächsten Versionen."), this);
    folgt->setWordWrap(true);
    spalte->addWidget(folgt);

    // Titled, closable and miniaturisable, but not resizable.
    spalte->setSizeConstraint(QLayout::SetFixedSize);
}

EigenesEinstellungsfenster::~EigenesEinstellungsfenster() = default;

void EigenesEinstellungsfenster::hinweisAktualisieren()
{
    const std::optional<QString> text = m_konflikt.hinweisText();
    m_hinweis->setText(text.value_or(QString()));
    m_hinweis->setVisible(text.has_value());
}

EigenesEinstellungsfenster* EigenesEinstellungsfenster::offenes()
{
    return offen().data();
}

EigenesEinstellungsfenster* EigenesEinstellungsfenster::zeigen()
{
    if (EigenesEinstellungsfenster* fenster = offen()) {
        nachVorn(fenster);
        return fenster;
    }
    auto* fenster = new EigenesEinstellungsfenster(Kurzbefehle::shared(), KuerzelKonflikt::shared());
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->adjustSize();
    fenster->show();
    // Centred once it is shown, when the frame around it is known.
    if (QScreen* schirm = QGuiApplication::primaryScreen()) {
        QRect rahmen = fenster->frameGeometry();
        rahmen.moveCenter(schirm->availableGeometry().center());
        fenster->move(rahmen.topLeft());
    }
    offen() = fenster;
    DiagnoseLog::schreiben(
        QStringLiteral("Einstellungen: showSettingsWindow: ohne Fenster — eigenes Fenster geöffnet"));
    nachVorn(fenster);
    return fenster;
}
