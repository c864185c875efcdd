#include "WortschatzGeschichte.h"

#include "grund/Einstellungen.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using Teil = WortschatzSync::Teil;

namespace {

std::chrono::milliseconds uhrFehler(const QString& text)
{
    const std::chrono::milliseconds tag = std::chrono::hours(24);
    return text == u"+1d" ? tag : text == u"-1d" ? -tag : std::chrono::milliseconds(0);
}

QString regelEintrag(const Ersetzungsregel& r)
{
    return u"r:"_s + r.von + u'\u2192' + r.zu;
}

// How the user is told of a replaced rule.
QString regelImHinweis(const QString& von, const QString& zu)
{
    return u"„%1“ → „%2“"_s.arg(von, zu);
}

} // namespace

WortschatzGeschichte::WortschatzGeschichte(const QString& ordner, ServerDatum datum)
    : m_ordner(ordner)
    , m_datum(datum)
{
    const char* namen[] = {"mit", "ohne", "veraltet"};
    m_protokoll.append(u"datum "_s + QLatin1String(namen[int(datum)]));
}

std::optional<ServerDatum> WortschatzGeschichte::datumAus(const QString& schritt)
{
    for (const ServerDatum d : {ServerDatum::mit, ServerDatum::ohne, ServerDatum::veraltet}) {
        if (schritt == WortschatzGeschichte(QString(), d).protokoll().first())
            return d;
    }
    return std::nullopt;
}

void WortschatzGeschichte::hinzu(const QString& eintrag)
{
    m_hinzu.insert(eintrag, m_minute);
}

void WortschatzGeschichte::weg(int n, const QString& eintrag)
{
    m_weg.insert(eintrag);
    m_offenWeg[n].insert(eintrag);
}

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

void WortschatzGeschichte::standVerloren(int n)
{
    // Without a base the device joins what it holds with the record: what it still holds comes
    // back, and so does what it removed and had not yet synced (the record never heard of it).
    m_ausgenommen.unite(gehalten(n)).unite(m_offenWeg.value(n));
}

