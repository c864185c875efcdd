/*
 * Lays out a section header as one row of fixed height and presents it to screen readers as a
 * heading. The constructor builds the row inside an outer layout that adds the space below, and
 * `setText` later changes the title in place. The title is shown in upper case, while `m_text` and
 * the accessible name keep the spelling they were given.
 */
#include "werkbank/WerkbankZonenkopf.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/Text.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankSchriftzug.h"
#include "werkbank/WerkbankSkala.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Qt calls this with the class names along an object's inheritance chain; null leaves the object
// to the other factories.
QAccessibleInterface* ueberschrift(const QString& klasse, QObject* objekt)
{
    if (klasse == QLatin1String("WerkbankZonenkopf") && objekt && objekt->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(objekt), QAccessible::Heading);
    return nullptr;
}

} // namespace

WerkbankZonenkopf::WerkbankZonenkopf(const QString& text, std::optional<QString> ableser, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_ableser(std::move(ableser))
{
    // The static local runs its initialiser once, so the first header installs the factory for all
    // later ones.
    static const bool fabrik = [] {
        QAccessible::installFactory(&ueberschrift);
        return true;
    }();
    Q_UNUSED(fabrik);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, abstandUnten);
    aussen->setSpacing(0);

    auto* zeile = new QWidget(this);
    zeile->setFixedHeight(zeilenHoehe);
    auto* reihe = new QHBoxLayout(zeile);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(luecke);

    m_titel = new WerkbankSchriftzug(text.toUpper(), Text::werkbankEtikettSchrift(10), Farbpalette::etikett(),
                                     Qt::AlignLeft | Qt::AlignVCenter, zeile);
    m_titel->setFixedHeight(zeilenHoehe);
    reihe->addWidget(m_titel, 0, Qt::AlignVCenter);
    // The ruler alone has a stretch factor, so spare width goes to it.
    reihe->addWidget(new WerkbankSkala(zeile), 1, Qt::AlignVCenter);
    if (m_ableser) {
        auto* wert = new WerkbankSchriftzug(*m_ableser, WerkbankAussehen::festbreite(10), Farbpalette::etikett(),
                                            Qt::AlignRight | Qt::AlignVCenter, zeile);
        wert->setFixedHeight(zeilenHoehe);
        // `Minimum` makes the size hint the least width, so the layout does not squeeze the
        // read-out below it.
        wert->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        reihe->addWidget(wert, 0, Qt::AlignVCenter);
    }
    aussen->addWidget(zeile);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // 15 + 8 = 23 points in all.
    setFixedHeight(zeilenHoehe + abstandUnten);

    setAccessibleName(m_ableser ? text + QStringLiteral(", ") + *m_ableser : text);
}

void WerkbankZonenkopf::setText(const QString& text)
{
    m_text = text;
    m_titel->setText(text.toUpper());
    // The name is rebuilt with the read-out, or a new title would drop it: "A" with "3" reads "A,
    // 3".
    setAccessibleName(m_ableser ? text + QStringLiteral(", ") + *m_ableser : text);
}

#include "moc_WerkbankZonenkopf.cpp"
