#include "grund/EigenerModus.h"

#include "grund/DictationMode.h"
#include "grund/Format.h"
#include "grund/JsonText.h"
#include "grund/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {

// The first `anzahl` user-perceived characters.
QString ersteZeichen(const QString& text, int anzahl)
{
    if (anzahl <= 0)
        return {};
    QTextBoundaryFinder grenzen(QTextBoundaryFinder::Grapheme, text);
    int gezaehlt = 0;
    qsizetype position = 0;
    while (gezaehlt < anzahl) {
        const qsizetype naechste = grenzen.toNextBoundary();
        if (naechste < 0)
            return text;
        position = naechste;
        ++gezaehlt;
    }
    return text.left(position);
}

QSet<QString> schluesselVon(const QStringList& namen)
{
    QSet<QString> s;
    for (const QString& n : namen)
        s.insert(EigenerModus::vergleichsschluessel(n));
    return s;
}

QString grundlageLesen(const QJsonValue& wert)
{
    if (!wert.isString())
        return QStringLiteral("message");
    return DictationMode::kennungVon(wert.toString()).value_or(QStringLiteral("message"));
}

} // namespace

std::optional<QByteArray> EigenerModus::gespeicherteDaten(const UserDefaults& speicher)
{
    const QString schluessel = QStringLiteral("eigene_modi_v1");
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
        if (n.isEmpty() && s.isEmpty())
            continue;
        QStringList belegt = vergeben;
        for (const EigenerModus& platziert : ergebnis)
            belegt.append(platziert.name);
        EigenerModus neu = modus;
        if (!n.isEmpty() && !schluesselVon(belegt).contains(vergleichsschluessel(ersteZeichen(n, maxNamensLaenge)))) {
            neu.name = eindeutigerName(n, belegt);
        } else {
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

std::optional<QList<EigenerModus>> EigenerModus::ausJson(const QByteArray& json)
{
    QJsonParseError fehler{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &fehler);
    if (!doc.isArray())
        return std::nullopt;
    QList<EigenerModus> modi;
    for (const QJsonValue& wert : doc.array()) {
        const QJsonObject o = wert.toObject();
        if (!wert.isObject() || !o.value(QStringLiteral("id")).isString() ||
            !o.value(QStringLiteral("name")).isString())
            return std::nullopt;
        const QJsonValue satz = o.value(QStringLiteral("satz"));
        if (!satz.isUndefined() && !satz.isNull() && !satz.isString())
            return std::nullopt;
        modi.append({o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                     satz.toString(), grundlageLesen(o.value(QStringLiteral("grundlage")))});
    }
    return modi;
}

QByteArray EigenerModus::alsJson(const QList<EigenerModus>& modi)
{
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
    return bereinigt(liste, werksModusNamen(speicher)).mid(0, maxSichtbar);
}

std::optional<EigenerModus> EigenerModus::aktiver(const UserDefaults* speicher)
{
    if (!speicher)
        return std::nullopt;
    const QString id = speicher->string(QStringLiteral("eigener_modus_aktiv")).value_or(QString());
    if (id.isEmpty())
        return std::nullopt;
    for (const EigenerModus& m : alle(speicher)) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}
