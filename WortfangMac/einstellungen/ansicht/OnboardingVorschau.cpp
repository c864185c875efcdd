#include "einstellungen/ansicht/OnboardingVorschau.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

OnboardingVorschau::OnboardingVorschau(QWidget* parent)
    : QWidget(parent)
    , m_etikett(new QLabel(this))
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(8, 8, 8, 8);
    stapel->addWidget(m_etikett);
    m_etikett->setTextFormat(Qt::PlainText);
    m_etikett->setWordWrap(true);
    m_etikett->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_etikett->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_etikett->setFont(WerkbankAussehen::schrift(13));
    m_etikett->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    WerkbankAussehen::nachfuehren(this);
    anwenden();
}

void OnboardingVorschau::setzen(const QString& text, bool platzhalter)
{
    if (text == m_text && platzhalter == m_platzhalter)
        return;
    m_text = text;
    m_platzhalter = platzhalter;
    anwenden();
}

namespace {

// Where each line of the text starts when wrapped at this width.
QList<int> zeilenAnfaenge(const QString& text, const QFont& schrift, int breite)
{
    QTextLayout satz(text, schrift);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    satz.setTextOption(option);
    satz.beginLayout();
    QList<int> anfaenge;
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        anfaenge.append(zeile.textStart());
    }
    satz.endLayout();
    return anfaenge;
}

} // namespace

QString OnboardingVorschau::letzteZeilen(const QString& text, const QFont& schrift, int breite, int zeilen)
{
    if (breite <= 0)
        return text;
    const QString auslassung = QStringLiteral("…");
    QString sichtbar = text;
    bool gekuerzt = false;
    // The head goes line by line until the rest, after the ellipsis, fits.
    for (QList<int> anfaenge = zeilenAnfaenge(sichtbar, schrift, breite); anfaenge.size() > zeilen;
         anfaenge = zeilenAnfaenge(sichtbar, schrift, breite)) {
        const int ab =
            anfaenge.at(gekuerzt ? std::max(1, int(anfaenge.size()) - zeilen) : int(anfaenge.size()) - zeilen);
        sichtbar = auslassung + sichtbar.mid(ab).trimmed();
        gekuerzt = true;
    }
    return sichtbar;
}

QString OnboardingVorschau::sichtbarerText() const
{
    return m_etikett->text();
}

void OnboardingVorschau::anwenden()
{
    const int breite = m_etikett->width() > 0 ? m_etikett->width() : width() - 16;
    m_etikett->setText(letzteZeilen(m_text, m_etikett->font(), breite, maxZeilen));
    WerkbankFarbBindung::binden(m_etikett, QPalette::WindowText,
                                m_platzhalter ? Farbpalette::tinteMittel() : Farbpalette::tinte());
    setAccessibleName(m_text);
}

void OnboardingVorschau::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    anwenden();
}

void OnboardingVorschau::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const QRectF rahmen(rect());
    maler.fillPath(WerkbankAussehen::abgerundet(rahmen, 6),
                   WerkbankAussehen::farbe(this, Farbpalette::tastenFlaeche()));
    WerkbankAussehen::randInnen(maler, rahmen, 6, WerkbankAussehen::farbe(this, Farbpalette::trennlinie()));
}

#include "moc_OnboardingVorschau.cpp"
