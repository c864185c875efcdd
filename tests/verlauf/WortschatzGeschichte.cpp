/*
 * Plays a history of devices that sync terms and replacement rules through one record, and keeps
 * its own books of what must come out. `schritt` turns a line of text into changes, faults or
 * runs; `laufen` does the runs, noting what device and record held before and what the device told
 * after. The books write entries as plain texts in one format, so device, record and history can
 * be compared as sets. `abschliessenUndPruefen` comes last: it brings the devices online, syncs
 * them and holds the books against their lists. `erzeugtLaufen` drives the same methods from a
 * seeded generator.
 */
#include "WortschatzGeschichte.h"

#include "WebDavServer.h"

#include "grund/Einstellungen.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;
using Teil = WortschatzSync::Teil;

namespace {

// Any text but "+1d" and "-1d" gives a right clock, so "0" needs no case of its own.
std::chrono::milliseconds uhrFehler(const QString& text)
{
    const std::chrono::milliseconds tag = std::chrono::hours(24);
    return text == u"+1d" ? tag : text == u"-1d" ? -tag : std::chrono::milliseconds(0);
}

// The arrow is also where `abschliessenUndPruefen` splits the entry again, so neither side of a
// rule may contain it.
QString regelEintrag(const Ersetzungsregel& r)
{
    return u"r:"_s + r.von + u'\u2192' + r.zu;
}

// How the user is told of a replaced rule.
QString regelImHinweis(const QString& von, const QString& zu)
{
    // Has to follow the wording of the sync's own notices letter by letter, since
    // `alsErsetztGemeldet` looks for it in them.
    return u"„%1“ → „%2“"_s.arg(von, zu);
}

// Whether the notices tell that the rule was replaced; not the notice that two rules made without
// a base both stay.
bool alsErsetztGemeldet(const QStringList& hinweise, const QString& von, const QString& zu)
{
    for (const QString& h : hinweise) {
        // One text can hold several notices joined by " · ". The words and the rule must stand in
        // the same part, or a rule named in another notice would pass as replaced.
        for (const QString& teil : h.split(u" · "_s)) {
            const bool ersetzt = teil.startsWith(u"Ersetzung auf zwei Geräten geändert"_s) ||
                                 teil.contains(u"Ersetzungen auf zwei Geräten geändert"_s);
            if (ersetzt && teil.contains(regelImHinweis(von, zu)))
                return true;
        }
    }
    return false;
}

// The counts of a notice that two lists were joined without a base: entries only this device had,
// entries only the record had; none when the text holds no such notice.
std::optional<std::pair<int, int>> vereintGezaehlt(const QString& text)
{
    if (!text.contains(u"Ohne gemeinsamen Stand abgeglichen"_s))
        return std::nullopt;
    // A side without entries is left out of the notice and one entry is told in the singular, so
    // both forms match and a missing side counts as 0: a text with just "2 Einträge nur vom
    // Server" gives {0, 2}.
    static const QRegularExpression hier(u"(\\d+) Eintr(?:ag|äge) nur von diesem Gerät"_s);
    static const QRegularExpression dort(u"(\\d+) Eintr(?:ag|äge) nur vom Server"_s);
    const QRegularExpressionMatch h = hier.match(text);
    const QRegularExpressionMatch d = dort.match(text);
    return std::pair{h.hasMatch() ? h.captured(1).toInt() : 0, d.hasMatch() ? d.captured(1).toInt() : 0};
}

// Each step's runs through the front fail as the step says.
std::optional<WebDavFront::Stoerung> stoerungAus(const QStringList& t)
{
    // `t` is the whole split step, so a plain "G0 sync" has two parts. An unknown third word gives
    // none, which `schritt` reports as a failed step instead of running without a fault.
    if (t.size() == 2)
        return WebDavFront::Stoerung::keine;
    if (t.size() == 3 && t[2] == u"503")
        return WebDavFront::Stoerung::dienstUnverfuegbar;
    if (t.size() == 3 && t[2] == u"weg")
        return WebDavFront::Stoerung::antwortVerloren;
    // The user saves the folder's password anew while the upload is on its way.
    if (t.size() == 3 && t[2] == u"passwort")
        return WebDavFront::Stoerung::dazwischen;
    return std::nullopt;
}

} // namespace

