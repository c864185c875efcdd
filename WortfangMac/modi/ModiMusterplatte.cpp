/*
 * Holds the modes being edited in memory beside the settings and keeps the two in step. The
 * constructor loads names, sentences and custom modes; an edit of a name or mode sentence is cut
 * to length, dropped if nothing changed, put in its member, stored and then signalled. Names take
 * two steps, typing and finishing, joined by m_namenImTippen: while an id is in that set its field
 * may show a name that is already taken, but the settings get a unique one. Sentence changes also
 * go through ergebnisVeralten, whose counter tells a probe run in progress that its input is old;
 * name changes do not.
 */
#include "modi/ModiMusterplatte.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "modi/ModiPoliturWege.h"
#include "modi/ModusRad.h"
#include "politur/EigenerModusSpeichern.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

UserDefaults& speicher()
{
    return Einstellung::speicher();
}

} // namespace

// Both services are borrowed as plain pointers and never deleted here, so they must outlive the
// bench.
ModiMusterplatte::Dienste ModiMusterplatte::Dienste::system()
{
    return {&ModiPoliturWege::system(), &Uhr::system()};
}

// The order of this list is also the order in which a run polishes the modes.
const std::array<DictationMode, 4>& ModiMusterplatte::bankModi()
{
    static const std::array<DictationMode, 4> modi{DictationMode::message, DictationMode::email, DictationMode::note,
                                                   DictationMode::aiPrompt};
    return modi;
}

// Unpunctuated dictation with a filler ("ähm") and a self-correction ("donnerstag nein bis
// freitag"), so a polish has something to clean up.
QString ModiMusterplatte::beispielsatz()
{
    return tr("ok kurz zum projekt carport ähm das angebot für schmidt muss bis donnerstag nein bis freitag raus "
              "die neue zeichnung musst du noch prüfen und ruf bitte frau müller wegen dem termin zurück danke dir");
}

QString ModiMusterplatte::bremsText()
{
    // The three seconds are written out in the text: a change of `bremse` needs a change here and
    // in the translations.
    return tr("Einen Moment — die Probe rechnet höchstens alle drei Sekunden neu.");
}

QString ModiMusterplatte::keineAntwortText()
{
    return tr("Beispiel steht noch — Politur hat nicht geantwortet.");
}

QString ModiMusterplatte::keinWegText()
{
    return ModusRad::wegFehltText();
}

QString ModiMusterplatte::keinWegEingerichtetText()
{
    return tr("Kein Politur-Weg eingerichtet — es wirken nur die Regeln. Einrichten unter Einstellungen → Politur.");
}

// The placeholder is %@, filled by formatiert and not by QString::arg; a translation has to keep
// it.
QString ModiMusterplatte::zeitAbgelaufenText(const QString& name)
{
    return formatiert(tr("Zeit abgelaufen — „%@“ hat nicht rechtzeitig geantwortet."), {name});
}

QString ModiMusterplatte::namensHinweis(const QString& gespeichert)
{
    return formatiert(tr("Name schon vergeben — gespeichert als „%@“."), {gespeichert});
}

ModiMusterplatte::ModiMusterplatte(Dienste dienste, QObject* parent)
    : QObject(parent)
    , m_dienste(dienste)
{
    m_pruefsatz = Einstellung::modusPruefsatz.lesen(speicher());
    for (const DictationMode modus : bankModi()) {
        const QString id = modus.kennung();
        m_saetze.insert(id, Einstellungen::styleAddon(modus));
        // A mode without a stored name gets an empty entry, not a missing one.
        m_namen.insert(id, DictationMode::name(id, &speicher()).value_or(QString()));
    }
    m_eigene = EigenerModus::alle(&speicher());
}

// The run is not a child of the bench and could go on after it; the cancel makes it stop at its
// next check without publishing.
ModiMusterplatte::~ModiMusterplatte()
{
    if (m_probeLauf)
        m_probeLauf->abbrechen();
}

