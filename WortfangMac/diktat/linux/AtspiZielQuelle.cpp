/*
 * Finds the focused element, the selection, the caret and the window title of a target program by
 * asking its accessibility tree over AT-SPI. Small wrappers turn a question into "no answer" when
 * reading is switched off or the element belongs to this process, so the searches above them need
 * no checks of their own. The focus comes from the last reported focus event, or else from the
 * target's active window, and both ways end in the same walk of the tree. Results are kept twice:
 * in this object for its own lifetime, and in the worker's memory across objects until an event
 * clears it. Everything runs on the worker's thread, and `text` builds on what `auswahl` stored
 * for the same element.
 */
#include "diktat/linux/AtspiZielQuelle.h"

#include "diktat/Ziellisten.h"
#include "diktat/linux/AppKennung.h"
#include "diktat/linux/AtspiArbeiter.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>

#include <atspi/atspi-constants.h>

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace {

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString textSchnittstelle = QStringLiteral("org.a11y.atspi.Text");
const QString wurzelPfad = QStringLiteral("/org/a11y/atspi/accessible/root");

// A search for the focused element visits at most this many elements and takes at most this long.
constexpr int suchBudget = 2000;
constexpr qint64 suchDauerMs = 1000;

// Neither a bus name nor an object path can contain a line break, so two different elements never
// share a key.
QString schluessel(const MacAXIdentitaet& id)
{
    return id.bus + u'\n' + id.pfad;
}

// Treats a call that was not made, an error reply and a reply with too few arguments alike.
// Callers index into the arguments without a further check, so `argumente` must cover the highest
// index they use.
bool gut(const std::optional<QDBusMessage>& antwort, int argumente = 1)
{
    return antwort && antwort->type() == QDBusMessage::ReplyMessage && antwort->arguments().size() >= argumente;
}

// A reference "(so)" as AT-SPI sends it.
std::optional<MacAXIdentitaet> referenz(const QDBusArgument& argument)
{
    // The fields must be read in the order they are sent. The structure is read to its end even
    // for a null reference, because `referenzen` goes on reading the next entry from the same
    // argument.
    QString bus;
    QDBusObjectPath pfad;
    argument.beginStructure();
    argument >> bus >> pfad;
    argument.endStructure();
    // AT-SPI has no empty reference, so "no element" arrives as the null path; it must not become
    // an element that is then asked.
    if (bus.isEmpty() || pfad.path() == QStringLiteral("/org/a11y/atspi/null"))
        return std::nullopt;
    return MacAXIdentitaet{bus, pfad.path()};
}

// Null references are left out, so a position in the list need not be the child's index in the
// program.
QList<MacAXIdentitaet> referenzen(const QVariant& wert)
{
    QList<MacAXIdentitaet> liste;
    const QDBusArgument argument = wert.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        if (std::optional<MacAXIdentitaet> r = referenz(argument))
            liste.append(*r);
    }
    argument.endArray();
    return liste;
}

// The UTF-16 length of the first `zeichen` characters of `text`.
qint64 utf16Laenge(const QString& text, qint64 zeichen)
{
    qint64 einheiten = 0;
    // A character outside the basic plane takes two units: for "a", an emoji and "b", two
    // characters give 1 + 2 = 3 units. A count beyond the text stops at its end, and a high
    // surrogate standing last counts as one unit, so the result never exceeds the size.
    for (qint64 z = 0; z < zeichen && einheiten < text.size(); ++z)
        einheiten += text.at(einheiten).isHighSurrogate() && einheiten + 1 < text.size() ? 2 : 1;
    return einheiten;
}

// A range can begin in the middle of a surrogate pair; the left-over second half is not a
// character and is dropped.
QString ohneHalbesZeichen(QString stueck)
{
    if (!stueck.isEmpty() && stueck.front().isLowSurrogate())
        stueck.remove(0, 1);
    return stueck;
}

} // namespace

// Without a connection to the bus the object behaves as if reading were switched off.
AtspiZielQuelle::AtspiZielQuelle(const MacZielApp& app, bool vertraut)
    : m_app(app)
    , m_vertraut(vertraut && AtspiArbeiter::shared().bereit())
{
    // The limit belongs to the shared worker and would otherwise carry over from an earlier job. A
    // job that wants a longer one has to set it after making this object.
    AtspiArbeiter::shared().setZeitlimit(AtspiArbeiter::nachrichtenLimitMs);
}

