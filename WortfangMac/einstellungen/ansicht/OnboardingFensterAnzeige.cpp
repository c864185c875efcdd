/*
 * Owns the onboarding window from opening to closing. `oeffnen` builds a fresh window and view
 * from newly made services, and closing deletes both. The two `QPointer`s then turn null, so
 * `vorholen` and `schliessen` do nothing and `istAktiv` is false without a window. Each close is
 * reported to `OnboardingFenster` by the window itself, whichever way it came about.
 */
#include "einstellungen/ansicht/OnboardingFensterAnzeige.h"

#include "einstellungen/ansicht/OnboardingView.h"
#include "einstellungen/ansicht/QtDialoge.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFenster.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The window: Return not taken by a field presses the footer button; Escape and Ctrl+W close it
// (without finishing the onboarding, as the close button does).
class Fenster : public QWidget {
public:
    // With `CustomizeWindowHint` the window gets just the decorations listed, so there is no
    // minimise or maximise button.
    Fenster()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {}

protected:
    void closeEvent(QCloseEvent* ereignis) override
    {
        QWidget::closeEvent(ereignis);
        OnboardingFenster::geschlossen();
    }
    void keyPressEvent(QKeyEvent* ereignis) override
    {
        // Keys arrive here only if the focused child left them unaccepted; the key field of
        // `OnboardingAusweg` accepts Return for that reason. Without a view the key goes the
        // normal way.
        if (ereignis->key() == Qt::Key_Return || ereignis->key() == Qt::Key_Enter) {
            if (auto* ansicht = findChild<OnboardingView*>()) {
                ansicht->zustand().weiter();
                return;
            }
        }
        QWidget::keyPressEvent(ereignis);
    }
};

} // namespace

OnboardingFensterAnzeige::OnboardingFensterAnzeige(std::function<OnboardingDienste()> dienste)
    : m_dienste(std::move(dienste))
{}

// Only a window still open is left to remove; one closed before has already nulled the pointer.
OnboardingFensterAnzeige::~OnboardingFensterAnzeige()
{
    if (m_fenster)
        m_fenster->deleteLater();
}

void OnboardingFensterAnzeige::installieren()
{
    // Both statics are set up on the first call only, the display before its address is handed
    // over. Further calls change nothing, and the pointer stays valid until the program ends.
    static OnboardingFensterAnzeige anzeige;
    static const bool eingesetzt = [] {
        OnboardingFenster::anzeigeSetzen(&anzeige);
        return true;
    }();
    Q_UNUSED(eingesetzt);
}

void OnboardingFensterAnzeige::oeffnen(std::function<void()> fertig)
{
    auto* fenster = new Fenster();
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->setObjectName(QStringLiteral("onboarding"));
    fenster->setWindowTitle(QCoreApplication::translate("OnboardingFenster", "Wortfang einrichten"));
    fenster->setAutoFillBackground(true);
    WerkbankFarbBindung::binden(fenster, QPalette::Window, Farbpalette::grund());
    auto* stapel = new QVBoxLayout(fenster);
    stapel->setContentsMargins(0, 0, 0, 0);
    // The window takes the layout's size hint and follows it, so a page that grows or shrinks
    // resizes the window, and the user cannot.
    stapel->setSizeConstraint(QLayout::SetFixedSize);
    OnboardingDienste dienste = m_dienste();
    // Fills in the Qt dialogs only where the services bring none, so a test's own dialogs are
    // kept. It must happen before `dienste` is moved into the view.
    if (!dienste.dialoge)
        dienste.dialoge = &QtDialoge::shared();
    auto* ansicht = new OnboardingView(std::move(dienste), std::move(fertig), fenster);
    stapel->addWidget(ansicht);
    m_fenster = fenster;
    m_ansicht = ansicht;
    WerkbankFenster::schliesstastenEinrichten(fenster);
    WerkbankFenster::zentriertZeigen(fenster);
}

OnboardingView* OnboardingFensterAnzeige::ansicht() const
{
    return m_ansicht.data();
}

void OnboardingFensterAnzeige::vorholen()
{
    if (m_fenster)
        WerkbankFenster::nachVorn(m_fenster);
}

void OnboardingFensterAnzeige::schliessen()
{
    if (m_fenster)
        m_fenster->close();
}

bool OnboardingFensterAnzeige::istAktiv() const
{
    return m_fenster && m_fenster->isActiveWindow();
}
