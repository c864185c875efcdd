/*
 * Makes one button for each requested entry of the tray menu and mirrors the menu's actions onto
 * them. The constructor creates the buttons once. After that, the menu's change signal re-reads
 * which entries show and which action stands behind each, and a connection per action carries
 * text, tooltip and enabled state in between. The row hides itself when no entry shows.
 */
#include "einstellungen/ansicht/FenstermenueLeiste.h"

#include "werkbank/WerkbankTaste.h"

#include <QAction>
#include <QHBoxLayout>

FenstermenueLeiste::FenstermenueLeiste(Fenstermenue* menue, const QList<Fenstermenue::Eintrag>& eintraege,
                                       QWidget* parent)
    : QWidget(parent)
    , m_menue(menue)
{
    setObjectName(QStringLiteral("fenstermenue"));
    auto* reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(9);
    for (const Fenstermenue::Eintrag eintrag : eintraege) {
        auto* taste = new WerkbankTaste(QString(), this);
        // Leaving the program is set apart from the entries that open or paste something.
        if (eintrag == Fenstermenue::Eintrag::beenden)
            reihe->addStretch(1);
        reihe->addWidget(taste);
        connect(taste, &WerkbankTaste::clicked, this, [this, eintrag] {
            if (m_menue)
                m_menue->ausloesen(eintrag);
        });
        m_tasten.append({eintrag, taste});
    }
    // Without "Beenden" the loop added no stretch; this one keeps the buttons together at the
    // left.
    if (!eintraege.contains(Fenstermenue::Eintrag::beenden))
        reihe->addStretch(1);
    if (m_menue)
        connect(m_menue, &Fenstermenue::geaendert, this, &FenstermenueLeiste::aktualisieren);
    aktualisieren();
}

WerkbankTaste* FenstermenueLeiste::taste(Fenstermenue::Eintrag eintrag) const
{
    for (const auto& [e, t] : m_tasten) {
        if (e == eintrag)
            return t;
    }
    return nullptr;
}

// The buttons outlive a refresh, so the old action connections go first. Otherwise every refresh
// would add another copy of `folgen`, and a button could go on following an action the menu has
// since replaced.
void FenstermenueLeiste::aktualisieren()
{
    for (const QMetaObject::Connection& v : std::as_const(m_aktionsVerbindungen))
        disconnect(v);
    m_aktionsVerbindungen.clear();
    bool eine = false;
    for (const auto& [eintrag, taste] : std::as_const(m_tasten)) {
        QAction* aktion = m_menue ? m_menue->aktion(eintrag) : nullptr;
        const bool zeigen = m_menue && m_menue->zeigt(eintrag);
        taste->setVisible(zeigen);
        eine = eine || zeigen;
        if (!aktion)
            continue;
        const auto folgen = [taste = taste, aktion] {
            // A menu item's text marks a literal "&" as "&&"; the button draws its text as it stands.
            const QString text = QString(aktion->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            taste->setText(text);
            taste->setAccessibleName(text);
            const QString tipp = aktion->toolTip();
            // A QAction without a tooltip of its own reports its text, which would only repeat the
            // label.
            taste->setToolTip(tipp == text ? QString() : tipp);
            taste->setEnabled(aktion->isEnabled());
            taste->updateGeometry();
        };
        folgen();
        m_aktionsVerbindungen.append(connect(aktion, &QAction::changed, taste, folgen));
    }
    setVisible(eine);
}

#include "moc_FenstermenueLeiste.cpp"
