#include "einstellungen/ansicht/OnboardingVorschau.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <limits>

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

// The lines of the text at this width: a break at a word boundary where there is one, else in the
// middle of the word. Each line as its start and length; the layout always moves on, so a text of
// n characters has at most n lines.
QList<std::pair<int, int>> zeilenVon(const QString& text, const QFont& schrift, int breite)
{
    QTextLayout satz(text, schrift);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    satz.setTextOption(option);
    satz.beginLayout();
    QList<std::pair<int, int>> zeilen;
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        zeilen.append({zeile.textStart(), zeile.textLength()});
    }
    satz.endLayout();
    return zeilen;
}

QString ohneZeilenende(QString stueck)
{
    while (!stueck.isEmpty() && (stueck.back().isSpace() || stueck.back() == QChar::LineSeparator))
        stueck.chop(1);
    return stueck;
}

// A run of lines as one line, for cutting it to the width.
QString alsEineZeile(const QString& stueck)
{
    QString eine = stueck;
    eine.replace(QChar::LineSeparator, u' ');
    return eine.trimmed();
}

} // namespace

QString OnboardingVorschau::zuschneiden(const QString& text, const QFont& schrift, int breite, int zeilen,
                                        Ende behalten)
{
    if (breite <= 0 || text.isEmpty())
        return text;
    zeilen = std::max(1, zeilen);
    // The layout breaks only at the Unicode line separator.
    QString satz = text;
    satz.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    satz.replace(u'\r', QChar::LineSeparator);
    satz.replace(u'\n', QChar::LineSeparator);
    const QList<std::pair<int, int>> alle = zeilenVon(satz, schrift, breite);
    const int anzahl = int(alle.size());
    const auto zeile = [&](int i) { return ohneZeilenende(satz.mid(alle.at(i).first, alle.at(i).second)); };
    const QFontMetrics masse(schrift);
    QStringList sichtbar;
    if (anzahl <= zeilen) {
        for (int i = 0; i < anzahl; ++i)
            sichtbar.append(zeile(i));
    } else if (behalten == Ende::anfang) {
        for (int i = 0; i < zeilen - 1; ++i)
            sichtbar.append(zeile(i));
        // The last line shown takes what fits of the rest and ends in the ellipsis.
        sichtbar.append(masse.elidedText(alsEineZeile(satz.mid(alle.at(zeilen - 1).first)), Qt::ElideRight, breite));
    } else {
        // The first line shown takes what fits of everything before the last lines, after the ellipsis.
        const std::pair<int, int> erste = alle.at(anzahl - zeilen);
        sichtbar.append(masse.elidedText(alsEineZeile(satz.left(erste.first + erste.second)), Qt::ElideLeft, breite));
        for (int i = anzahl - zeilen + 1; i < anzahl; ++i)
            sichtbar.append(zeile(i));
    }
    return sichtbar.join(u'\n');
}

QString OnboardingVorschau::sichtbarerText() const
{
    return m_etikett->text();
}

void OnboardingVorschau::anwenden()
{
    const int breite = m_etikett->width() > 0 ? m_etikett->width() : width() - 16;
    const int zeilen = m_platzhalter ? std::numeric_limits<int>::max() : maxZeilen;
    m_etikett->setText(zuschneiden(m_text, m_etikett->font(), breite, zeilen, Ende::schluss));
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
