#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"

#include "kurzbefehle/Kurzbefehle.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

KurzbefehlRekorder::KurzbefehlRekorder(const QString& name, Kurzbefehle& kurzbefehle, QWidget* parent)
    : QKeySequenceEdit(parent)
    , m_name(name)
    , m_kurzbefehle(kurzbefehle)
{
    setClearButtonEnabled(true);
    anzeigen();
    // An edit that ends without a key (only modifiers pressed, as before Shift+Tab, then the focus
    // left) keeps the stored shortcut.
    connect(this, &QKeySequenceEdit::editingFinished, this, [this] {
        if (keySequence().isEmpty())
            anzeigen();
        else
            uebernehmen();
    });
    // The clear button empties the sequence without finishing an edit. A recording also starts
    // with an empty sequence, at its first key (a lone Shift too, as before Shift+Tab): that is no
    // removal.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& folge) {
        if (!folge.isEmpty() || m_tasteLaeuft)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (keySequence().isEmpty())
                    uebernehmen();
            },
            Qt::QueuedConnection);
    });
    connect(&m_kurzbefehle, &Kurzbefehle::geaendert, this, [this](const QString& geaendert) {
        if (geaendert == m_name)
            anzeigen();
    });
}

KurzbefehlRekorder::KurzbefehlRekorder(const QString& name, QWidget* parent)
    : KurzbefehlRekorder(name, Kurzbefehle::shared(), parent)
{}

KurzbefehlRekorder::~KurzbefehlRekorder()
{
    if (m_pausiert)
        m_kurzbefehle.pausieren(false);
}

void KurzbefehlRekorder::anzeigen()
{
    const std::optional<QKeyCombination> k = m_kurzbefehle.kuerzel(m_name);
    const QKeySequence soll = k ? QKeySequence(*k) : QKeySequence();
    if (keySequence() != soll) {
        const QSignalBlocker stumm(this);
        setKeySequence(soll);
    }
}

void KurzbefehlRekorder::uebernehmen()
{
    const QKeySequence folge = keySequence();
    std::optional<QKeyCombination> neu;
    if (!folge.isEmpty())
        neu = Kurzbefehle::bereinigt(folge[0]);
    if (neu == m_kurzbefehle.kuerzel(m_name)) {
        anzeigen();
        return;
    }
    m_kurzbefehle.setzen(m_name, neu);
    anzeigen();
    Q_EMIT kuerzelGeaendert();
}

bool KurzbefehlRekorder::event(QEvent* ereignis)
{
    if (ereignis->type() == QEvent::KeyPress) {
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const bool nurUmschalt = (taste->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
        if (nurUmschalt && (taste->key() == Qt::Key_Tab || taste->key() == Qt::Key_Backtab)) {
            focusNextPrevChild(taste->key() == Qt::Key_Tab && !(taste->modifiers() & Qt::ShiftModifier));
            return true;
        }
        const QScopedValueRollback<bool> aufnahme(m_tasteLaeuft, true);
        return QKeySequenceEdit::event(ereignis);
    }
    return QKeySequenceEdit::event(ereignis);
}

void KurzbefehlRekorder::focusInEvent(QFocusEvent* ereignis)
{
    QKeySequenceEdit::focusInEvent(ereignis);
    if (!m_pausiert && !m_kurzbefehle.istPausiert()) {
        m_pausiert = true;
        m_kurzbefehle.pausieren(true);
    }
}

void KurzbefehlRekorder::focusOutEvent(QFocusEvent* ereignis)
{
    QKeySequenceEdit::focusOutEvent(ereignis);
    if (m_pausiert) {
        m_pausiert = false;
        m_kurzbefehle.pausieren(false);
    }
}

#include "moc_KurzbefehlRekorder.cpp"
