#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"

#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/TastenGreifer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>

namespace {

constexpr Qt::KeyboardModifiers beachtet = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers sondertasten = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The modifier a key is, none for the lock keys and other keys that make no combination by
// themselves; std::nullopt for every other key.
std::optional<Qt::KeyboardModifiers> modifikatorVon(int taste)
{
    switch (taste) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Qt::MetaModifier;
    case Qt::Key_AltGr:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
    case Qt::Key_unknown:
    case 0:
        return Qt::KeyboardModifiers();
    default:
        return std::nullopt;
    }
}

bool istTab(int taste, Qt::KeyboardModifiers mit)
{
    return (taste == Qt::Key_Tab || taste == Qt::Key_Backtab) && !(mit & sondertasten);
}

bool vorwaerts(int taste, Qt::KeyboardModifiers mit)
{
    return taste == Qt::Key_Tab && !(mit & Qt::ShiftModifier);
}

// Return, Enter and Space start a recording of the idle field.
bool startetAufnahme(int taste, Qt::KeyboardModifiers mit)
{
    return mit == Qt::NoModifier && (taste == Qt::Key_Return || taste == Qt::Key_Enter || taste == Qt::Key_Space);
}

bool oeffnetMenue(int taste, Qt::KeyboardModifiers mit)
{
    return (mit == Qt::NoModifier && taste == Qt::Key_Menu) || (mit == Qt::ShiftModifier && taste == Qt::Key_F10);
}

} // namespace

KurzbefehlRekorder::KurzbefehlRekorder(const QString& name, Kurzbefehle& kurzbefehle, QWidget* parent)
    : QKeySequenceEdit(parent)
    , m_name(name)
    , m_kurzbefehle(kurzbefehle)
{
    m_feld = findChild<QLineEdit*>();
    Q_ASSERT(m_feld);
    setClearButtonEnabled(true);
    // The field's clicks and its menu are the recorder's: a click records, the menu is ours.
    m_feld->installEventFilter(this);
    m_feld->setContextMenuPolicy(Qt::NoContextMenu);
    m_feld->setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Klicken oder Eingabetaste, dann das neue Tastenkürzel drücken. Esc bricht ab, Rücktaste "
                  "entfernt es."));

    m_aufnehmen = new QAction(tr("Neues Tastenkürzel aufnehmen"), this);
    m_vorgabe = new QAction(this);
    m_entfernen = new QAction(tr("Tastenkürzel entfernen"), this);
    m_menue = new QMenu(this);
    m_menue->addAction(m_aufnehmen);
    m_menue->addAction(m_vorgabe);
    m_menue->addAction(m_entfernen);
    connect(m_aufnehmen, &QAction::triggered, this, &KurzbefehlRekorder::aufnahmeStarten);
    connect(m_vorgabe, &QAction::triggered, this, &KurzbefehlRekorder::vorgabeWiederherstellen);
    connect(m_entfernen, &QAction::triggered, this, &KurzbefehlRekorder::entfernen);

    m_vorgabeKnopf = new QAction(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this);
    m_feld->addAction(m_vorgabeKnopf, QLineEdit::TrailingPosition);
    connect(m_vorgabeKnopf, &QAction::triggered, this, &KurzbefehlRekorder::vorgabeWiederherstellen);

    // The clear button empties the field, and with it the sequence; this class empties the field
    // only under m_schreibt.
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& folge) {
        if (folge.isEmpty() && !m_schreibt)
            entfernen();
    });
    connect(&m_kurzbefehle, &Kurzbefehle::geaendert, this, [this](const QString& geaendert) {
        // A change made elsewhere shows once a recording is over.
        if (geaendert == m_name && !m_nimmtAuf)
            anzeigen();
        vergebenNachpruefen();
    });
    anzeigen();
}

KurzbefehlRekorder::KurzbefehlRekorder(const QString& name, QWidget* parent)
    : KurzbefehlRekorder(name, Kurzbefehle::shared(), parent)
{}

KurzbefehlRekorder::~KurzbefehlRekorder()
{
    if (m_pausiert)
        m_kurzbefehle.pausieren(false);
}

QString KurzbefehlRekorder::aufnahmeText()
{
    return tr("Neues Tastenkürzel drücken …");
}

QString KurzbefehlRekorder::leerText()
{
    return tr("Kein Tastenkürzel");
}

QString KurzbefehlRekorder::feldText() const
{
    return m_feld->text();
}