WortschatzGeschichte::WortschatzGeschichte(const QString& ordner, ServerDatum datum, const WebDavServer& server)
    : m_ordner(ordner)
    , m_datum(datum)
    , m_server(server)
    , m_front(server.ordner())
{
    // Indexed by the enum's value, so the names must stand in the order of `ServerDatum`. The line
    // opens the protocol in the form `datumAus` reads back, so a printed history runs again with
    // the same server time.
    const char* namen[] = {"mit", "ohne", "veraltet"};
    m_protokoll.append(u"datum "_s + QLatin1String(namen[int(datum)]));
}

std::optional<ServerDatum> WortschatzGeschichte::datumAus(const QString& schritt)
{
    // Compares the whole line with what the constructor writes; anything else, a missing value
    // included, gives none.
    for (const ServerDatum d : {ServerDatum::mit, ServerDatum::ohne, ServerDatum::veraltet}) {
        const char* namen[] = {"mit", "ohne", "veraltet"};
        if (schritt == u"datum "_s + QLatin1String(namen[int(d)]))
            return d;
    }
    return std::nullopt;
}

void WortschatzGeschichte::hinzu(const QString& eintrag)
{
    // Adding an entry again overwrites its minute, so the latest addition counts when two changes
    // of a rule are compared.
    m_hinzu.insert(eintrag, m_minute);
}

void WortschatzGeschichte::weg(int n, const QString& eintrag)
{
    // Kept twice for two questions: `m_weg` holds the removal to the end of the history, while
    // `m_offenWeg` forgets it once the device completes a run.
    m_weg.insert(eintrag);
    m_offenWeg[n].insert(eintrag);
}

// A set drops order and duplicates; where the order of rules matters, the lists themselves have to
// be compared.
QSet<QString> WortschatzGeschichte::gehalten(int n) const
{
    QSet<QString> menge;
    const WeltGeraet& g = *m_geraete[size_t(n)];
    for (const QString& b : g.begriffe())
        menge.insert(u"b:"_s + b);
    for (const Ersetzungsregel& r : g.regeln())
        menge.insert(regelEintrag(r));
    return menge;
}

std::optional<QSet<QString>> WortschatzGeschichte::imDatensatz() const
{
    // Reads the server's file directly, past the front and the devices. A file that is missing or
    // cannot be decoded gives none, while a record lacking one of its two fields counts that field
    // as empty.
    QSet<QString> menge;
    const std::optional<QByteArray> datei = m_server.datei(WortschatzDatensatz::dateiName());
    const std::optional<WortschatzDatensatz> d = datei ? WortschatzDatensatz::dekodieren(*datei) : std::nullopt;
    if (!d)
        return std::nullopt;
    for (const QString& b : Einstellungen::wortschatzBegriffe(d->vokabularText.value_or(QString())))
        menge.insert(u"b:"_s + b);
    for (const Ersetzungsregel& r : Ersetzungsregel::dekodieren(d->ersetzungenJSON.value_or(QString()).toUtf8()).regeln)
        menge.insert(regelEintrag(r));
    return menge;
}

void WortschatzGeschichte::standVerloren(int n)
{
    // Without a base the device joins what it holds with the record at its next run: what only it
    // holds goes to the record, what only the record holds comes here; either may be something a
    // device removed. That run must tell how many, and only what it told may come back.
    m_ohneStand.insert(n);
}

