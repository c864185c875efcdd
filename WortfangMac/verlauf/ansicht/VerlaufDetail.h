#pragma once

#include "verlauf/ErneutPolieren.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ErneutPolierenPopover;
class QLabel;
class QPlainTextEdit;
class VerlaufFensterZustand;
class WerkbankSegment;
class WerkbankTaste;
class WortKorrekturPopover;

// The detail column of the history window with the selected entry: the version switch between
// what was delivered ("KI" or "Regeln") and "Roh" (or the note that the dictation ran without
// polish), the shown text (selectable, wrapped, a word longer than the line broken anywhere), the
// line with date, engine and mode, and the actions "Wort korrigieren …", "Erneut polieren …" and
// "Kopieren".
// The two popovers open at their buttons, also when the list's context menu asks for them. Main
// thread.
class VerlaufDetail : public QWidget {
    Q_OBJECT
public:
    VerlaufDetail(VerlaufFensterZustand& zustand, ErneutPolieren::Politur politur, QWidget* parent = nullptr);

    WerkbankSegment* fassung() const { return m_fassung; }
    QLabel* ohnePolitur() const { return m_ohnePolitur; }
    QPlainTextEdit* text() const { return m_text; }
    QLabel* meta() const { return m_meta; }
    WerkbankTaste* korrigierenKnopf() const { return m_korrigieren; }
    WerkbankTaste* polierenKnopf() const { return m_polieren; }
    WerkbankTaste* kopierenKnopf() const { return m_kopieren; }

    // The open popovers; none when closed.
    ErneutPolierenPopover* polierenPopover() const;
    WortKorrekturPopover* korrekturPopover() const;

    ErneutPolierenPopover* erneutPolierenOeffnen();
    WortKorrekturPopover* wortKorrekturOeffnen();
    // Puts the shown text on the clipboard as plain text.
    void kopieren();

private:
    void zeigen();

    VerlaufFensterZustand& m_zustand;
    ErneutPolieren::Politur m_politur;
    // The switches for a language model's and the rules' text; `m_fassung` the entry's.
    QList<WerkbankSegment*> m_fassungen;
    WerkbankSegment* m_fassung = nullptr;
    QLabel* m_ohnePolitur;
    QPlainTextEdit* m_text;
    QLabel* m_meta;
    WerkbankTaste* m_korrigieren;
    WerkbankTaste* m_polieren;
    WerkbankTaste* m_kopieren;
    QPointer<ErneutPolierenPopover> m_polierenPopover;
    QPointer<WortKorrekturPopover> m_korrekturPopover;
};
