/*
 * Ties the stored shortcuts to key grabs and to the handlers registered for them. Registering,
 * enabling, pausing and changes of the storage all lead to abgleichen, which compares what should
 * be held with what was asked of the grabber and makes up the difference. Presses return through
 * gedrueckt, changes of the grab state through standGeaendert. Each entry notes the combination
 * asked for (angemeldet) and, separately, the one last judged with its outcome (geprueft, befund),
 * which outlasts a release.
 */
#include "kurzbefehle/Kurzbefehle.h"

#include "diktat/Kuerzeltasten.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/TastenGreifer.h"
#include "kurzbefehle/linux/XcbTastenGreifer.h"

namespace {

// Modifiers outside this set, such as the keypad one, would make equal shortcuts compare as
// different.
constexpr Qt::KeyboardModifiers beachtet = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// The portable form does not depend on the language of the desktop, so a stored text stays
// readable when that changes.
QString alsText(QKeyCombination kombination)
{
    return QKeySequence(kombination).toString(QKeySequence::PortableText);
}

// Qt has no portable name for some keys and writes their raw code instead, which reads back as an
// unknown key.
bool liestSichZurueck(QKeyCombination kombination)
{
    const QKeySequence folge = QKeySequence::fromString(alsText(kombination), QKeySequence::PortableText);
    return folge.count() == 1 && folge[0] == kombination;
}

} // namespace

Kurzbefehle::Kurzbefehle(UserDefaults& speicher, TastenGreifer& greifer, QObject* parent)
    : QObject(parent)
    , m_speicher(speicher)
    , m_greifer(greifer)
{
    // setzen relies on this connection: it only writes, and the grab follows from the change
    // signal.
    connect(&m_speicher, &UserDefaults::changed, this, &Kurzbefehle::speicherGeaendert);
    connect(&m_greifer, &TastenGreifer::gedrueckt, this, &Kurzbefehle::gedrueckt);
    connect(&m_greifer, &TastenGreifer::standGeaendert, this, &Kurzbefehle::standGeaendert);
}

Kurzbefehle::~Kurzbefehle()
{
    // The grabber is still used here, so it has to outlive this object.
    for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it) {
        if (it->angemeldet)
            m_greifer.loslassen(*it->angemeldet);
    }
}

Kurzbefehle& Kurzbefehle::shared()
{
    // Neither the grabber nor the instance is ever deleted, so the pointer captured for
    // Kuerzeltasten and the references stay valid until the process ends.
    static XcbTastenGreifer* greifer = [] {
        auto* g = new XcbTastenGreifer;
        // A keystroke of the delivery waits for these keys: while one is down, its grab takes it.
        Kuerzeltasten::installieren([g] { return g->tastencodes(); });
        return g;
    }();
    static Kurzbefehle* instanz = new Kurzbefehle(Einstellung::speicher(), *greifer);
    return *instanz;
}

const QStringList& Kurzbefehle::namen()
{
    static const QStringList liste{QStringLiteral("diktat"),           QStringLiteral("bearbeiten"),
                                   QStringLiteral("abbrechen"),        QStringLiteral("modusWeiter"),
                                   QStringLiteral("letztesEinfuegen"), QStringLiteral("letztesKopieren")};
    return liste;
}

std::optional<QKeyCombination> Kurzbefehle::vorgabe(const QString& name)
{
    // Option -> Alt, Control -> Ctrl, Command -> Meta (the Super key).
    static const QHash<QString, QKeyCombination> vorgaben{
        {QStringLiteral("diktat"), QKeyCombination(Qt::AltModifier, Qt::Key_Space)},
        {QStringLiteral("bearbeiten"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)},
        {QStringLiteral("abbrechen"), QKeyCombination(Qt::Key_Escape)},
        {QStringLiteral("modusWeiter"), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_M)},
        {QStringLiteral("letztesEinfuegen"), QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_V)},
        {QStringLiteral("letztesKopieren"), QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_C)},
    };
    // A name outside the table has no default and so stays without a shortcut until one is stored.
    const auto it = vorgaben.constFind(name);
    if (it == vorgaben.cend())
        return std::nullopt;
    return *it;
}

QString Kurzbefehle::speicherSchluessel(const QString& name)
{
    return Einstellung::kurzbefehl.name(name);
}

// Alt+Enter from the keypad becomes plain Alt+Enter. Reading, storing and checking all pass
// through here, so their combinations can be compared directly.
QKeyCombination Kurzbefehle::bereinigt(QKeyCombination kombination)
{
    return QKeyCombination(kombination.keyboardModifiers() & beachtet, kombination.key());
}