void WortschatzGeschichte::vereintPruefen(int n, const QSet<QString>& vorher, const QSet<QString>& datensatz,
                                          bool abgeschlossen)
{
    // Without a notice there is nothing to count. A completed run has given the device a base
    // again; after one that did not complete, the device stays marked and its next run is checked
    // in turn.
    const std::optional<std::pair<int, int>> gezaehlt = vereintGezaehlt(geraet(n).sync->letzterFehlerText());
    if (!gezaehlt) {
        if (abgeschlossen)
            m_ohneStand.remove(n);
        return;
    }
    // `subtract` changes the set it is called on, hence the copies. With {A, B} on the device and
    // {B, C, D} in the record, the notice must tell 1 from here and 2 from the server.
    const QSet<QString> vonHier = QSet<QString>(vorher).subtract(datensatz);
    const QSet<QString> vonDort = QSet<QString>(datensatz).subtract(vorher);
    if (gezaehlt->first != vonHier.size() || gezaehlt->second != vonDort.size())
        m_verstoesse.append(u"G%1 nennt %2 von hier und %3 vom Server, es waren %4 und %5"_s.arg(n)
                                .arg(gezaehlt->first)
                                .arg(gezaehlt->second)
                                .arg(vonHier.size())
                                .arg(vonDort.size()));
    // What only this device held may have been removed on another one, so all of it is excused. Of
    // what only the record held, just the entries this device had itself removed since its last
    // completed run are, so any other return still counts as a breach.
    m_ausgenommen.unite(vonHier).unite(vonDort & m_offenWeg.value(n));
    m_ohneStand.remove(n);
}

// Returns whether every device taking part completed its run. The steps of a history ignore this,
// as a run may well fail there; the closing runs insist on it.
bool WortschatzGeschichte::laufen(int n, std::optional<int> zugleich, WebDavFront::Stoerung stoerung)
{
    QList<int> wer{n};
    if (zugleich)
        wer.append(*zugleich);
    // Record and lists have to be read before the run, which changes both; the counts a joining
    // device tells refer to this earlier state.
    const std::optional<QSet<QString>> datensatz = imDatensatz();
    QHash<int, QSet<QString>> vorher;
    QHash<int, std::optional<QDateTime>> zuletzt;
    for (const int i : wer) {
        vorher.insert(i, gehalten(i));
        zuletzt.insert(i, geraet(i).sync->letzterAbgleich());
    }
    WeltGeraet& g = geraet(n);
    // The front is put in the way only for a run with a fault, and only for device `n`. The
    // callback is set for every kind of fault, but the front calls it for `dazwischen` alone.
    if (stoerung != WebDavFront::Stoerung::keine) {
        m_front.naechstesSichern(stoerung);
        m_front.dazwischen = [&g] { g.sync->passwortGeaendert(); };
        g.netz->front = m_front.adresse(m_server.ordner());
    }
    g.abgleichen(zugleich ? &geraet(*zugleich) : nullptr);
    // Taken back even if nothing was uploaded: a fault still waiting in the front would otherwise
    // hit a later upload, and the callback would keep its reference to this device.
    g.netz->front.reset();
    m_front.naechstesSichern(WebDavFront::Stoerung::keine);
    m_front.dazwischen = nullptr;
    bool alle = true;
    for (const int i : wer) {
        WeltGeraet& d = geraet(i);
        // A time that did not change means the run did not complete, so a device that synced
        // earlier is not taken for one that synced now.
        const bool abgeschlossen = d.sync->letzterAbgleich() && d.sync->letzterAbgleich() != zuletzt.value(i);
        // Where there was no record yet, the other device made it from its list while this one's
        // fetch was out: this one joins that.
        const QSet<QString> gelesen = datensatz            ? *datensatz
                                      : i == n && zugleich ? vorher.value(*zugleich)
                                                           : QSet<QString>();
        // Must come before the removals are forgotten below, because `vereintPruefen` still needs
        // them to excuse what came back.
        if (m_ohneStand.contains(i))
            vereintPruefen(i, vorher.value(i), gelesen, abgeschlossen);
        if (abgeschlossen)
            m_offenWeg.remove(i);
        const QString text = d.sync->letzterFehlerText();
        // Kept for the end, when a missing rule is looked up in what any device told during the
        // history.
        if (!text.isEmpty())
            m_hinweise.append(text);
        // One device saving in between is met by one merge more, never told as a failure.
        if (text.contains(u"Der Datensatz wurde inzwischen auf dem Server geändert"_s))
            m_verstoesse.append(u"G%1: %2"_s.arg(i).arg(text));
        alle = alle && abgeschlossen;
    }
    return alle;
}