qint32 AtspiZielQuelle::eigenePid() const
{
    return qint32(getpid());
}

std::optional<qint32> AtspiZielQuelle::prozessVon(const MacAXIdentitaet& element)
{
    return AtspiArbeiter::shared().prozess(element.bus);
}

bool AtspiZielQuelle::eigenes(const MacAXIdentitaet& element)
{
    // Unknown counts as our own: then nothing is asked.
    const std::optional<qint32> pid = prozessVon(element);
    return !pid || *pid == eigenePid();
}

// The permission is tested first, so with reading switched off not even the process behind the bus
// name is looked up. An empty result means nobody was asked; a failed call comes back as an error
// message instead.
std::optional<QDBusMessage> AtspiZielQuelle::rufen(const MacAXIdentitaet& element, const QString& schnittstelle,
                                                   const QString& methode, const QVariantList& argumente)
{
    if (!m_vertraut || eigenes(element))
        return std::nullopt;
    return AtspiArbeiter::shared().rufen(element.bus, element.pfad, schnittstelle, methode, argumente);
}

// The worker expects its caller to rule out elements of this process; that happens here. `frisch`
// goes past the kept states, at the cost of a message for each element.
std::optional<quint64> AtspiZielQuelle::zustaende(const MacAXIdentitaet& element, bool frisch)
{
    if (!m_vertraut || eigenes(element))
        return std::nullopt;
    AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
    return frisch ? arbeiter.zustaendeFrisch(element) : arbeiter.zustaende(element);
}

bool AtspiZielQuelle::hatZustand(const MacAXIdentitaet& element, int zustand)
{
    const std::optional<quint64> z = zustaende(element);
    // A state is a bit number, not a mask: ATSPI_STATE_FOCUSED is 12, so bit 4096 is tested. The
    // 64-bit one is needed because the states fill two 32-bit words. States that cannot be read
    // count as not set.
    return z && (*z & (quint64(1) << zustand));
}

std::optional<uint> AtspiZielQuelle::rolle(const MacAXIdentitaet& element)
{
    if (!m_vertraut || eigenes(element))
        return std::nullopt;
    return AtspiArbeiter::shared().rolle(element);
}