// The second member is true only for a value that is present but not understood; the default then
// applies and abgleichen logs it. A missing value gives the default without complaint, while false
// or an empty text means no shortcut.
Kurzbefehle::Gelesen Kurzbefehle::lesen(const QString& name) const
{
    const QString schluessel = speicherSchluessel(name);
    switch (m_speicher.type(schluessel)) {
    case UserDefaults::Type::Missing:
        return {vorgabe(name), false};
    case UserDefaults::Type::Bool:
        // false: removed by the user.
        return {m_speicher.switchValue(schluessel).value_or(false) ? vorgabe(name) : std::nullopt, false};
    case UserDefaults::Type::String: {
        const QString text = m_speicher.string(schluessel).value_or(QString());
        if (text.isEmpty())
            return {std::nullopt, false};
        const QKeySequence folge = QKeySequence::fromString(text, QKeySequence::PortableText);
        // Only the first combination of a sequence counts, so "Ctrl+K, Ctrl+M" is read as Ctrl+K.
        if (folge.isEmpty() || folge[0].key() == Qt::Key_unknown || folge[0].key() == 0)
            return {vorgabe(name), true};
        return {bereinigt(folge[0]), false};
    }
    default:
        return {vorgabe(name), true};
    }
}

std::optional<QKeyCombination> Kurzbefehle::kuerzel(const QString& name) const
{
    return lesen(name).kuerzel;
}

bool Kurzbefehle::setzen(const QString& name, std::optional<QKeyCombination> kuerzel)
{
    if (!kuerzel) {
        // Removal is stored as false, because a missing value would bring the default back.
        m_speicher.set(speicherSchluessel(name), false);
        return true;
    }
    const QKeyCombination k = bereinigt(*kuerzel);
    // Tested before writing: a text that reads back differently would later turn into another
    // shortcut or into the default. On refusal the old value stays in place.
    if (!liestSichZurueck(k)) {
        DiagnoseLog::schreiben(QStringLiteral("Kurzbefehle: Kürzel für ") + name +
                               QStringLiteral(" nicht speicherbar — bleibt wie es war"));
        return false;
    }
    m_speicher.set(speicherSchluessel(name), alsText(k));
    return true;
}

// A name can have several handlers, and they run in the order of registration. The context must
// exist: abgleichen drops a handler whose context is null, here already on the first call.
void Kurzbefehle::beiTasteGedrueckt(const QString& name, QObject* kontext, std::function<void()> aktion)
{
    m_eintraege[name].handler.append(Handler{kontext, std::move(aktion)});
    abgleichen(name);
}

// The entry is created if the name has none yet, so a name can be disabled before its handler is
// registered and its key is then not grabbed in between.
void Kurzbefehle::deaktivieren(const QStringList& namen)
{
    for (const QString& name : namen) {
        m_eintraege[name].aktiviert = false;
        abgleichen(name);
    }
}

void Kurzbefehle::aktivieren(const QStringList& namen)
{
    for (const QString& name : namen) {
        m_eintraege[name].aktiviert = true;
        abgleichen(name);
    }
}

bool Kurzbefehle::istAktiviert(const QString& name) const
{
    return m_eintraege.value(name).aktiviert;
}

// Being asked for is not enough: the last judgement must concern the same combination and have
// succeeded. A refused grab keeps angemeldet set but gives none here.
std::optional<QKeyCombination> Kurzbefehle::gegriffen(const QString& name) const
{
    const Eintrag e = m_eintraege.value(name);
    if (!e.angemeldet || e.geprueft != e.angemeldet || e.befund != TastenGreifer::Ergebnis::gegriffen)
        return std::nullopt;
    return e.angemeldet;
}

// A failure counts only against the combination it was found for. If Alt+Space was refused and the
// user stores Ctrl+Alt+D, the name counts as holdable until the new keys are judged; a name never
// judged does too.
bool Kurzbefehle::haltbar(const QString& name) const
{
    const Eintrag e = m_eintraege.value(name);
    const bool versagt =
        e.befund == TastenGreifer::Ergebnis::belegt || e.befund == TastenGreifer::Ergebnis::nichtMoeglich;
    return !(versagt && e.geprueft && e.geprueft == kuerzel(name));
}

void Kurzbefehle::pausieren(bool pause)
{
    if (pause == m_pausiert)
        return;
    m_pausiert = pause;
    // keys() is a copy, so receivers of the signals sent by abgleichen may add names during the
    // loop.
    for (const QString& name : m_eintraege.keys())
        abgleichen(name);
}