QString KurzbefehlRekorder::platzhalter() const
{
    return m_feld->placeholderText();
}

void KurzbefehlRekorder::aufnahmeStarten()
{
    if (m_nimmtAuf)
        return;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_nimmtAuf = true;
    // Only now are the global shortcuts let go: otherwise the field could never see Alt+Space.
    if (!m_kurzbefehle.istPausiert()) {
        m_pausiert = true;
        m_kurzbefehle.pausieren(true);
    }
    // So do the keys other programs hold, which would otherwise set those programs off: the field
    // sees them and can say that they are taken. Desktop shortcut editors grab the keyboard alike;
    // only X11 lets a program do that (the other platforms merely warn).
    if (isVisible() && QGuiApplication::platformName() == QLatin1String("xcb"))
        grabKeyboard();
    meldungSetzen(QString());
    textSetzen(QString(), aufnahmeText());
    Q_EMIT aufnahmeGeaendert(true);
}

void KurzbefehlRekorder::aufnahmeBeenden()
{
    if (!m_nimmtAuf)
        return;
    m_nimmtAuf = false;
    if (keyboardGrabber() == this)
        releaseKeyboard();
    if (m_pausiert) {
        m_pausiert = false;
        m_kurzbefehle.pausieren(false);
    }
    meldungSetzen(QString());
    anzeigen();
    Q_EMIT aufnahmeGeaendert(false);
}

void KurzbefehlRekorder::vorgabeWiederherstellen()
{
    const std::optional<QKeyCombination> vorgabe = Kurzbefehle::vorgabe(m_name);
    if (!vorgabe)
        return;
    // A default may be a bare key (Escape); only another name holding it, or this display not
    // holding it, stands in the way.
    if (const std::optional<Kurzbefehle::Einwand> einwand = m_kurzbefehle.vergebenAn(m_name, *vorgabe)) {
        meldungSetzen(einwand->text(), *vorgabe);
        return;
    }
    if (const std::optional<Kurzbefehle::Einwand> einwand = m_kurzbefehle.probe(*vorgabe)) {
        meldungSetzen(einwand->text());
        return;
    }
    uebernehmen(vorgabe);
}

void KurzbefehlRekorder::entfernen()
{
    uebernehmen(std::nullopt);
}

void KurzbefehlRekorder::uebernehmen(std::optional<QKeyCombination> neu)
{
    if (neu)
        neu = Kurzbefehle::bereinigt(*neu);
    // Stored while the keys are still let go, so only the new combination is grabbed afterwards.
    const bool geaendert = neu != m_kurzbefehle.kuerzel(m_name) && m_kurzbefehle.setzen(m_name, neu);
    // Ending a recording clears the message and shows the stored shortcut already.
    if (m_nimmtAuf) {
        aufnahmeBeenden();
    } else {
        meldungSetzen(QString());
        anzeigen();
    }
    if (geaendert)
        Q_EMIT kuerzelGeaendert();
}

void KurzbefehlRekorder::anzeigen()
{
    const std::optional<QKeyCombination> k = m_kurzbefehle.kuerzel(m_name);
    {
        const QScopedValueRollback<bool> schreiben(m_schreibt, true);
        setKeySequence(k ? QKeySequence(*k) : QKeySequence());
        // Also when unchanged: a recording may have left its prompt in the field.
        m_feld->setText(keySequence().toString(QKeySequence::NativeText));
        m_feld->setPlaceholderText(leerText());
    }
    beschreibungSetzen();
    eintraegeAnzeigen();
}

void KurzbefehlRekorder::eintraegeAnzeigen()
{
    const std::optional<QKeyCombination> k = m_kurzbefehle.kuerzel(m_name);
    const std::optional<QKeyCombination> vorgabe = Kurzbefehle::vorgabe(m_name);
    const QString vorgabeText =
        vorgabe ? tr("Standard wiederherstellen: %1").arg(Kurzbefehle::beschreibung(*vorgabe)) : QString();
    m_vorgabe->setText(vorgabeText);
    m_vorgabe->setEnabled(vorgabe && k != vorgabe);
    m_vorgabe->setVisible(vorgabe.has_value());
    m_vorgabeKnopf->setToolTip(vorgabeText);
    m_vorgabeKnopf->setVisible(vorgabe && k != vorgabe);
    m_entfernen->setEnabled(k.has_value());
    m_aufnehmen->setEnabled(!m_nimmtAuf);
    breiteAnpassen();
}

