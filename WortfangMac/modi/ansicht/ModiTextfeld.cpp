#include "modi/ansicht/ModiTextfeld.h"

#include "werkbank/WerkbankFarbBindung.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

ModiTextfeld::ModiTextfeld(int minZeilen, int maxZeilen, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_minZeilen(minZeilen)
    , m_maxZeilen(maxZeilen)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        hoeheAnpassen();
        if (!m_imCode)
            Q_EMIT bearbeitet(toPlainText());
    });
    hoeheAnpassen();
}

void ModiTextfeld::setzen(const QString& text)
{
    if (text == toPlainText())
        return;
    const int position = textCursor().position();
    m_imCode = true;
    setPlainText(text);
    m_imCode = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(position, int(text.size())));
    setTextCursor(cursor);
}

void ModiTextfeld::setTextFarbe(const Farbe& farbe)
{
    WerkbankFarbBindung::binden(this, QPalette::Text, farbe);
}

int ModiTextfeld::hoeheFuerZeilen(int zeilen) const
{
    const QMargins r = contentsMargins();
    return zeilen * fontMetrics().lineSpacing() + r.top() + r.bottom() + 2;
}

void ModiTextfeld::hoeheAnpassen()
{
    // Lines as laid out at the current width, wrapped lines included.
    int zeilen = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        zeilen += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    setFixedHeight(hoeheFuerZeilen(std::clamp(zeilen, m_minZeilen, m_maxZeilen)));
}

QSize ModiTextfeld::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), height());
}

QSize ModiTextfeld::minimumSizeHint() const
{
    return QSize(40, hoeheFuerZeilen(m_minZeilen));
}

void ModiTextfeld::focusInEvent(QFocusEvent* ereignis)
{
    QPlainTextEdit::focusInEvent(ereignis);
    Q_EMIT fokusGeaendert();
}

void ModiTextfeld::focusOutEvent(QFocusEvent* ereignis)
{
    QPlainTextEdit::focusOutEvent(ereignis);
    Q_EMIT fokusGeaendert();
}

void ModiTextfeld::resizeEvent(QResizeEvent* ereignis)
{
    QPlainTextEdit::resizeEvent(ereignis);
    hoeheAnpassen();
}