bool WortschatzGeschichte::schritt(const QString& text)
{
    m_protokoll.append(text);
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
    if (t[0] == u"erwarte") {
        m_erwartungen.append(t.mid(1).join(u' '));
        return true;
    }
    if (t[0] == u"neu" && t.size() == 3) {
        m_geraete.push_back(std::make_unique<WeltGeraet>(QDir(m_ordner).filePath(t[1] + u".json"_s), m_welt, m_datum));
        m_geraete.back()->uhr.fehler = uhrFehler(t[2]);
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
        if (b.removeAll(t[2]) == 0)
            return scheitern(u"Begriff nicht da"_s);
        g.begriffeSetzen(b);
        weg(n, u"b:"_s + t[2]);
    } else if ((was == u"+r" && t.size() == 4) || (was == u"-r" && t.size() == 3)) {
        // A changed rule keeps its place.
        QList<Ersetzungsregel> regeln = g.regeln();
        std::optional<qsizetype> stelle;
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
        if (g.abgleichen())
            m_offenWeg.remove(n);
        if (!g.sync->letzterFehlerText().isEmpty())
            m_hinweise.append(g.sync->letzterFehlerText());
    } else if (was == u"offline" || was == u"online") {
        *g.offline = was == u"offline";
    } else if (was == u"passwort") {
        standVerloren(n);
        g.sync->zugangGeaendert();
    } else if (was == u"beschaedigt" || was == u"update") {
        standVerloren(n);
        m_uhrenSauber = false;
        if (was == u"beschaedigt") {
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
        *g->offline = false;
    for (int runde = 0; runde < 2; ++runde) {
        for (int n = 0; n < geraete(); ++n) {
            m_welt.vergangen += std::chrono::seconds(10);
            if (!geraet(n).abgleichen())
                return u"G%1 gleicht am Ende nicht ab: %2"_s.arg(n).arg(geraet(n).sync->letzterFehlerText());
            if (!geraet(n).sync->letzterFehlerText().isEmpty())
                m_hinweise.append(geraet(n).sync->letzterFehlerText());
        }
    }

    // Everyone holds what the record holds.
    const QSet<QString> ende = gehalten(0);
    for (int n = 1; n < geraete(); ++n) {
        if (gehalten(n) != ende || geraet(n).regeln() != geraet(0).regeln())
            return u"G%1 hält anderes als G0"_s.arg(n);
    }
    const QString hinweise = m_hinweise.join(u'\n');
    for (auto it = m_hinzu.cbegin(); it != m_hinzu.cend(); ++it) {
        const QString& eintrag = it.key();
        if (m_weg.contains(eintrag) || ende.contains(eintrag))
            continue;
        if (!eintrag.startsWith(u"r:"))
            return u"Begriff %1 fehlt, niemand hat ihn entfernt"_s.arg(eintrag);
        const QStringList teile = eintrag.mid(2).split(u'\u2192');
        if (!hinweise.contains(regelImHinweis(teile[0], teile[1])))
            return u"Regel %1 fehlt, ohne dass es gesagt wurde"_s.arg(eintrag);
        // What replaced it is another rule for the same spoken form, there or removed since.
        const QString vorsatz = u"r:"_s + teile[0] + u'\u2192';
        const auto nachfolger = [&vorsatz, &eintrag](const QString& e) {
            return e.startsWith(vorsatz) && e != eintrag;
        };
        if (std::none_of(ende.cbegin(), ende.cend(), nachfolger) &&
            std::none_of(m_weg.cbegin(), m_weg.cend(), nachfolger))
            return u"Regel %1 als ersetzt gemeldet, durch keine andere"_s.arg(eintrag);
        if (m_datum == ServerDatum::ohne || !m_uhrenSauber)
            continue;
        // The replaced change must be the older one.
        for (const QString& da : ende) {
            if (da.startsWith(u"r:"_s + teile[0] + u'\u2192') && m_hinzu.value(da, -1) < it.value())
                return u"Regel %1 ersetzt durch die ältere Änderung %2"_s.arg(eintrag, da);
        }
    }
    for (const QString& eintrag : m_weg) {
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
            if (zu != QStringList{t[2]})
                return u"erwartet %1 → %2, da ist: %3"_s.arg(t[1], t[2], zu.join(u", "_s));
        } else if ((t[0] == u"b") != ende.contains(u"b:"_s + t[1])) {
            return u"erwartet: %1"_s.arg(e);
        }
    }
    return {};
}

QString WortschatzGeschichte::erzeugtLaufen(const QString& ordner, unsigned saat, int schritte, QStringList& protokoll)
{
    std::mt19937 zufall(saat);
    const auto zahl = [&zufall](int n) { return std::uniform_int_distribution<int>(0, n - 1)(zufall); };
    const QStringList uhren{u"0"_s, u"+1d"_s, u"-1d"_s};
    // A few cases set clocks mid-way; the others keep the newer-change check.
    const bool uhrenStellen = saat % 4 == 3;
    WortschatzGeschichte g(ordner, ServerDatum(saat % 3));
    const auto machen = [&g, &protokoll](const QString& s) {
        const bool ok = g.schritt(s);
        protokoll = g.protokoll();
        return ok;
    };
    const auto geraetName = [](int n) { return u"G%1"_s.arg(n); };
    const auto beitreten = [&](bool eigenes) {
        const QString name = geraetName(g.geraete());
        bool ok = machen(u"neu %1 %2"_s.arg(name, uhren[zahl(3)]));
        if (eigenes) {
            ok = ok && machen(u"%1 +b %2"_s.arg(name, g.neuerName(u"B"_s)));
            if (zahl(2) == 0)
                ok = ok && machen(u"%1 +r k%2 %3"_s.arg(name).arg(zahl(3)).arg(g.neuerName(u"Z"_s)));
        }
        return ok && machen(name + u" sync"_s);
    };

    bool ok = beitreten(true) && beitreten(zahl(2) == 0);
    for (int i = 0; ok && i < schritte; ++i) {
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
                ok = machen(u"%1 +r k%2 %3"_s.arg(wer).arg(zahl(3)).arg(g.neuerName(u"Z"_s)));
            }
        } else if (r < 45) {
            const QList<Ersetzungsregel> da = geraet.regeln();
            if (!da.isEmpty())
                ok = machen(u"%1 -r %2"_s.arg(wer, da[zahl(int(da.size()))].von));
        } else if (r < 72) {
            ok = machen(wer + u" sync"_s);
        } else if (r < 82) {
            ok = machen(wer + (*geraet.offline ? u" online"_s : u" offline"_s));
        } else if (r < 87) {
            const char* arten[] = {"passwort", "beschaedigt", "update"};
            ok = machen(wer + u' ' + QLatin1String(arten[zahl(3)]));
        } else if (r < 92 && g.geraete() < 4) {
            ok = beitreten(true);
        } else if (r < 95 && uhrenStellen) {
            ok = machen(u"%1 uhr %2"_s.arg(wer, uhren[zahl(3)]));
        } else {
            ok = machen(wer + u" sync"_s);
        }
    }
    if (!ok)
        return g.fehler();
    const QString ergebnis = g.abschliessenUndPruefen();
    protokoll = g.protokoll();
    return ergebnis;
}
