/*
 * Reads, normalises and writes the user's custom modes, kept as one JSON array in the settings
 * store. Reading runs from gespeicherteDaten through dekodieren to roh; alle then passes the list
 * through bereinigt, which makes the names distinct from each other and from the built-in ones,
 * and cuts it to the shown three. Writing uses the same normalisation and carries along stored
 * entries beyond the third. Because schreiben replaces the whole array, it reads the old value,
 * for those entries and for the readability check, before it sets the new one.
 */
#include "grund/EigenerModus.h"

#include "grund/Aufbewahrung.h"
#include "grund/DiagnoseLog.h"
#include "grund/DictationMode.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/JsonText.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBoundaryFinder>

QString EigenerModus::ersteZeichen(const QString& text, int anzahl)
{
    if (anzahl <= 0)
        return {};
    QTextBoundaryFinder grenzen(QTextBoundaryFinder::Grapheme, text);
    int gezaehlt = 0;
    qsizetype position = 0;
    while (gezaehlt < anzahl) {
        const qsizetype naechste = grenzen.toNextBoundary();
        // A negative result means the end is passed, so a text with fewer characters than asked
        // comes back whole. Counting graphemes keeps a letter and its combining accent from being
        // split.
        if (naechste < 0)
            return text;
        position = naechste;
        ++gezaehlt;
    }
    return text.left(position);
}

namespace {

QSet<QString> schluesselVon(const QStringList& namen)
{
    QSet<QString> s;
    for (const QString& n : namen)
        s.insert(EigenerModus::vergleichsschluessel(n));
    return s;
}

QString grundlageLesen(const QJsonValue& wert)
{
    // An unusable base mode does not cost the user the entry; it falls back to "message".
    if (!wert.isString())
        return QStringLiteral("message");
    return DictationMode::kennungVon(wert.toString()).value_or(QStringLiteral("message"));
}

std::optional<EigenerModus> modusAus(const QJsonValue& wert)
{
    const QJsonObject o = wert.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue satz = o.value(QStringLiteral("satz"));
    if (!wert.isObject() || !id.isString() || !name.isString())
        return std::nullopt;
    // A missing or null satz reads as empty, but any other non-text makes the element unreadable.
    // It then counts as skipped, which makes schreiben keep the old data aside.
    if (!satz.isUndefined() && !satz.isNull() && !satz.isString())
        return std::nullopt;
    return EigenerModus{id.toString(), name.toString(), satz.toString(),
                        grundlageLesen(o.value(QStringLiteral("grundlage")))};
}

} // namespace

const QString EigenerModus::schluessel = Einstellung::eigeneModi.name();
const QString EigenerModus::sicherungsPraefix = QStringLiteral("eigene_modi_v1.unlesbar");

std::optional<QByteArray> EigenerModus::gespeicherteDaten(const UserDefaults& speicher)
{
    if (const auto daten = speicher.data(schluessel))
        return daten;
    // A text holding the JSON is accepted too; only the JSON matters.
    if (const auto text = speicher.string(schluessel))
        return text->toUtf8();
    return std::nullopt;
}

QString EigenerModus::vergleichsschluessel(const QString& name)
{
    return name.trimmed().normalized(QString::NormalizationForm_C).toUpper();
}

QString EigenerModus::neuerName(const QStringList& vergeben)
{
    const QSet<QString> belegt = schluesselVon(vergeben);
    const QString vorlage = QCoreApplication::translate("EigenerModus", "Modus %lld");
    // Ends because the taken names are finite, provided the translated pattern keeps its
    // placeholder; without it the candidates would not differ.
    for (qint64 n = 1;; ++n) {
        const QString kandidat = formatiert(vorlage, {n});
        if (!belegt.contains(vergleichsschluessel(kandidat)))
            return kandidat;
    }
}

QString EigenerModus::eindeutigerName(const QString& name, const QStringList& vergeben)
{
    const QString t = ersteZeichen(name.trimmed(), maxNamensLaenge);
    if (t.isEmpty())
        return neuerName(vergeben);
    const QSet<QString> belegt = schluesselVon(vergeben);
    if (!belegt.contains(vergleichsschluessel(t)))
        return t;
    for (qint64 n = 2;; ++n) {
        const QString suffix = u' ' + QString::number(n);
        // The suffix counts towards the ten characters, so the base is shortened to make room:
        // with "Protokolle" taken, the next try is "Protokol" plus " 2". From 10 on the suffix
        // needs three, leaving seven.
        const QString kandidat = ersteZeichen(t, std::max<int>(0, maxNamensLaenge - int(suffix.size()))) + suffix;
        if (!belegt.contains(vergleichsschluessel(kandidat)))
            return kandidat;
    }
}

QList<EigenerModus> EigenerModus::bereinigt(const QList<EigenerModus>& modi, const QStringList& vergeben)
{
    QList<EigenerModus> ergebnis;
    for (const EigenerModus& modus : modi) {
        const QString n = modus.name.trimmed();
        const QString s = modus.satz.trimmed();
        // Only an entry blank in both is dropped; one with just a sentence stays and gets a
        // generated name.
        if (n.isEmpty() && s.isEmpty())
            continue;
        QStringList belegt = vergeben;
        for (const EigenerModus& platziert : ergebnis)
            belegt.append(platziert.name);
        EigenerModus neu = modus;
        if (!n.isEmpty() && !schluesselVon(belegt).contains(vergleichsschluessel(ersteZeichen(n, maxNamensLaenge)))) {
            neu.name = eindeutigerName(n, belegt);
        } else {
            // A generated name must also avoid the names of entries still to come, or it would
            // take one that a later entry could have kept. With "A", "A", "A 2" the second becomes
            // "A 3", and the third keeps "A 2".
            for (const EigenerModus& alle : modi)
                belegt.append(alle.name);
            neu.name = eindeutigerName(n, belegt);
        }
        ergebnis.append(neu);
    }
    return ergebnis;
}

