#include "werkbank/WerkbankFusstext.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

WerkbankFusstext::WerkbankFusstext(const QString& text, bool scharf, QWidget* parent)
    : QLabel(text, parent)
    , m_scharf(scharf)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFont(WerkbankAussehen::schrift(11));
    setContentsMargins(0, abstandOben, 0, 0);
    // A new policy drops the height-for-width the word wrap set; without it the layout reserves the
    // lines of the narrow preferred width and leaves a gap below the text.
    QSizePolicy politik(QSizePolicy::Expanding, QSizePolicy::Preferred);
    politik.setHeightForWidth(true);
    setSizePolicy(politik);
    WerkbankFarbBindung::binden(this, QPalette::WindowText,
                                scharf ? Farbpalette::signalText() : Farbpalette::tinteMittel());
}

#include "moc_WerkbankFusstext.cpp"