QList<MacAXIdentitaet> AtspiZielQuelle::kinder(const MacAXIdentitaet& element)
{
    const std::optional<QDBusMessage> antwort = rufen(element, accessible, QStringLiteral("GetChildren"));
    if (!gut(antwort))
        return {};
    return referenzen(antwort->arguments().constFirst());
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::eltern(const MacAXIdentitaet& element)
{
    if (!m_vertraut || eigenes(element))
        return std::nullopt;
    const QVariant wert = AtspiArbeiter::shared().eigenschaft(element, accessible, QStringLiteral("Parent"));
    // A failed read gives an invalid variant, which stops here; a good one still holds the
    // undecoded structure.
    if (!wert.canConvert<QDBusArgument>())
        return std::nullopt;
    return referenz(wert.value<QDBusArgument>());
}

// Empty means the name could not be read; an element without a name gives an empty string.
std::optional<QString> AtspiZielQuelle::name(const MacAXIdentitaet& element)
{
    if (!m_vertraut || eigenes(element))
        return std::nullopt;
    const QVariant wert = AtspiArbeiter::shared().eigenschaft(element, accessible, QStringLiteral("Name"));
    if (!wert.isValid())
        return std::nullopt;
    return wert.toString();
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::anwendung()
{
    // The outer optional says whether the search was made, the inner one what it found.
    if (m_anwendung)
        return *m_anwendung;
    // Noted before searching, so that each early return below leaves "searched, nothing found"
    // behind and a later call does not ask again.
    m_anwendung = std::optional<MacAXIdentitaet>();
    // A process number of 0 stands for an unknown foreground program.
    if (!m_vertraut || m_app.pid == eigenePid() || m_app.pid <= 0)
        return std::nullopt;
    // The prefix keeps the kinds of question apart in the worker's one table, which also holds
    // windows and focused elements.
    const QString frage = QStringLiteral("programm\n") + QString::number(m_app.pid);
    if (const std::optional<MacAXIdentitaet> bekannt = AtspiArbeiter::shared().befund(frage)) {
        *m_anwendung = bekannt;
        return bekannt;
    }
    // The programs on the bus, as the registry lists them.
    const QDBusMessage antwort = AtspiArbeiter::shared().rufen(QStringLiteral("org.a11y.atspi.Registry"), wurzelPfad,
                                                               accessible, QStringLiteral("GetChildren"));
    if (!gut(std::optional<QDBusMessage>(antwort)))
        return std::nullopt;
    for (const MacAXIdentitaet& programm : referenzen(antwort.arguments().constFirst())) {
        // An entry whose process is unknown compares unequal and is passed over; the first match
        // wins.
        if (prozessVon(programm) == m_app.pid) {
            *m_anwendung = programm;
            AtspiArbeiter::shared().befundMerken(frage, programm);
            break;
        }
    }
    return *m_anwendung;
}

bool AtspiZielQuelle::zaehltUtf16(const MacAXIdentitaet& element)
{
    // Per program: a launcher panel may be another toolkit than the target.
    return !eigenes(element) && AtspiArbeiter::shared().qtProgramm(element.bus);
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::gemerkterFokus(const QString& gemeldet)
{
    // A walk found it since the last focus event; one look at its state says whether it still holds
    // the focus, which a walk of the whole window would ask dozens of elements.
    const std::optional<MacAXIdentitaet> gefunden = AtspiArbeiter::shared().befund(gemeldet);
    if (!gefunden || !hatZustand(*gefunden, ATSPI_STATE_FOCUSED))
        return std::nullopt;
    return gefunden;
}

// The reported focus goes first and is not tied to `m_app`: it may lie in another program, such as
// a launcher panel, or in this process. The target's own tree is searched only when no focus is
// reported.
std::optional<MacAXIdentitaet> AtspiZielQuelle::fokus()
{
    if (std::optional<MacAXIdentitaet> system = systemFokus())
        return system;
    return appFokus();
}

bool AtspiZielQuelle::sichereEingabe()
{
    if (!m_vertraut)
        return false;
    const std::optional<MacAXIdentitaet> f = fokus();
    // A role that cannot be read compares unequal, so the answer is then false, as it is for an
    // element of this process.
    return f && rolle(*f) == std::optional<uint>(ATSPI_ROLE_PASSWORD_TEXT);
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::systemFokus()
{
    if (m_systemFokus)
        return *m_systemFokus;
    // Set first, as in `anwendung`, so that a search without a result is not repeated by this
    // object.
    m_systemFokus = std::optional<MacAXIdentitaet>();
    if (!m_vertraut)
        return std::nullopt;
    const std::optional<MacAXIdentitaet> gemeldet = AtspiArbeiter::shared().verfolgterFokus();
    if (!gemeldet)
        return std::nullopt;
    // Our own elements are passed on as reported, without looking for a deeper one, since they are
    // never asked.
    if (eigenes(*gemeldet)) {
        *m_systemFokus = gemeldet;
        return gemeldet;
    }
    // A window reports the focus too when it is activated; the field inside it holds it.
    const QString schluesselGemeldet = QStringLiteral("element\n") + schluessel(*gemeldet);
    // The reported element itself was just seen holding the focus; one below it is looked at once.
    std::optional<MacAXIdentitaet> gefunden = AtspiArbeiter::shared().befund(schluesselGemeldet);
    // If window W was reported and field F below it is remembered, F's state is checked and a lost
    // focus leads to a new walk. If W itself is remembered, the check would only repeat what
    // `verfolgterFokus` has just established.
    if (gefunden && *gefunden != *gemeldet)
        gefunden = gemerkterFokus(schluesselGemeldet);
    if (!gefunden) {
        // When the walk finds nothing, the reported element stands. That is remembered too, so the
        // walk is not made again for the same report.
        gefunden = tiefsterFokus(*gemeldet).value_or(*gemeldet);
        AtspiArbeiter::shared().befundMerken(schluesselGemeldet, *gefunden);
    }
    *m_systemFokus = gefunden;
    return gefunden;
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::appFenster()
{
    const std::optional<MacAXIdentitaet> app = anwendung();
    if (!app)
        return std::nullopt;
    const QString frage = QStringLiteral("fenster\n") + schluessel(*app);
    // Programs that announce no focus changes move between their windows unseen: the remembered
    // window counts only while it is still the active one.
    const std::optional<MacAXIdentitaet> bekannt = AtspiArbeiter::shared().befund(frage);
    if (bekannt && hatZustand(*bekannt, ATSPI_STATE_ACTIVE))
        return bekannt;
    // Only a window found active is remembered; without one, the next call goes through the
    // windows again.
    for (const MacAXIdentitaet& fenster : kinder(*app)) {
        if (hatZustand(fenster, ATSPI_STATE_ACTIVE)) {
            AtspiArbeiter::shared().befundMerken(frage, fenster);
            return fenster;
        }
    }
    return std::nullopt;
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::appFokus()
{
    if (m_appFokus)
        return *m_appFokus;
    m_appFokus = std::optional<MacAXIdentitaet>();
    const std::optional<MacAXIdentitaet> app = anwendung();
    if (!app)
        return std::nullopt;

    const QString schluesselApp = QStringLiteral("fokus\n") + schluessel(*app);
    if (const std::optional<MacAXIdentitaet> gemerkt = gemerkterFokus(schluesselApp)) {
        *m_appFokus = gemerkt;
        return gemerkt;
    }

    // The active window first; without one (no window manager) every window of the program.
    const std::optional<MacAXIdentitaet> fenster = appFenster();
    // Starting at the program's entry takes in all its windows, because the walk descends from
    // there.
    const MacAXIdentitaet wurzel = fenster ? *fenster : *app;

    const std::optional<MacAXIdentitaet> gefunden = tiefsterFokus(wurzel);
    // An empty result goes only into this object. The next one searches again, as the focus may
    // have appeared without any event.
    if (gefunden)
        AtspiArbeiter::shared().befundMerken(schluesselApp, *gefunden);
    *m_appFokus = gefunden;
    return gefunden;
}

std::optional<MacAXIdentitaet> AtspiZielQuelle::tiefsterFokus(const MacAXIdentitaet& wurzel)
{
    // Depth first over the showing elements. Several may report the focus: a scroll area's viewport
    // together with its text area (Qt), a web document together with the field in it. The deepest
    // one with text wins, else the deepest one.
    // A program that stops answering ends the search at its time limit, not once per element.
    std::vector<MacAXIdentitaet> stapel{wurzel};
    std::optional<MacAXIdentitaet> tiefster;
    std::optional<MacAXIdentitaet> mitText;
    int budget = suchBudget;
    QElapsedTimer dauer;
    dauer.start();
    // Both limits are tested between elements, so the calls for the last one can run past the
    // second. Whatever was found up to then is still returned.
    while (!stapel.empty() && budget-- > 0 && dauer.elapsed() < suchDauerMs) {
        const MacAXIdentitaet knoten = stapel.back();
        stapel.pop_back();
        // Elements whose showing or focus changes no event reports are looked at as they are now.
        const std::optional<quint64> z = zustaende(knoten, true);
        // The starting element is entered even if it does not report itself as showing or cannot
        // be read; otherwise the search would end there. Any other hidden element is dropped
        // together with all that lies below it.
        const bool sichtbar = knoten == wurzel || (z && (*z & (quint64(1) << ATSPI_STATE_SHOWING)));
        if (!sichtbar)
            continue;
        // A parent is visited before its children, so a later hit on the same branch is the deeper
        // one and may overwrite the earlier. With hits on separate branches the later one wins.
        // The program's entry never counts as the focus.
        if (z && (*z & (quint64(1) << ATSPI_STATE_FOCUSED)) && knoten.pfad != wurzelPfad) {
            tiefster = knoten;
            if (hatText(knoten))
                mitText = knoten;
        }
        const QList<MacAXIdentitaet> unten = kinder(knoten);
        // The stack hands out the last element first, so children a, b, c are pushed as c, b, a
        // and visited in their own order.
        for (auto it = unten.crbegin(); it != unten.crend(); ++it)
            stapel.push_back(*it);
    }
    return mitText ? mitText : tiefster;
}

bool AtspiZielQuelle::hatText(const MacAXIdentitaet& element)
{
    const std::optional<QDBusMessage> antwort = rufen(element, accessible, QStringLiteral("GetInterfaces"));
    return gut(antwort) && antwort->arguments().constFirst().toStringList().contains(textSchnittstelle);
}

// Climbs until the parent is the program's entry; the element reached by then is the window. For
// field, panel, frame, application the result is the frame.
std::optional<MacAXIdentitaet> AtspiZielQuelle::fensterVon(const MacAXIdentitaet& element)
{
    MacAXIdentitaet knoten = element;
    // The bound ends the climb if a program reports parents that form a circle.
    for (int tiefe = 0; tiefe < 64; ++tiefe) {
        const std::optional<MacAXIdentitaet> oben = eltern(knoten);
        if (!oben)
            return std::nullopt;
        const std::optional<uint> r = rolle(*oben);
        if (!r)
            return std::nullopt;
        // An element directly below the program has no window above it, so the result is empty.
        // The path is compared as well, for entries that carry another role.
        if (*r == ATSPI_ROLE_APPLICATION || *r == ATSPI_ROLE_DESKTOP_FRAME || oben->pfad == wurzelPfad)
            return knoten == element ? std::nullopt : std::optional<MacAXIdentitaet>(knoten);
        knoten = *oben;
    }
    return std::nullopt;
}

// Only listed roles are read. Password fields have a role of their own, which is not listed, so
// they fall to the default and give false.
bool AtspiZielQuelle::lesbar(const MacAXIdentitaet& element)
{
    const std::optional<uint> r = rolle(element);
    if (!r)
        return false;
    switch (*r) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_COMBO_BOX:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_EDITBAR:
        return true;
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_DOCUMENT_WEB:
        // Editable web content (contenteditable) is a text area too.
        return hatZustand(element, ATSPI_STATE_EDITABLE);
    default:
        return false;
    }
}

std::optional<QString> AtspiZielQuelle::titel(const MacAXIdentitaet& fenster)
{
    return name(fenster);
}

std::optional<TextBereich> AtspiZielQuelle::auswahl(const MacAXIdentitaet& element)
{
    // -1 means "nothing found yet", since 0 is a valid offset.
    qint64 anfang = -1;
    qint64 ende = -1;
    const std::optional<QDBusMessage> anzahl = rufen(element, textSchnittstelle, QStringLiteral("GetNSelections"));
    if (gut(anzahl) && anzahl->arguments().constFirst().toInt() > 0) {
        const std::optional<QDBusMessage> b = rufen(element, textSchnittstelle, QStringLiteral("GetSelection"), {0});
        if (gut(b, 2)) {
            const qint64 x = b->arguments().at(0).toInt();
            const qint64 y = b->arguments().at(1).toInt();
            // The two ends may come in either order: 9 and 4 give a start of 4 and an end of 9.
            anfang = std::min(x, y);
            ende = std::max(x, y);
        }
    }
    // Without a selection the caret serves as an empty range at its offset.
    if (anfang < 0) {
        const QVariant caret =
            eigenes(element) || !m_vertraut
                ? QVariant()
                : AtspiArbeiter::shared().eigenschaft(element, textSchnittstelle, QStringLiteral("CaretOffset"));
        if (!caret.isValid())
            return std::nullopt;
        anfang = caret.toInt();
        ende = anfang;
    }
    if (anfang < 0)
        return std::nullopt;

    Textstand stand;
    stand.utf16 = zaehltUtf16(element);
    std::optional<TextBereich> ergebnis;
    // Qt programs already count in UTF-16 units, so their offsets are taken as they are.
    if (stand.utf16) {
        ergebnis = TextBereich{anfang, ende - anfang};
    } else {
        // Characters to UTF-16 units: read what stands before the selection's end.
        const std::optional<QDBusMessage> vorne =
            rufen(element, textSchnittstelle, QStringLiteral("GetText"), {0, int(ende)});
        if (gut(vorne)) {
            const QString text = vorne->arguments().constFirst().toString();
            const qint64 ort = utf16Laenge(text, anfang);
            // For "a", an emoji, "b" with character 2 to 3 selected, the text read has 4 units.
            // The start becomes 3 and the length 4 - 3 = 1.
            ergebnis = TextBereich{ort, utf16Laenge(text, ende) - ort};
            stand.vorne = text;
        }
    }
    // Stored even when the text could not be read: `text` then finds no `vorne` and gives nothing,
    // instead of using character offsets as units.
    m_texte.insert(schluessel(element), stand);
    return ergebnis;
}

std::optional<QString> AtspiZielQuelle::text(const MacAXIdentitaet& element, TextBereich bereich)
{
    if (bereich.ort < 0 || bereich.laenge < 0)
        return std::nullopt;
    const Textstand stand = m_texte.value(schluessel(element));
    if (!stand.utf16) {
        // Ranges asked for lie before the end of the selection, which was read with it.
        if (!stand.vorne || bereich.ort + bereich.laenge > stand.vorne->size())
            return std::nullopt;
        return ohneHalbesZeichen(stand.vorne->mid(bereich.ort, bereich.laenge));
    }
    // GetText takes a start and an end, not a length: position 3 with length 4 asks for 3 to 7.
    const std::optional<QDBusMessage> antwort = rufen(element, textSchnittstelle, QStringLiteral("GetText"),
                                                      {int(bereich.ort), int(bereich.ort + bereich.laenge)});
    if (!gut(antwort))
        return std::nullopt;
    return ohneHalbesZeichen(antwort->arguments().constFirst().toString());
}

bool AtspiZielQuelle::istPanel(qint32 pid)
{
    // The lookup goes outside the worker's memory, where no event announces a change. Counting it
    // keeps `ausfuehrenMitStand` from marking the job's result as reusable.
    AtspiArbeiter::shared().auswaertsGefragt();
    return Ziellisten::aufListe(AppKennung::fuerPid(pid), Ziellisten::panels());
}

std::optional<QRectF> AtspiZielQuelle::caretRechteck(const MacAXIdentitaet& element)
{
    const auto rechteck = [](const std::optional<QDBusMessage>& antwort) -> std::optional<QRectF> {
        if (!gut(antwort, 4))
            return std::nullopt;
        const QVariantList a = antwort->arguments();
        return QRectF(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
    };
    // The type matters: AT-SPI declares the coordinate type as unsigned, and a signed argument
    // would change the call's D-Bus signature.
    const uint bildschirm = ATSPI_COORD_TYPE_SCREEN;
    std::optional<QRectF> ergebnis;
    const std::optional<QDBusMessage> anzahl = rufen(element, textSchnittstelle, QStringLiteral("GetNSelections"));
    if (gut(anzahl) && anzahl->arguments().constFirst().toInt() > 0) {
        const std::optional<QDBusMessage> b = rufen(element, textSchnittstelle, QStringLiteral("GetSelection"), {0});
        // A selection whose ends are equal is only a caret and is left to the branch below.
        if (gut(b, 2) && b->arguments().at(0).toInt() != b->arguments().at(1).toInt()) {
            const int x = b->arguments().at(0).toInt();
            const int y = b->arguments().at(1).toInt();
            ergebnis = rechteck(rufen(element, textSchnittstelle, QStringLiteral("GetRangeExtents"),
                                      {std::min(x, y), std::max(x, y), bildschirm}));
        }
    }
    if (!ergebnis && !eigenes(element)) {
        // A caret: the character before it, or the first one at the start of the field.
        const QVariant caret =
            AtspiArbeiter::shared().eigenschaft(element, textSchnittstelle, QStringLiteral("CaretOffset"));
        if (caret.isValid() && caret.toInt() >= 0) {
            const int c = caret.toInt();
            const std::optional<QRectF> zeichen = rechteck(rufen(
                element, textSchnittstelle, QStringLiteral("GetCharacterExtents"), {c > 0 ? c - 1 : 0, bildschirm}));
            // The caret becomes a line of width 0. For a character at x 100 with width 8, it
            // stands at 108 behind that character, or at 100 when the offset is 0.
            if (zeichen)
                ergebnis = c > 0 ? QRectF(zeichen->right(), zeichen->y(), 0, zeichen->height())
                                 : QRectF(zeichen->x(), zeichen->y(), 0, zeichen->height());
        }
    }
    // A rectangle without height gives no place on the screen; a width of 0 is normal for a caret.
    if (!ergebnis || ergebnis->height() <= 0)
        return std::nullopt;
    return ergebnis;
}

std::optional<QString> AtspiZielQuelle::fenstertitel()
{
    const std::optional<MacAXIdentitaet> fenster = appFenster();
    if (!fenster)
        return std::nullopt;
    const std::optional<QString> t = titel(*fenster);
    // A title of nothing but spaces counts as none.
    if (!t || t->trimmed().isEmpty())
        return std::nullopt;
    return t->trimmed();
}
