/*
 * Stores and restores this device's memory of the vocabulary sync as one JSON object. laden fills
 * a default stand piece by piece, so whatever is missing or malformed keeps its default while the
 * rest is used; sichern writes the same keys back. WortschatzSync loads the stand at construction
 * and again during a run, unless its last content could not be written, so a field that sichern
 * leaves out is lost at the next run.
 */
#include "verlauf/WortschatzStand.h"

#include "grund/EigeneDatei.h"
#include "grund/Pfade.h"
#include "verlauf/WortschatzDatensatz.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// These names are the file format, shared by laden and sichern; under a changed name, what
// existing files hold would count as unknown.
const QString basisSchluessel = QStringLiteral("basis");
const QString ersetzungenSchluessel = QStringLiteral("ersetzungenJSON");
const QString vokabularSchluessel = QStringLiteral("vokabularText");
const QString zeitenSchluessel = QStringLiteral("regelZeiten");
const QString zeitSchluessel = QStringLiteral("zeit");
const QString serveruhrSchluessel = QStringLiteral("serveruhr");
const QString saatSchluessel = QStringLiteral("saat");
const QString regelnSchluessel = QStringLiteral("regeln");
const QString begriffeSchluessel = QStringLiteral("begriffe");

// The largest file that is read: the base holds at most the rules the record takes and a text.
constexpr qint64 hoechstGroesse = 8 * 1024 * 1024;

std::optional<QString> text(const QJsonObject& o, const QString& schluessel)
{
    const QJsonValue w = o.value(schluessel);
    return w.isString() ? std::optional(w.toString()) : std::nullopt;
}

// Private data that should survive a crash, as the settings do.
const AtomareDatei::Vorgaben ablage{AtomareDatei::Haltbarkeit::dauerhaft, 0600};

} // namespace

QString WortschatzStand::standardDatei()
{
    return QDir(Pfade::datenOrdner()).filePath(QStringLiteral("wortschatz-abgleich.json"));
}

WortschatzStand WortschatzStand::laden(const QString& datei)
{
    WortschatzStand stand;
    // Read at start on the window's thread: a FIFO or device at the name is not waited on, and a
    // link of another user is not followed; either is no stand.
    const auto inhalt = EigeneDatei::lesen(datei, EigeneDatei::Verknuepfung::eigeneFolgen, hoechstGroesse);
    if (!inhalt)
        return stand;
    // Bytes that do not parse give a null document, which fails the object test below, so no
    // separate error check is needed.
    const QJsonDocument dokument = QJsonDocument::fromJson(*inhalt);
    if (!dokument.isObject())
        return stand;
    const QJsonObject o = dokument.object();

    // A basis that is missing or no object reads as an empty object, which leaves both texts
    // unknown.
    const QJsonObject basis = o.value(basisSchluessel).toObject();
    stand.ersetzungen = text(basis, ersetzungenSchluessel);
    stand.vokabular = text(basis, vokabularSchluessel);

    const QJsonObject zeiten = o.value(zeitenSchluessel).toObject();
    for (auto it = zeiten.begin(); it != zeiten.end(); ++it) {
        const QJsonObject eintrag = it.value().toObject();
        const std::optional<QString> zeitText = text(eintrag, zeitSchluessel);
        const std::optional<QDateTime> zeit = zeitText ? WortschatzDatensatz::zeitAus(*zeitText) : std::nullopt;
        // An entry without the clock flag counts as being on the server's clock, the same default
        // as in Zeit. An entry without a readable time is left out.
        if (zeit)
            stand.regelZeiten.insert(it.key(), {*zeit, eintrag.value(serveruhrSchluessel).toBool(true)});
    }

    const QJsonObject saat = o.value(saatSchluessel).toObject();
    // The seed rules are JSON text inside a JSON string, in the encoding of Ersetzungsregel, and
    // so are decoded a second time.
    if (const std::optional<QString> regeln = text(saat, regelnSchluessel))
        stand.saatRegeln = Ersetzungsregel::dekodieren(regeln->toUtf8()).regeln;
    for (const QJsonValue& begriff : saat.value(begriffeSchluessel).toArray()) {
        if (begriff.isString())
            stand.saatBegriffe.append(begriff.toString());
    }
    return stand;
}

std::optional<AtomareDatei::Fehler> WortschatzStand::sichern(const QString& datei) const
{
    // A key is written only for a known text. An empty text is known and gets its key, so after
    // loading "matched while empty" still differs from "never matched".
    QJsonObject basis;
    if (ersetzungen)
        basis.insert(ersetzungenSchluessel, *ersetzungen);
    if (vokabular)
        basis.insert(vokabularSchluessel, *vokabular);
    QJsonObject zeiten;
    for (auto it = regelZeiten.cbegin(); it != regelZeiten.cend(); ++it)
        zeiten.insert(it.key(), QJsonObject{{zeitSchluessel, WortschatzDatensatz::zeitText(it->zeit)},
                                            {serveruhrSchluessel, it->aufServeruhr}});
    // The base and the times are written even when empty. The seeds get their key as soon as one
    // of the two lists has content; laden reads a missing key as two empty lists.
    QJsonObject o{{basisSchluessel, basis}, {zeitenSchluessel, zeiten}};
    if (!saatRegeln.isEmpty() || !saatBegriffe.isEmpty())
        o.insert(saatSchluessel,
                 QJsonObject{{regelnSchluessel, QString::fromUtf8(Ersetzungsregel::kodieren(saatRegeln))},
                             {begriffeSchluessel, QJsonArray::fromStringList(saatBegriffe)}});
    // The data folder may not exist before the first write. The result is not looked at here; the
    // caller learns of a failed write from the returned error, and none means the file was
    // written.
    QDir().mkpath(QFileInfo(datei).absolutePath());
    return AtomareDatei::schreiben(datei, QJsonDocument(o).toJson(QJsonDocument::Compact), ablage);
}