void KurzbefehlRekorder::textSetzen(const QString& text, const QString& platzhalter)
{
    {
        const QScopedValueRollback<bool> schreiben(m_schreibt, true);
        m_feld->setText(text);
        m_feld->setPlaceholderText(platzhalter);
    }
    beschreibungSetzen();
}

void KurzbefehlRekorder::meldungSetzen(const QString& meldung, std::optional<QKeyCombination> vergeben)
{
    m_vergeben = meldung.isEmpty() ? std::nullopt : vergeben;
    if (meldung == m_meldung)
        return;
    m_meldung = meldung;
    beschreibungSetzen();
    Q_EMIT meldungGeaendert(meldung);
}

void KurzbefehlRekorder::vergebenNachpruefen()
{
    if (!m_vergeben)
        return;
    const QKeyCombination kombination = *m_vergeben;
    const std::optional<Kurzbefehle::Einwand> einwand = m_kurzbefehle.vergebenAn(m_name, kombination);
    meldungSetzen(einwand ? einwand->text() : QString(), kombination);
}

void KurzbefehlRekorder::beschreibungSetzen()
{
    // What a screen reader says besides the name: why a key was refused, else what the field shows
    // (the shortcut, the modifiers held so far, the prompt, or "Kein Tastenkürzel"). The field has
    // the focus, so it says the same; left without a description, a line edit reads out its
    // placeholder text, also while it shows a shortcut.
    const QString beschreibung = !m_meldung.isEmpty()        ? m_meldung
                                 : !m_feld->text().isEmpty() ? m_feld->text()
                                                             : m_feld->placeholderText();
    setAccessibleDescription(beschreibung);
    m_feld->setAccessibleDescription(beschreibung);
}

void KurzbefehlRekorder::breiteAnpassen()
{
    // Wide enough for the whole text, the prompt and the empty field's text: the field neither cuts
    // "Strg+Alt+Umschalt+Rücktaste" nor moves the row when a recording starts. QLineEdit's own hint
    // holds room for 17 'x' besides its frame, margins and visible buttons.
    const QFontMetrics schrift(m_feld->font());
    int text = 0;
    for (const QString& t : {m_feld->text(), aufnahmeText(), leerText()})
        text = std::max(text, schrift.horizontalAdvance(t));
    const int rahmen = m_feld->sizeHint().width() - schrift.horizontalAdvance(u'x') * 17;
    // The cursor's room and rounding.
    const int breite = rahmen + text + schrift.horizontalAdvance(u' ');
    if (minimumWidth() != breite) {
        setMinimumWidth(breite);
        updateGeometry();
    }
}

void KurzbefehlRekorder::menueZeigen(const QPoint& globalerOrt)
{
    // A recording keeps its prompt while the menu is open: only the entries follow the shortcut.
    if (m_nimmtAuf)
        eintraegeAnzeigen();
    else
        anzeigen();
    m_menue->popup(globalerOrt);
}

bool KurzbefehlRekorder::event(QEvent* ereignis)
{
    switch (ereignis->type()) {
    case QEvent::ShortcutOverride: {
        // QKeySequenceEdit takes every key from the window's shortcuts; this field only while it
        // records, and the keys it uses while idle.
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const Qt::KeyboardModifiers mit = taste->modifiers() & beachtet;
        if (m_nimmtAuf || startetAufnahme(taste->key(), mit) || oeffnetMenue(taste->key(), mit)) {
            ereignis->accept();
            return true;
        }
        return QWidget::event(ereignis);
    }
    case QEvent::KeyPress: {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (m_nimmtAuf) {
            tasteBeiAufnahme(taste);
            return true;
        }
        return tasteImLeerlauf(taste);
    }
    case QEvent::KeyRelease: {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (!m_nimmtAuf) {
            taste->ignore();
            return false;
        }
        if (taste->isAutoRepeat()) {
            taste->accept();
            return true;
        }
        // The modifiers still held, or the prompt again.
        Qt::KeyboardModifiers mit = taste->modifiers() & beachtet;
        if (const std::optional<Qt::KeyboardModifiers> selbst = modifikatorVon(taste->key()))
            mit &= ~*selbst;
        if (mit == Qt::NoModifier)
            textSetzen(QString(), aufnahmeText());
        taste->accept();
        return true;
    }
    default:
        break;
    }
    return QKeySequenceEdit::event(ereignis);
}