void Kurzbefehle::beenden()
{
    // While this is set, abgleichen finds nothing to hold, so enabling a name or storing a new
    // shortcut grabs nothing.
    m_beendet = true;
    for (const QString& name : m_eintraege.keys())
        abgleichen(name);
}

// Brings the grab of one name in line with its stored shortcut, its switches and its handlers.
// Calling it again without a change is harmless for a held key, and for a refused one it is a new
// attempt.
void Kurzbefehle::abgleichen(const QString& name)
{
    Eintrag& e = m_eintraege[name];
    // Expired handlers go first, since a name left without any must release its key instead of
    // taking it from other programs for nothing.
    e.handler.removeIf([](const Handler& h) { return h.kontext.isNull(); });
    const Gelesen gelesen = lesen(name);
    // Logged once, not at each call; the flag clears as soon as a readable value is found, so a
    // later unreadable one is logged again.
    if (gelesen.unlesbar && !e.unlesbarGemeldet)
        DiagnoseLog::schreiben(QStringLiteral("Kurzbefehle: gespeichertes Kürzel für ") + name +
                               QStringLiteral(" unlesbar — Vorgabe gilt"));
    e.unlesbarGemeldet = gelesen.unlesbar;
    const std::optional<QKeyCombination> soll =
        (!m_pausiert && !m_beendet && e.aktiviert && !e.handler.isEmpty()) ? gelesen.kuerzel : std::nullopt;
    // What is held stays; what was not is asked for again, as another program may have let it go.
    if (soll == e.angemeldet && (!soll || gegriffen(name)))
        return;
    // The old combination is released first, also when it equals the new one and is merely tried
    // again.
    if (e.angemeldet) {
        m_greifer.loslassen(*e.angemeldet);
        e.angemeldet.reset();
    }
    if (!soll)
        return;
    const TastenGreifer::Ergebnis ergebnis = m_greifer.greifen(*soll);
    // Noted whatever the outcome: standGeaendert finds the entry by this combination, which is how
    // a refused grab can later become a held one.
    e.angemeldet = soll;
    // Judged anew while it was let go (a shortcut field recording, a name disabled): a keyboard
    // layout switched meanwhile is told as when it is switched under a held grab.
    if (e.geprueft == soll && e.befund != ergebnis) {
        // Example: Alt+Space was belegt, the name was disabled, and on enabling it the grab
        // succeeds. The judged combination is the same but the outcome is new, so it is logged and
        // announced as a change.
        befundWechseln(e, name, *soll, ergebnis);
        // The entry is complete before the signals go out, as a receiver may call back into this
        // object.
        Q_EMIT belegungGewechselt(name);
        Q_EMIT geaendert(name);
        return;
    }
    // A combination judged for the first time, or again with the same outcome, sends no signal;
    // only a failure is logged. ohneAnzeige passes silently.
    e.geprueft = soll;
    e.befund = ergebnis;
    if (ergebnis == TastenGreifer::Ergebnis::belegt)
        DiagnoseLog::schreiben(QStringLiteral("Kurzbefehle: ") + name + QStringLiteral(" (") + beschreibung(*soll) +
                               QStringLiteral(") ist belegt"));
    else if (ergebnis == TastenGreifer::Ergebnis::nichtMoeglich)
        DiagnoseLog::schreiben(QStringLiteral("Kurzbefehle: ") + name + QStringLiteral(" (") + beschreibung(*soll) +
                               QStringLiteral(") lässt sich nicht greifen"));
}

// Only records and logs. The callers send the signals afterwards, once they no longer work on the
// entries.
void Kurzbefehle::befundWechseln(Eintrag& e, const QString& name, QKeyCombination kombination,
                                 TastenGreifer::Ergebnis stand)
{
    e.geprueft = kombination;
    e.befund = stand;
    const QString wer =
        QStringLiteral("Kurzbefehle: ") + name + QStringLiteral(" (") + beschreibung(kombination) + QStringLiteral(")");
    if (stand == TastenGreifer::Ergebnis::gegriffen)
        DiagnoseLog::schreiben(wer + QStringLiteral(" nach Wechsel der Tastaturbelegung wieder gegriffen"));
    else if (stand == TastenGreifer::Ergebnis::belegt)
        DiagnoseLog::schreiben(wer + QStringLiteral(" ist nach Wechsel der Tastaturbelegung belegt"));
    else
        DiagnoseLog::schreiben(wer + QStringLiteral(" lässt sich nach Wechsel der Tastaturbelegung nicht greifen"));
}