QStringList EigenerModus::werksModusNamen(const UserDefaults* speicher)
{
    QStringList namen;
    for (const DictationMode modus : DictationMode::alle()) {
        const QString werk = DictationMode::lokalisierterName(modus.kennung());
        namen.append(werk);
        namen.append(DictationMode::name(modus.kennung(), speicher).value_or(werk));
    }
    return namen;
}

EigenerModus::Gelesen EigenerModus::dekodieren(const QByteArray& json)
{
    Gelesen gelesen;
    QJsonParseError fehler{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &fehler);
    if (fehler.error != QJsonParseError::NoError || !doc.isArray()) {
        gelesen.uebersprungen = -1;
        return gelesen;
    }
    for (const QJsonValue& wert : doc.array()) {
        if (std::optional<EigenerModus> modus = modusAus(wert))
            gelesen.modi.append(*modus);
        else
            ++gelesen.uebersprungen;
    }
    return gelesen;
}

std::optional<QList<EigenerModus>> EigenerModus::ausJson(const QByteArray& json)
{
    Gelesen gelesen = dekodieren(json);
    if (gelesen.uebersprungen < 0)
        return std::nullopt;
    return gelesen.modi;
}

QByteArray EigenerModus::alsJson(const QList<EigenerModus>& modi)
{
    // Joined by hand because QJsonObject would put the keys in sorted order.
    QByteArray json = "[";
    for (qsizetype i = 0; i < modi.size(); ++i) {
        const EigenerModus& m = modi.at(i);
        if (i > 0)
            json += ',';
        json += "{\"id\":" + JsonText::zeichenkette(m.id) + ",\"name\":" + JsonText::zeichenkette(m.name) +
                ",\"satz\":" + JsonText::zeichenkette(m.satz) +
                ",\"grundlage\":" + JsonText::zeichenkette(m.grundlage) + '}';
    }
    json += ']';
    return json;
}

QList<EigenerModus> EigenerModus::roh(const UserDefaults* speicher)
{
    if (!speicher)
        return {};
    const auto daten = gespeicherteDaten(*speicher);
    if (!daten)
        return {};
    return ausJson(*daten).value_or(QList<EigenerModus>());
}

QList<EigenerModus> EigenerModus::ueberzaehlige(const UserDefaults* speicher)
{
    const QList<EigenerModus> liste = roh(speicher);
    return liste.size() > maxSichtbar ? liste.mid(maxSichtbar) : QList<EigenerModus>();
}

QList<EigenerModus> EigenerModus::alle(const UserDefaults* speicher)
{
    const QList<EigenerModus> liste = roh(speicher);
    if (liste.isEmpty())
        return {};
    // Normalised before the cut, so a blank entry among the first three takes no place and a
    // fourth moves up.
    return bereinigt(liste, werksModusNamen(speicher)).mid(0, maxSichtbar);
}

void EigenerModus::schreiben(UserDefaults& speicher, const QList<EigenerModus>& modi)
{
    const QList<EigenerModus> neu = bereinigt(modi, {});
    QSet<QString> neueIds;
    for (const EigenerModus& m : neu)
        neueIds.insert(m.id);
    QList<EigenerModus> gesamt = neu;
    for (const EigenerModus& m : ueberzaehlige(&speicher)) {
        // The list passed in can already hold the stored fourth entry, when alle moved it up; the
        // id check keeps it from being stored twice. With 1, 2, 3, 4 stored and 1, 2 passed in,
        // the result is 1, 2, 4.
        if (!neueIds.contains(m.id))
            gesamt.append(m);
    }
    const QByteArray json = alsJson(bereinigt(gesamt, werksModusNamen(&speicher)));
    if (speicher.isStored(schluessel)) {
        const std::optional<QByteArray> alt = gespeicherteDaten(speicher);
        // This has to come before the set below, which overwrites the value. An empty array counts
        // as readable, while a single skipped element is enough to keep the old data.
        if (!alt || !dekodieren(*alt).vollstaendig()) {
            const QString ziel = Aufbewahrung::aufbewahren(speicher, schluessel, sicherungsPraefix);
            if (!ziel.isEmpty())
                DiagnoseLog::schreiben(QStringLiteral("Eigene Modi: unlesbare Daten aufbewahrt unter ") + ziel);
        }
    }
    speicher.set(schluessel, json);
}

std::optional<EigenerModus> EigenerModus::aktiver(const UserDefaults* speicher)
{
    if (!speicher)
        return std::nullopt;
    const QString id = Einstellung::eigenerModusAktiv.lesen(*speicher);
    if (id.isEmpty())
        return std::nullopt;
    // Searching the shown list means that the id of a removed entry, or of one beyond the third,
    // gives none.
    for (const EigenerModus& m : alle(speicher)) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}