bool KurzbefehlRekorder::tasteImLeerlauf(QKeyEvent* taste)
{
    const Qt::KeyboardModifiers mit = taste->modifiers() & beachtet;
    if (istTab(taste->key(), mit)) {
        focusNextPrevChild(vorwaerts(taste->key(), mit));
        return true;
    }
    if (startetAufnahme(taste->key(), mit)) {
        aufnahmeStarten();
        return true;
    }
    if (oeffnetMenue(taste->key(), mit)) {
        menueZeigen(mapToGlobal(QPoint(0, height())));
        return true;
    }
    // Letters, Escape, Ctrl+W: not this field's; they go on to the window.
    taste->ignore();
    return false;
}

void KurzbefehlRekorder::tasteBeiAufnahme(QKeyEvent* taste)
{
    taste->accept();
    // A held key repeats: the key that started the recording (Return, Space), or one judged
    // already. Neither is a new try.
    if (taste->isAutoRepeat())
        return;
    Qt::KeyboardModifiers mit = taste->modifiers() & beachtet;
    int code = taste->key();
    if (istTab(code, mit)) {
        aufnahmeBeenden();
        focusNextPrevChild(vorwaerts(code, mit));
        return;
    }
    if (const std::optional<Qt::KeyboardModifiers> selbst = modifikatorVon(code)) {
        // Only modifiers so far: the field shows them ("Strg+Alt+…").
        mit |= *selbst;
        if (mit == Qt::NoModifier)
            return;
        const QString gehalten = QKeySequence(QKeyCombination(mit, Qt::Key(0))).toString(QKeySequence::NativeText);
        textSetzen(gehalten + QStringLiteral("…"), aufnahmeText());
        return;
    }
    if (mit == Qt::NoModifier) {
        if (code == Qt::Key_Escape) {
            aufnahmeBeenden();
            return;
        }
        if (code == Qt::Key_Backspace || code == Qt::Key_Delete) {
            entfernen();
            return;
        }
    }
    if (code == Qt::Key_Backtab) {
        code = Qt::Key_Tab;
        mit |= Qt::ShiftModifier;
    }
    // With the keypad's mark, which the stored text leaves out: a keypad key is told why it is none.
    const QKeyCombination kombination(mit | (taste->modifiers() & Qt::KeypadModifier), Qt::Key(code));
    // The press as the display reported it, so the grab can be held against it; a press made up
    // inside the program has none.
    std::optional<TastenGreifer::Tastendruck> druck;
    if (taste->nativeScanCode() != 0)
        druck = TastenGreifer::Tastendruck{taste->nativeScanCode(), taste->nativeModifiers()};
    if (const std::optional<Kurzbefehle::Einwand> einwand = m_kurzbefehle.einwand(m_name, kombination, druck)) {
        // Refused: the old shortcut stays, the recording goes on for another try.
        const bool vergeben = einwand->grund == Kurzbefehle::Einwand::Grund::vergeben;
        meldungSetzen(einwand->text(), vergeben ? std::optional(kombination) : std::nullopt);
        textSetzen(QString(), aufnahmeText());
        return;
    }
    uebernehmen(kombination);
}

bool KurzbefehlRekorder::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == m_feld) {
        switch (ereignis->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press has given this recorder the focus already (the field's focus proxy).
            if (static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton)
                aufnahmeStarten();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // No selection in the field.
            return true;
        default:
            break;
        }
    }
    return QKeySequenceEdit::eventFilter(objekt, ereignis);
}

void KurzbefehlRekorder::mousePressEvent(QMouseEvent* ereignis)
{
    if (ereignis->button() == Qt::LeftButton) {
        aufnahmeStarten();
        ereignis->accept();
        return;
    }
    QKeySequenceEdit::mousePressEvent(ereignis);
}

void KurzbefehlRekorder::contextMenuEvent(QContextMenuEvent* ereignis)
{
    menueZeigen(ereignis->globalPos());
    ereignis->accept();
}

void KurzbefehlRekorder::focusOutEvent(QFocusEvent* ereignis)
{
    // Not QKeySequenceEdit's, which ends an edit of its own.
    QWidget::focusOutEvent(ereignis);
    // The menu opened from the field keeps the recording.
    if (ereignis->reason() == Qt::PopupFocusReason)
        return;
    if (m_nimmtAuf)
        aufnahmeBeenden();
    else
        meldungSetzen(QString());
}

#include "moc_KurzbefehlRekorder.cpp"