void Kurzbefehle::gedrueckt(QKeyCombination kombination)
{
    // Copies: a handler may register or disable names.
    QList<Handler> faellig;
    // Comparing with gegriffen leaves out names that are released or refused, since an empty value
    // equals no combination. If two names hold the same keys, the handlers of both are collected.
    for (auto it = m_eintraege.cbegin(); it != m_eintraege.cend(); ++it) {
        if (gegriffen(it.key()) != kombination)
            continue;
        for (const Handler& h : it->handler) {
            if (h.kontext)
                faellig.append(h);
        }
    }
    for (const Handler& h : std::as_const(faellig)) {
        // Checked a second time because an earlier handler may have destroyed this context.
        // Disabling a name, by contrast, does not stop its handlers already collected for this
        // press.
        if (h.kontext)
            h.aktion();
    }
}

// Takes in a new state of a grab that is still asked for. Entries with other keys or with the same
// outcome as before are passed over, so a repeated report causes neither log line nor signal.
void Kurzbefehle::standGeaendert(QKeyCombination kombination, TastenGreifer::Ergebnis stand)
{
    QStringList gewechselt;
    for (auto it = m_eintraege.begin(); it != m_eintraege.end(); ++it) {
        Eintrag& e = it.value();
        if (e.angemeldet != kombination || (e.geprueft == kombination && e.befund == stand))
            continue;
        befundWechseln(e, it.key(), kombination, stand);
        gewechselt.append(it.key());
    }
    // Signalled only after the loop, because a receiver may change m_eintraege and so invalidate
    // the iterator.
    for (const QString& name : std::as_const(gewechselt)) {
        Q_EMIT belegungGewechselt(name);
        Q_EMIT geaendert(name);
    }
}

// The storage reports changes of all settings; teil yields the name only for keys of shortcuts.
// geaendert is sent even for a name without an entry, so that displays follow, and it may repeat
// one abgleichen has just sent.
void Kurzbefehle::speicherGeaendert(const QString& schluessel)
{
    const std::optional<QString> teil = Einstellung::kurzbefehl.teil(schluessel);
    if (!teil)
        return;
    const QString name = *teil;
    if (m_eintraege.contains(name))
        abgleichen(name);
    Q_EMIT geaendert(name);
}

// For display only: the native form can follow the language of the desktop, whereas alsText writes
// what is stored.
QString Kurzbefehle::beschreibung(QKeyCombination kombination)
{
    return QKeySequence(bereinigt(kombination)).toString(QKeySequence::NativeText);
}

std::optional<QKeySequence> Kurzbefehle::menueKuerzel(const QString& name) const
{
    const std::optional<QKeyCombination> k = kuerzel(name);
    // A shortcut that was refused is left out of the menu, where it would promise keys that do
    // nothing.
    if (!k || !haltbar(name))
        return std::nullopt;
    return QKeySequence(*k);
}

QString Kurzbefehle::aktionsName(const QString& name)
{
    if (name == QLatin1String("diktat"))
        return tr("Diktat starten/stoppen");
    if (name == QLatin1String("bearbeiten"))
        return tr("Markierten Text bearbeiten");
    if (name == QLatin1String("abbrechen"))
        return tr("Diktat abbrechen");
    if (name == QLatin1String("modusWeiter"))
        return tr("Modus durchschalten");
    if (name == QLatin1String("letztesEinfuegen"))
        return tr("Letztes einfügen");
    if (name == QLatin1String("letztesKopieren"))
        return tr("Letztes kopieren");
    // An unknown name is shown as it is.
    return name;
}

// Tells which keys may stand alone as a shortcut because they type no character: F5 may, M may
// not. Escape is not among them either; as the default of "abbrechen" it comes from vorgabe, which
// does not ask here.
bool Kurzbefehle::tipptNichts(Qt::Key taste)
{
    if (taste >= Qt::Key_F1 && taste <= Qt::Key_F35)
        return true;
    switch (taste) {
    case Qt::Key_Pause:
    case Qt::Key_Print:
    case Qt::Key_SysReq:
    case Qt::Key_Help:
        return true;
    default:
        break;
    }
    // Back, Forward, the volume and media keys, the launch keys and the other keys of multimedia
    // keyboards. Qt's range for them also holds, from AltGr on, the keys that compose characters:
    // AltGr, Compose, the input-method keys and the dead keys.
    if (taste >= Qt::Key_AltGr && taste <= Qt::Key_Dead_Longsolidusoverlay)
        return false;
    // This range encloses the one excluded just above, so the exclusion has to come first.
    return taste >= Qt::Key_Back && taste <= Qt::Key_MediaLast;
}

