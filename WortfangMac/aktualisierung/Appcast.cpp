/*
 * Turns the bytes of an update feed into a verdict: unreadable, up to date, or a newer version
 * with its addresses. A single streaming pass collects the items into a list; the newest is picked
 * only once the whole document has been read without an error. Addresses stay raw text during the
 * pass, and the https filter runs just on the item that wins.
 */
#include "aktualisierung/Appcast.h"

#include "aktualisierung/Versionsvergleich.h"

#include <QList>
#include <QXmlStreamReader>

namespace {

const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

struct Eintrag {
    QString version;
    QString anzeigeVersion;
    QString herunterladen;
    QString link;
    QString hinweise;
    bool fremdesSystem = false;
};

// Gives an empty QUrl for missing, malformed and non-https text alike, so callers need only one
// isEmpty test. QUrl lower-cases the scheme, so "HTTPS" passes too.
QUrl nurHttps(const QString& text)
{
    const QUrl adresse(text.trimmed(), QUrl::StrictMode);
    if (!adresse.isValid() || adresse.scheme() != QLatin1String("https") || adresse.host().isEmpty())
        return {};
    return adresse;
}

void enclosureLesen(const QXmlStreamAttributes& a, Eintrag& e)
{
    const QString system = a.value(sparkle, QStringLiteral("os")).toString();
    if (!system.isEmpty() && system != QLatin1String("linux")) {
        e.fremdesSystem = true;
        return;
    }
    e.herunterladen = a.value(QStringLiteral("url")).toString();
    // Tested for presence, so an enclosure without the attribute does not wipe a version already
    // read from a sparkle:version element. When both are there, the one later in the item wins.
    if (a.hasAttribute(sparkle, QStringLiteral("version")))
        e.version = a.value(sparkle, QStringLiteral("version")).toString().trimmed();
    if (a.hasAttribute(sparkle, QStringLiteral("shortVersionString")))
        e.anzeigeVersion = a.value(sparkle, QStringLiteral("shortVersionString")).toString().trimmed();
}

Eintrag eintragLesen(QXmlStreamReader& xml)
{
    Eintrag e;
    // Ends at the item's own end tag. That works only because each branch consumes its element
    // completely; otherwise the next call would step into the children.
    while (xml.readNextStartElement()) {
        const QStringView ns = xml.namespaceUri();
        const QStringView name = xml.name();
        if (name == QLatin1String("enclosure") && ns.isEmpty()) {
            // The attributes belong to the current start tag, so they are read before the skip
            // moves the reader on.
            enclosureLesen(xml.attributes(), e);
            xml.skipCurrentElement();
        } else if (ns == sparkle && name == QLatin1String("version")) {
            // A child element inside the text raises a reader error, which later makes the whole
            // feed unreadable.
            e.version = xml.readElementText().trimmed();
        } else if (ns == sparkle && name == QLatin1String("shortVersionString")) {
            e.anzeigeVersion = xml.readElementText().trimmed();
        } else if (ns == sparkle && name == QLatin1String("releaseNotesLink")) {
            e.hinweise = xml.readElementText();
        } else if (ns.isEmpty() && name == QLatin1String("link")) {
            e.link = xml.readElementText();
        } else {
            xml.skipCurrentElement();
        }
    }
    return e;
}

} // namespace

namespace Appcast {

Ergebnis auswerten(const QByteArray& daten, const QString& eigeneVersion)
{
    QXmlStreamReader xml(daten);
    QList<Eintrag> eintraege;
    bool kanal = false;
    // The default Ergebnis has the kind `unlesbar`; empty input ends here as well.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("rss"))
        return {};
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("channel")) {
            xml.skipCurrentElement();
            continue;
        }
        kanal = true;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("item"))
                eintraege.append(eintragLesen(xml));
            else
                xml.skipCurrentElement();
        }
    }
    // A feed cut off midway is rejected here along with the items already collected. A channel
    // without items passes and counts as `aktuell`.
    if (xml.hasError() || !kanal)
        return {};

    const Eintrag* neuester = nullptr;
    for (const Eintrag& e : eintraege) {
        if (e.fremdesSystem || e.version.isEmpty())
            continue;
        // The strict comparison keeps the first of several items with equal versions. The pointer
        // stays valid because the list no longer changes.
        if (!neuester || Versionsvergleich::vergleichen(e.version, neuester->version) > 0)
            neuester = &e;
    }
    // With newest "2.9" and own "2.10" the runs 9 and 10 differ in length, the result is -1, and
    // the answer is `aktuell`.
    if (!neuester || Versionsvergleich::vergleichen(neuester->version, eigeneVersion) <= 0)
        return {Ergebnis::Art::aktuell, std::nullopt};

    UpdateFund fund;
    fund.version = neuester->version;
    fund.anzeigeVersion = neuester->anzeigeVersion.isEmpty() ? neuester->version : neuester->anzeigeVersion;
    fund.herunterladen = nurHttps(neuester->herunterladen);
    // The item's link stands in when the enclosure has no usable address. Both may fail; the
    // update is still reported, with an empty download.
    if (fund.herunterladen.isEmpty())
        fund.herunterladen = nurHttps(neuester->link);
    fund.hinweise = nurHttps(neuester->hinweise);
    return {Ergebnis::Art::neuer, fund};
}

} // namespace Appcast
