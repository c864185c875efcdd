/*
 * Sizes a plain text field to the number of lines its text takes at the current width, and tells
 * edits by the user apart from text set in code. Changes of text, font and size all lead to
 * `hoeheAnpassen`, which counts the wrapped lines, clamps the count to the two limits and fixes
 * the height. `setzen` raises `m_imCode` around its change, so the shared text handler still
 * adjusts the height but does not emit `bearbeitet`.
 */
#include "modi/ansicht/ModiTextfeld.h"

#include "werkbank/WerkbankFarbBindung.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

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
    // Setting equal text again would still reset the cursor and the undo history, so it ends here.
    if (text == toPlainText())
        return;
    const int position = textCursor().position();
    // `setPlainText` emits `textChanged` before it returns, so the flag has to be up during
    // exactly this call.
    m_imCode = true;
    setPlainText(text);
    m_imCode = false;
    QTextCursor cursor = textCursor();
    // Qt rejects a position beyond the end, hence the limit: a cursor at 12 lands at 5 when the
    // new text has 5 characters.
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
    // With a line spacing of 16 and no margins, three lines give 3 * 16 + 2 = 50 pixels.
    return zeilen * fontMetrics().lineSpacing() + r.top() + r.bottom() + 2;
}

namespace {

// How many lines `text` takes at `breite` in `schrift`, wrapped as `umbruch` says.
int zeilenBei(const QString& text, const QFont& schrift, qreal breite, QTextOption::WrapMode umbruch)
{
    if (breite <= 0)
        return 1;
    QTextLayout satz(text, schrift);
    QTextOption option;
    option.setWrapMode(umbruch);
    satz.setTextOption(option);
    satz.beginLayout();
    int zeilen = 0;
    // Each line needs its width before the next is created, because the width decides how much
    // text it takes; an invalid line means the text is used up.
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(breite);
        ++zeilen;
    }
    satz.endLayout();
    return std::max(1, zeilen);
}

} // namespace

void ModiTextfeld::hoeheAnpassen()
{
    // Lines at the current width, wrapped lines included, counted afresh: the document's own layout
    // may not have caught up with a text just set. An empty field shows its example text, which
    // needs its lines too.
    const qreal breite = viewport()->width() - 2 * document()->documentMargin();
    int zeilen = 0;
    if (document()->isEmpty() && !placeholderText().isEmpty()) {
        zeilen = zeilenBei(placeholderText(), font(), breite, QTextOption::WordWrap);
    } else {
        // Each block is one paragraph, and an empty one still counts as a line.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            zeilen += zeilenBei(b.text(), font(), breite, wordWrapMode());
    }
    // With limits of 2 and 5, one line gets the height of 2 and seven lines get that of 5, the
    // rest being reached by scrolling.
    setFixedHeight(hoeheFuerZeilen(std::clamp(zeilen, m_minZeilen, m_maxZeilen)));
}

void ModiTextfeld::changeEvent(QEvent* ereignis)
{
    QPlainTextEdit::changeEvent(ereignis);
    if (ereignis->type() == QEvent::FontChange)
        hoeheAnpassen();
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
    // A new width moves the line breaks, so the lines are counted again.
    hoeheAnpassen();
}

#include "moc_ModiTextfeld.cpp"