QString Kurzbefehle::Einwand::text() const
{
    switch (grund) {
    case Grund::ohneSondertaste:
        return tr("Bitte mit Strg, Alt oder Super kombinieren.");
    case Grund::vergeben:
        // Only this reason uses anderer, the name that already has the combination; the other
        // reasons leave it empty.
        return tr("Schon vergeben für „%1“.").arg(aktionsName(anderer));
    case Grund::nichtHaltbar:
        return tr("Diese Taste lässt sich nicht als Kürzel belegen.");
    case Grund::fremdBelegt:
        return tr("Schon von einem anderen Programm belegt.");
    case Grund::mitAltGr:
        return tr("AltGr lässt sich nicht als Teil eines Kürzels belegen.");
    case Grund::ziffernblock:
        return tr("Der Ziffernblock lässt sich außer Enter nicht als Kürzel belegen.");
    }
    return {};
}

// Returns the first objection to a newly chosen shortcut, or none. Objections that no extra
// modifier can cure come before the request for one, and the probe at the display comes last.
std::optional<Kurzbefehle::Einwand> Kurzbefehle::einwand(const QString& name, QKeyCombination kombination,
                                                         std::optional<TastenGreifer::Tastendruck> druck) const
{
    // k has lost the keypad modifier, so the keypad test below must look at the original
    // combination.
    const QKeyCombination k = bereinigt(kombination);
    // Without the actual key press there is nothing to compare, and the tests for AltGr, keypad
    // and other keys all pass.
    const TastenGreifer::Abweichung abweichung =
        druck ? m_greifer.abweichung(k, *druck) : TastenGreifer::Abweichung::keine;
    // AltGr makes every key it is held with another one (AltGr+M reads µ, whose text Qt cannot even
    // read back): said whatever the key and whatever other modifiers it needs.
    if (abweichung == TastenGreifer::Abweichung::mitAltGr)
        return Einwand{Einwand::Grund::mitAltGr, QString()};
    // A keypad key is named like the main key of its symbol, and grabbed there: no modifier helps.
    if ((kombination.keyboardModifiers() & Qt::KeypadModifier) && abweichung == TastenGreifer::Abweichung::andereTaste)
        return Einwand{Einwand::Grund::ziffernblock, QString()};
    // A key that cannot be stored is no shortcut with any modifier: said before asking for one.
    if (!liestSichZurueck(k))
        return Einwand{Einwand::Grund::nichtHaltbar, QString()};
    // Shift is not enough: Shift+M still types a character, and grabbing it would take that letter
    // from every program.
    const bool sondertaste = k.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!sondertaste && !tipptNichts(k.key()))
        return Einwand{Einwand::Grund::ohneSondertaste, QString()};
    if (std::optional<Einwand> vergeben = vergebenAn(name, k))
        return vergeben;
    // Stored, the combination would be grabbed as other keys than these: the keys pressed would do
    // nothing, and the others would be taken from every program.
    if (abweichung == TastenGreifer::Abweichung::andereTaste)
        return Einwand{Einwand::Grund::nichtHaltbar, QString()};
    // By now the combination is storable and unused by the other names, so what remains is whether
    // the display grants it.
    return probe(k);
}

std::optional<Kurzbefehle::Einwand> Kurzbefehle::probe(QKeyCombination kombination) const
{
    const QKeyCombination k = bereinigt(kombination);
    switch (m_greifer.probieren(k)) {
    case TastenGreifer::Ergebnis::gegriffen:
        return std::nullopt;
    case TastenGreifer::Ergebnis::belegt:
        return Einwand{Einwand::Grund::fremdBelegt, QString()};
    case TastenGreifer::Ergebnis::nichtMoeglich:
        return Einwand{Einwand::Grund::nichtHaltbar, QString()};
    // Without a display nothing can be judged, which is no reason to refuse the shortcut.
    case TastenGreifer::Ergebnis::ohneAnzeige:
        break;
    }
    return std::nullopt;
}

// Compares with the stored or default shortcut of each other name, whether or not it is held just
// now. Escape therefore counts as given to "abbrechen" even while that name is disabled. The name
// itself is skipped, so choosing its present shortcut again is allowed.
std::optional<Kurzbefehle::Einwand> Kurzbefehle::vergebenAn(const QString& name, QKeyCombination kombination) const
{
    const QKeyCombination k = bereinigt(kombination);
    for (const QString& anderer : namen()) {
        if (anderer != name && kuerzel(anderer) == k)
            return Einwand{Einwand::Grund::vergeben, anderer};
    }
    return std::nullopt;
}

#include "moc_Kurzbefehle.cpp"