bool WortschatzGeschichte::schritt(const QString& text)
{
    // Written down before it is tried, so a step that fails is the last line of the protocol.
    m_protokoll.append(text);
    // Counts steps, not the world's time: "warte 5" moves the world by 1 + 5 minutes but this by
    // 1. Two changes made in different steps thus never share a value.
    ++m_minute;
    m_welt.vergangen += std::chrono::minutes(1);
    const QStringList t = text.split(u' ', Qt::SkipEmptyParts);
    const auto scheitern = [this, &text](const QString& grund) {
        m_fehler = u"Schritt „%1“: %2"_s.arg(text, grund);
        return false;
    };
    if (t.isEmpty())
        return scheitern(u"leer"_s);
    if (t[0] == u"warte" && t.size() == 2) {
        m_welt.vergangen += std::chrono::minutes(t[1].toInt());
        return true;
    }
    // Only stored here; it is checked after the closing runs, wherever in the history it stands.
    if (t[0] == u"erwarte") {
        m_erwartungen.append(t.mid(1).join(u' '));
        return true;
    }
    // The name only chooses the file. Later steps find a device by its position, so the first has
    // to be called G0, the next G1 and so on.
    if (t[0] == u"neu" && t.size() == 3) {
        m_geraete.push_back(std::make_unique<WeltGeraet>(QDir(m_ordner).filePath(t[1] + u".json"_s), m_welt, m_datum));
        m_geraete.back()->uhr.fehler = uhrFehler(t[2]);
        standVerloren(geraete() - 1);
        return true;
    }
    const auto nummer = [this](const QString& name) {
        const int n = name.startsWith(u'G') ? name.mid(1).toInt() : -1;
        return n >= 0 && n < geraete() ? std::optional(n) : std::nullopt;
    };
    if (t[0] == u"zugleich" && t.size() == 3) {
        const std::optional<int> a = nummer(t[1]);
        const std::optional<int> b = nummer(t[2]);
        // A device cannot run inside its own run, so the two must differ.
        if (!a || !b || *a == *b)
            return scheitern(u"zwei verschiedene Geräte nötig"_s);
        // The result is dropped: a run that fails, for instance offline, is part of a history and
        // no failed step.
        laufen(*a, *b, WebDavFront::Stoerung::keine);
        return true;
    }
    const int n = t[0].startsWith(u'G') ? t[0].mid(1).toInt() : -1;
    if (n < 0 || n >= geraete() || t.size() < 2)
        return scheitern(u"kein solches Gerät"_s);
    WeltGeraet& g = geraet(n);
    const QString& was = t[1];
    if (was == u"+b" && t.size() == 3) {
        g.begriffeSetzen(g.begriffe() + QStringList{t[2]});
        hinzu(u"b:"_s + t[2]);
    } else if (was == u"-b" && t.size() == 3) {
        QStringList b = g.begriffe();
        // Only what the device holds can be removed. This is what makes an entry in `m_weg` one
        // that was removed after being seen.
        if (b.removeAll(t[2]) == 0)
            return scheitern(u"Begriff nicht da"_s);
        g.begriffeSetzen(b);
        weg(n, u"b:"_s + t[2]);
    } else if ((was == u"+r" && t.size() == 4) || (was == u"-r" && t.size() == 3)) {
        // A changed rule keeps its place.
        QList<Ersetzungsregel> regeln = g.regeln();
        std::optional<qsizetype> stelle;
        // Runs from the back so that `removeAt` does not shift places still to be visited, and
        // `stelle` ends as the first match. For "+r k1 Z9" on the spoken forms a, k1, b, k1,
        // places 3 and 1 go and the new rule is inserted at 1. The old rules count as removed even
        // when they are only changed.
        for (qsizetype i = regeln.size() - 1; i >= 0; --i) {
            if (regeln[i].von != t[2])
                continue;
            weg(n, regelEintrag(regeln[i]));
            regeln.removeAt(i);
            stelle = i;
        }
        if (was == u"+r") {
            const Ersetzungsregel neu{t[2], t[3], std::nullopt};
            regeln.insert(stelle.value_or(regeln.size()), neu);
            hinzu(regelEintrag(neu));
        } else if (!stelle) {
            return scheitern(u"Regel nicht da"_s);
        }
        g.regelnSetzen(regeln);
    } else if (was == u"sync") {
        const std::optional<WebDavFront::Stoerung> stoerung = stoerungAus(t);
        if (!stoerung)
            return scheitern(u"unbekannte Störung"_s);
        laufen(n, std::nullopt, *stoerung);
    } else if (was == u"offline" || was == u"online") {
        g.netz->offline = was == u"offline";
    } else if (was == u"neustart") {
        g.neustarten();
    } else if (was == u"passwort") {
        // The same folder and user: what the device knows of the record stays.
        g.sync->passwortGeaendert();
    } else if (was == u"zugang") {
        standVerloren(n);
        g.sync->zugangGeaendert();
    } else if (was == u"beschaedigt" || was == u"update") {
        standVerloren(n);
        // Holds for the rest of the history: from here on, the check that the newer change won is
        // left out.
        m_uhrenSauber = false;
        if (was == u"beschaedigt") {
            // `f` is closed at the end of this block, before `neustarten` below, so the damaged
            // content is in the file when the device starts on it.
            QFile f(g.standDatei);
            if (!f.open(QIODevice::WriteOnly) || f.write("{\"basis\": [kaputt") < 0)
                return scheitern(u"Stand nicht zu beschädigen"_s);
            g.einstellungen.set(Einstellung::wortschatzAbgleichVokabular.name(), 17);
            g.einstellungen.set(Einstellung::wortschatzAbgleichErsetzungen.name(), u"kein Fingerabdruck"_s);
        } else {
            QFile::remove(g.standDatei);
            g.einstellungen.remove(Einstellung::wortschatzAbgleichVokabular.name());
            g.einstellungen.remove(Einstellung::wortschatzAbgleichErsetzungen.name());
        }
        g.neustarten();
    } else if (was == u"uhr" && t.size() == 3) {
        g.uhr.fehler = uhrFehler(t[2]);
        m_uhrenSauber = false;
    } else {
        return scheitern(u"unbekannt"_s);
    }
    return true;
}