void ModiMusterplatte::setPruefsatz(const QString& satz)
{
    if (satz == m_pruefsatz)
        return;
    m_pruefsatz = satz;
    Q_EMIT pruefsatzGeaendert();
}

QString ModiMusterplatte::sprache() const
{
    return Einstellungen::spracheOderUnbestimmt(Einstellungen::sprachCode());
}

// The pointer leads into m_eigene and is good only until the list is next appended to, shortened
// or replaced, so callers use it at once and never keep it. The non-const loop detaches the list
// first if it is shared, so an edit does not reach the copy a running probe holds.
EigenerModus* ModiMusterplatte::eigenerModus(const QString& id)
{
    for (EigenerModus& m : m_eigene) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// ---- Custom modes ----

std::optional<EigenerModus> ModiMusterplatte::eigenenAnlegen()
{
    // Empty modes are dropped before the limit is checked, so that abandoned ones take up no
    // place: of three modes with one empty, two remain and a new one still fits.
    const QList<EigenerModus> bereinigt = EigenerModus::bereinigt(m_eigene, {});
    const bool geaendert = bereinigt != m_eigene;
    m_eigene = bereinigt;
    if (m_eigene.size() >= EigenerModus::maxSichtbar) {
        // Even a refused call may have removed empty modes, and the tab has to hear of that.
        if (geaendert)
            Q_EMIT eigeneGeaendert();
        return std::nullopt;
    }
    // Id128 gives 32 hex digits without braces or dashes, of which the first twelve are kept.
    const QString zufall = QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
    const EigenerModus neu{QStringLiteral("eigen.") + zufall, QString(), QString(), QStringLiteral("message")};
    m_eigene.append(neu);
    Q_EMIT eigeneGeaendert();
    return neu;
}

void ModiMusterplatte::eigenenLoeschen(const QString& id)
{
    m_eigene.removeIf([&id](const EigenerModus& m) { return m.id == id; });
    m_ergebnisse.remove(id);
    m_grau.remove(id);
    EigeneModi::speichern(m_eigene);
    Q_EMIT eigeneGeaendert();
    Q_EMIT ergebnisseGeaendert();
}

QString ModiMusterplatte::eigenenNamen(const QString& id) const
{
    for (const EigenerModus& m : m_eigene) {
        if (m.id == id)
            return m.name.toUpper();
    }
    return QString();
}

// The mode's own entry is left out of the taken names; otherwise an unchanged name would collide
// with itself.
QString ModiMusterplatte::eindeutigerEigenerName(const QString& kandidat, const QString& id) const
{
    QStringList vergeben = EigenerModus::werksModusNamen(&speicher());
    for (const EigenerModus& anderer : m_eigene) {
        if (anderer.id != id)
            vergeben.append(anderer.name);
    }
    return EigenerModus::eindeutigerName(kandidat, vergeben);
}

void ModiMusterplatte::eigenenNamenTippen(const QString& wert, const QString& id)
{
    EigenerModus* modus = eigenerModus(id);
    if (!modus)
        return;
    // The cut comes after toUpper because upper case can be longer: "Großbauten" has ten
    // characters, "GROSSBAUTEN" eleven, and is cut to "GROSSBAUTE".
    const QString kandidat = EigenerModus::ersteZeichen(wert.toUpper(), EigenerModus::maxNamensLaenge);
    if (kandidat == modus->name)
        return;
    // The field keeps what is typed: a name rewritten under the cursor at each key ("NACHRICHT"
    // on the way to "NACHRICHTEN") could never be typed whole. It is made unique when editing ends.
    modus->name = kandidat;
    // Has to be set before eigeneSchreiben, which makes only the names in this set unique.
    m_namenImTippen.insert(id);
    m_namenshinweise.remove(id);
    eigeneSchreiben();
    Q_EMIT eigeneGeaendert();
    Q_EMIT namenGeaendert();
}

void ModiMusterplatte::eigenenNamenSetzen(const QString& wert, const QString& id)
{
    EigenerModus* modus = eigenerModus(id);
    if (!modus)
        return;
    // After typing, the field already equals the member, so comparing them alone would return
    // below and a taken name would stay. The flag forces the final check once; a second call with
    // the same text then does nothing.
    const bool getippt = m_namenImTippen.remove(id);
    const QString kandidat = EigenerModus::ersteZeichen(wert.toUpper(), EigenerModus::maxNamensLaenge);
    if (kandidat == modus->name && !getippt)
        return;
    // A blank name is kept as it is, since there is nothing to make unique.
    if (kandidat.trimmed().isEmpty()) {
        modus->name = kandidat;
        m_namenshinweise.remove(id);
    } else {
        const QString endgueltig = eindeutigerEigenerName(kandidat, id);
        // Blanks at the ends stay in the field ("TEAM " before "TEAM B"); what is stored is
        // trimmed all the same.
        if (endgueltig == kandidat.trimmed()) {
            modus->name = kandidat;
            m_namenshinweise.remove(id);
        } else {
            modus->name = endgueltig;
            m_namenshinweise.insert(id, namensHinweis(endgueltig));
        }
    }
    eigeneSchreiben();
    Q_EMIT eigeneGeaendert();
    Q_EMIT namenGeaendert();
}

QString ModiMusterplatte::eigenenSatz(const QString& id) const
{
    for (const EigenerModus& m : m_eigene) {
        if (m.id == id)
            return m.satz;
    }
    return QString();
}

void ModiMusterplatte::eigenenSatzSetzen(const QString& wert, const QString& id)
{
    EigenerModus* modus = eigenerModus(id);
    if (!modus)
        return;
    const QString neu = EigenerModus::ersteZeichen(wert, satzLaenge);
    if (neu == modus->satz)
        return;
    modus->satz = neu;
    eigeneSchreiben();
    Q_EMIT eigeneGeaendert();
    // The sentence is part of what a run sends, so the examples shown no longer match it.
    ergebnisVeralten();
}

void ModiMusterplatte::eigeneSchreiben()
{
    // A name still being typed is stored as it will end, unique: no other mode's stored name
    // moves aside for it meanwhile.
    QList<EigenerModus> liste = m_eigene;
    // Only the copy is altered; m_eigene, and with it the field, keeps the name as typed. Blank
    // names are left alone here too.
    for (EigenerModus& m : liste) {
        if (m_namenImTippen.contains(m.id) && !m.name.trimmed().isEmpty())
            m.name = eindeutigerEigenerName(m.name, m.id);
    }
    EigenerModus::schreiben(speicher(), liste);
}

// ---- Bench modes ----

QString ModiMusterplatte::eindeutigerBankname(const QString& name, DictationMode modus) const
{
    if (name.isEmpty())
        return QString();
    QStringList vergeben;
    for (const DictationMode anderer : DictationMode::alle()) {
        if (anderer == modus)
            continue;
        // Both the factory name and the current name of each other mode are taken, so a renamed
        // mode can still get its factory name back without a clash. The mode's own factory name is
        // not in the list.
        const QString werk = DictationMode::lokalisierterName(anderer.kennung());
        vergeben.append(werk);
        vergeben.append(DictationMode::name(anderer.kennung(), &speicher()).value_or(werk));
    }
    for (const EigenerModus& m : m_eigene)
        vergeben.append(m.name);
    return EigenerModus::eindeutigerName(name, vergeben);
}

void ModiMusterplatte::nameTippen(const QString& wert, DictationMode modus)
{
    const QString id = modus.kennung();
    const QString kandidat = EigenerModus::ersteZeichen(wert, EigenerModus::maxNamensLaenge);
    if (m_namen.contains(id) && m_namen.value(id) == kandidat)
        return;
    // As with custom names: the field keeps what is typed; what is stored is unique already.
    m_namen.insert(id, kandidat);
    // Remembered so that nameSetzen does its final check even though the field's text no longer
    // changes.
    m_namenImTippen.insert(id);
    m_namenshinweise.remove(id);
    DictationMode::nameSetzen(eindeutigerBankname(kandidat.trimmed(), modus), id, &speicher());
    Q_EMIT namenGeaendert();
}

void ModiMusterplatte::nameSetzen(const QString& wert, DictationMode modus)
{
    const QString id = modus.kennung();
    const bool getippt = m_namenImTippen.remove(id);
    const QString kandidat = EigenerModus::ersteZeichen(wert, EigenerModus::maxNamensLaenge);
    if (!getippt && m_namen.contains(id) && m_namen.value(id) == kandidat)
        return;
    const QString t = kandidat.trimmed();
    // With "Notiz " typed and "Notiz" free, the field keeps the blank and "Notiz" is stored; if it
    // is taken, field and settings both get the unique name. An empty name stays empty and brings
    // no notice.
    const QString endgueltig = eindeutigerBankname(t, modus);
    // As with custom names: the blanks being typed stay in the field.
    m_namen.insert(id, endgueltig == t ? kandidat : endgueltig);
    if (endgueltig != t)
        m_namenshinweise.insert(id, namensHinweis(endgueltig));
    else
        m_namenshinweise.remove(id);
    DictationMode::nameSetzen(endgueltig, id, &speicher());
    Q_EMIT namenGeaendert();
}

void ModiMusterplatte::satzSetzen(const QString& wert, DictationMode modus)
{
    const QString id = modus.kennung();
    const QString neu = EigenerModus::ersteZeichen(wert, satzLaenge);
    if (m_saetze.contains(id) && m_saetze.value(id) == neu)
        return;
    m_saetze.insert(id, neu);
    speicher().set(Einstellung::styleAddon.name(id), neu);
    Q_EMIT saetzeGeaendert();
    ergebnisVeralten();
}

// The cloud route is asked first and wins if both flags are set; with neither, no sentence takes
// effect.
bool ModiMusterplatte::satzWirkt(DictationMode modus, bool grossesModell, bool geraet) const
{
    const QString s = m_saetze.value(modus.kennung()).trimmed();
    if (s.isEmpty())
        return false;
    if (grossesModell)
        return true;
    if (geraet)
        return m_dienste.wege->modusGeeignet(s, sprache(), modus);
    return false;
}

// ---- Test sentence ----

bool ModiMusterplatte::pruefsatzGetrimmt() const
{
    return !m_pruefsatz.trimmed().isEmpty();
}

// A test sentence of blanks alone counts as none; any other is used untrimmed.
QString ModiMusterplatte::wirksamerPruefsatz() const
{
    return pruefsatzGetrimmt() ? m_pruefsatz : beispielsatz();
}

void ModiMusterplatte::pruefsatzSpeichern()
{
    Einstellung::modusPruefsatz.schreiben(speicher(), m_pruefsatz);
}

void ModiMusterplatte::pruefsatzAendern(const QString& satz)
{
    if (satz == m_pruefsatz)
        return;
    // Set before storing, because pruefsatzSpeichern writes the member.
    setPruefsatz(satz);
    pruefsatzSpeichern();
    ergebnisVeralten();
}

void ModiMusterplatte::ergebnisVeralten()
{
    // Counted before the early return: while the results are already outdated, a run in progress
    // must still notice a further edit.
    ++m_aenderungen;
    if (m_veraltet)
        return;
    // Only ids with an example get an entry; istGrau takes the others as grey anyway.
    QHash<QString, bool> grau;
    for (auto it = m_ergebnisse.cbegin(); it != m_ergebnisse.cend(); ++it)
        grau.insert(it.key(), true);
    m_veraltet = true;
    m_grau = grau;
    Q_EMIT ergebnisseGeaendert();
}

#include "moc_ModiMusterplatte.cpp"