QString WortschatzGeschichte::abschliessenUndPruefen()
{
    for (auto& g : m_geraete)
        g->netz->offline = false;
    // One round is not enough: with three devices, G0 runs before G1 and G2 have saved their last
    // changes and gets them only in the second round.
    for (int runde = 0; runde < 2; ++runde) {
        for (int n = 0; n < geraete(); ++n) {
            m_welt.vergangen += std::chrono::seconds(10);
            if (!laufen(n, std::nullopt, WebDavFront::Stoerung::keine))
                return u"G%1 gleicht am Ende nicht ab: %2"_s.arg(n).arg(geraet(n).sync->letzterFehlerText());
        }
    }
    // Breaches found during the runs come first, since they name the run that told something
    // wrong.
    if (!m_verstoesse.isEmpty())
        return m_verstoesse.join(u'\n');

    // Everyone holds what the record holds.
    const QSet<QString> ende = gehalten(0);
    // The rules are compared as lists too, because their order must agree and the sets do not show
    // it. Device 0 can then stand for all in the checks below.
    for (int n = 1; n < geraete(); ++n) {
        if (gehalten(n) != ende || geraet(n).regeln() != geraet(0).regeln())
            return u"G%1 hält anderes als G0"_s.arg(n);
    }
    // An entry is in order if it is still there or some device removed it. A missing term is a
    // breach at once; a missing rule may have been replaced, if that was told.
    for (auto it = m_hinzu.cbegin(); it != m_hinzu.cend(); ++it) {
        const QString& eintrag = it.key();
        if (m_weg.contains(eintrag) || ende.contains(eintrag))
            continue;
        if (!eintrag.startsWith(u"r:"))
            return u"Begriff %1 fehlt, niemand hat ihn entfernt"_s.arg(eintrag);
        // "r:k1→Z5" without its first two characters splits into "k1" and "Z5".
        const QStringList teile = eintrag.mid(2).split(u'\u2192');
        if (!alsErsetztGemeldet(m_hinweise, teile[0], teile[1]))
            return u"Regel %1 fehlt, ohne dass es gesagt wurde"_s.arg(eintrag);
        // What replaced it is another rule for the same spoken form, there or removed since.
        const QString vorsatz = u"r:"_s + teile[0] + u'\u2192';
        const auto nachfolger = [&vorsatz, &eintrag](const QString& e) {
            return e.startsWith(vorsatz) && e != eintrag;
        };
        if (std::none_of(ende.cbegin(), ende.cend(), nachfolger) &&
            std::none_of(m_weg.cbegin(), m_weg.cend(), nachfolger))
            return u"Regel %1 als ersetzt gemeldet, durch keine andere"_s.arg(eintrag);
        // With no server time, or with clocks or stands disturbed, the older change may win, so
        // only the telling is checked.
        if (m_datum == ServerDatum::ohne || !m_uhrenSauber)
            continue;
        // The replaced change must be the older one.
        for (const QString& da : ende) {
            // If k1→Z4 was made at minute 7 and k1→Z5 at 9, Z4 staying is a breach (7 < 9) and Z5
            // staying is not. A rule the history never added counts as -1 and so as older.
            if (da.startsWith(u"r:"_s + teile[0] + u'\u2192') && m_hinzu.value(da, -1) < it.value())
                return u"Regel %1 ersetzt durch die ältere Änderung %2"_s.arg(eintrag, da);
        }
    }
    for (const QString& eintrag : m_weg) {
        // The other direction: a removed entry may be there again only if a told join or a rule
        // made independently excused it.
        if (ende.contains(eintrag) && !m_ausgenommen.contains(eintrag))
            return u"%1 wurde entfernt und ist wieder da"_s.arg(eintrag);
    }
    for (const QString& e : m_erwartungen) {
        const QStringList t = e.split(u' ');
        if (t[0] == u"r") {
            QStringList zu;
            for (const Ersetzungsregel& r : geraet(0).regeln()) {
                if (r.von == t[1])
                    zu.append(r.zu);
            }
            // The rules for one spoken form must match in number and order. "r k1" with nothing
            // after it expects that there is none.
            if (zu != t.mid(2))
                return u"erwartet %1 → %2, da ist: %3"_s.arg(t[1], t.mid(2).join(u", "_s), zu.join(u", "_s));
        } else if ((t[0] == u"b") != ende.contains(u"b:"_s + t[1])) {
            return u"erwartet: %1"_s.arg(e);
        }
    }
    return {};
}

QString WortschatzGeschichte::erzeugtLaufen(const QString& ordner, const WebDavServer& server, unsigned saat,
                                            int schritte, QStringList& protokoll)
{
    // Every draw comes from this one generator, so an added or moved call of `zahl` gives the same
    // seed another history. The standard leaves the distribution's algorithm open, so across
    // standard libraries the protocol repeats a history, not the seed.
    std::mt19937 zufall(saat);
    // Gives 0 to n - 1 and needs n of at least 1, which is why lists are tested for being empty
    // before one of their entries is drawn.
    const auto zahl = [&zufall](int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); };
    const QStringList uhren{u"0"_s, u"+1d"_s, u"-1d"_s};
    // A few cases set clocks mid-way; the others keep the newer-change check.
    const bool uhrenStellen = saat % 4 == 3;
    // Together with the clock choice the pattern repeats every 12 seeds: seed 7 takes value 1 and
    // sets clocks (7 % 4 is 3), seed 8 takes value 2 and does not.
    WortschatzGeschichte g(ordner, ServerDatum(saat % 3), server);
    const auto machen = [&g, &protokoll](const QString& s) {
        const bool ok = g.schritt(s);
        // Copied after each step, so the caller has the protocol up to and including a step that
        // fails.
        protokoll = g.protokoll();
        return ok;
    };
    const auto geraetName = [](int n) { return u"G%1"_s.arg(n); };
    const auto beitreten = [&](bool eigenes) {
        const QString name = geraetName(g.geraete());
        bool ok = machen(u"neu %1 %2"_s.arg(name, uhren[zahl(3)]));
        if (eigenes) {
            // Added before the first sync, so the join without a base has something on the
            // device's side to count.
            ok = ok && machen(u"%1 +b %2"_s.arg(name, g.neuerName(u"B"_s)));
            if (zahl(2) == 0)
                ok = ok && machen(u"%1 +r k%2 %3"_s.arg(name).arg(zahl(3)).arg(g.neuerName(u"Z"_s)));
        }
        return ok && machen(name + u" sync"_s);
    };

    bool ok = beitreten(true) && beitreten(zahl(2) == 0);
    // `schritte` counts draws, not lines of the protocol: a removal from an empty list writes
    // none, a joining device several.
    for (int i = 0; ok && i < schritte; ++i) {
        // The bounds share out 100 values, so r < 18 is 18 percent and r < 26 another 8. A branch
        // whose extra condition fails passes its draw on: with four devices, r = 90 sets a clock
        // if this seed does so and otherwise syncs.
        const int r = zahl(100);
        const int n = zahl(g.geraete());
        WeltGeraet& geraet = g.geraet(n);
        const QString wer = geraetName(n);
        if (r < 18) {
            ok = machen(u"%1 +b %2"_s.arg(wer, g.neuerName(u"B"_s)));
        } else if (r < 26) {
            const QStringList da = geraet.begriffe();
            if (!da.isEmpty())
                ok = machen(u"%1 -b %2"_s.arg(wer, da[zahl(int(da.size()))]));
        } else if (r < 40) {
            // Now and then the user makes on this device a rule another device already has, for a
            // spoken form this one has no rule for and that no device has removed.
            const QList<Ersetzungsregel> dort = g.geraet(zahl(g.geraete())).regeln();
            // Points into `dort`, a list of this block's own, so it stays valid after `machen` has
            // changed the device's rules.
            const Ersetzungsregel* gleich = dort.isEmpty() ? nullptr : &dort[zahl(int(dort.size()))];
            const QList<Ersetzungsregel> hier = geraet.regeln();
            const bool kopieren = zahl(4) == 0 && gleich && !g.m_weg.contains(regelEintrag(*gleich)) &&
                                  std::none_of(hier.cbegin(), hier.cend(), [gleich](const Ersetzungsregel& regel) {
                                      return regel.von == gleich->von;
                                  });
            if (kopieren) {
                ok = machen(u"%1 +r %2 %3"_s.arg(wer, gleich->von, gleich->zu));
                // Made on its own here, it is not undone by a removal on a device that never saw it.
                g.m_ausgenommen.insert(regelEintrag(*gleich));
            } else {
                // Just three spoken forms, k0 to k2, so devices often change the same rule, while
                // the fresh replacement keeps every such change a distinct entry.
                ok = machen(u"%1 +r k%2 %3"_s.arg(wer).arg(zahl(3)).arg(g.neuerName(u"Z"_s)));
            }
        } else if (r < 45) {
            const QList<Ersetzungsregel> da = geraet.regeln();
            if (!da.isEmpty())
                ok = machen(u"%1 -r %2"_s.arg(wer, da[zahl(int(da.size()))].von));
        } else if (r < 58) {
            ok = machen(wer + u" sync"_s);
        } else if (r < 65 && g.geraete() > 1) {
            // Two devices read the same version; the other one saves first.
            const int andere = (n + 1 + zahl(g.geraete() - 1)) % g.geraete();
            ok = machen(u"zugleich %1 %2"_s.arg(wer, geraetName(andere)));
        } else if (r < 69) {
            const char* stoerungen[] = {" sync 503", " sync weg", " sync passwort"};
            ok = machen(wer + QLatin1String(stoerungen[zahl(3)]));
        } else if (r < 72) {
            ok = machen(wer + u" sync"_s);
        } else if (r < 82) {
            ok = machen(wer + (geraet.netz->offline ? u" online"_s : u" offline"_s));
        } else if (r < 87) {
            const char* arten[] = {"passwort", "neustart", "zugang", "beschaedigt", "update"};
            ok = machen(wer + u' ' + QLatin1String(arten[zahl(5)]));
        } else if (r < 92 && g.geraete() < 4) {
            ok = beitreten(true);
        } else if (r < 95 && uhrenStellen) {
            ok = machen(u"%1 uhr %2"_s.arg(wer, uhren[zahl(3)]));
        } else {
            ok = machen(wer + u" sync"_s);
        }
    }
    // A step that could not be done ends the history without closing runs, and its reason is
    // returned in place of a breach.
    if (!ok)
        return g.fehler();
    const QString ergebnis = g.abschliessenUndPruefen();
    protokoll = g.protokoll();
    return ergebnis;
}
