// Backup and restore of the user's clipboard around a paste or a selection copy.
#include "diktat/TextEinfueger.h"

#include "diktat/Ablage.h"
#include "diktat/AblageFristlesen.h"
#include "diktat/Uebergabe.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <algorithm>

namespace TextEinfueger {

namespace {

// "1.0" for one second: at least one fractional digit.
QString sekundenText(std::chrono::milliseconds dauer)
{
    const double sekunden = double(dauer.count()) / 1000.0;
    QString text = QString::number(sekunden, 'f', 3);
    while (text.endsWith(u'0') && !text.endsWith(QStringLiteral(".0")))
        text.chop(1);
    return text;
}

// Content this process wrote, read from memory the way a read of the clipboard sees it.
class EigeneLesung final : public AblageLesung {
public:
    explicit EigeneLesung(const AblageElement& inhalt)
        : m_inhalt(inhalt)
    {}
    std::optional<QStringList> typen() override
    {
        QStringList namen;
        for (const auto& [typ, _] : m_inhalt.typen)
            namen.append(typ);
        return namen;
    }
    std::optional<QByteArray> daten(const QString& typ) override
    {
        for (const auto& [t, d] : m_inhalt.typen) {
            if (t == typ)
                return d;
        }
        return std::nullopt;
    }

private:
    const AblageElement& m_inhalt;
};

} // namespace

Sicherung sichten(AblageLesung& lesung)
{
    const std::optional<QStringList> typen = lesung.typen();
    if (!typen)
        return {};
    if (Zwischenablage::fremdMarkiert(*typen, [&](const QString& typ) { return lesung.daten(typ); }))
        return Sicherung{true, false, {}};
    // No owner, or one that offers nothing but the protocol: nothing was copied.
    const bool leer = std::all_of(typen->cbegin(), typen->cend(), Zwischenablage::istProtokollTyp);
    QList<AblageElement> elemente;
    if (std::optional<AblageElement> element = elementKopieren(lesung, *typen))
        elemente.append(std::move(*element));
    return Sicherung{false, leer, elemente};
}

QList<AblageElement> alleElementeKopieren(AblageLesung& lesung)
{
    QList<AblageElement> elemente;
    const std::optional<QStringList> typen = lesung.typen();
    if (!typen)
        return elemente;
    if (std::optional<AblageElement> element = elementKopieren(lesung, *typen))
        elemente.append(std::move(*element));
    return elemente;
}

std::optional<AblageElement> elementKopieren(AblageLesung& lesung, const QStringList& typen)
{
    AblageElement kopie;
    for (const QString& typ : typen) {
        if (Zwischenablage::istProtokollTyp(typ) || kopie.hat(typ))
            continue;
        if (std::optional<QByteArray> daten = lesung.daten(typ))
            kopie.setzen(typ, *daten);
    }
    if (kopie.leer())
        return std::nullopt;
    return kopie;
}

QCoro::Task<Sicherung> sicherungAnstossen(Ablage& ablage, Abbruch abbruch)
{
    Zustellplattform& p = Zustellplattform::aktuell();
    const quint64 vorher = ablage.aenderungen();
    // Content this process still owns (its own paste or restore, when the user copied nothing
    // since) is copied from what it wrote: read through the X server, every target would be a
    // round trip through this very thread.
    if (const std::optional<AblageElement> eigen = ablage.eigenerInhalt()) {
        EigeneLesung lesung(*eigen);
        co_return sichten(lesung);
    }
    Ablage* quelle = &ablage;
    // Lambdas are bound to names first: GCC 12 destroys the captures of a lambda twice when it is
    // made inside a co_await expression.
    std::function<QCoro::Task<Sicherung>(Abbruch)> arbeit = [quelle](Abbruch aufgeben) -> QCoro::Task<Sicherung> {
        std::function<Sicherung()> lesen = [quelle, aufgeben] {
            const std::unique_ptr<AblageLesung> lesung = quelle->lesen(aufgeben);
            return sichten(*lesung);
        };
        co_return co_await imHintergrund<Sicherung>(std::move(lesen));
    };
    const Wettlauf<Sicherung> lauf =
        co_await gegenFrist<Sicherung>(*p.uhr, sicherungsFrist, abbruch, std::move(arbeit));
    if (lauf.ausgang == Ausgang::fristAbgelaufen) {
        DiagnoseLog::schreiben(QStringLiteral("Zwischenablage-Sicherung nach ") + sekundenText(sicherungsFrist) +
                               QStringLiteral(" s abgebrochen — die Besitzer-App liefert nicht, kein Zurückschreiben"));
        co_return Sicherung{};
    }
    if (lauf.ausgang != Ausgang::gewonnen || !lauf.wert)
        co_return Sicherung{};
    // Content that changed while it was copied is not worth restoring.
    if (ablage.aenderungen() != vorher)
        co_return Sicherung{lauf.wert->fremd, false, {}};
    co_return *lauf.wert;
}

QCoro::Task<Sicherung> sicherungNehmen(std::shared_ptr<Zustellstand> stand, Ablage& ablage, Abbruch abbruch)
{
    // The clipboard still holds a paste's own text, marked transient: what the user had is what
    // that paste's restore would bring back. Backed up again, the transient text would be what the
    // next restore brings back, for good.
    if (stand->ausstehendeRueckgabe && ablage.aenderungen() == stand->ausstehendeRueckgabe->stand)
        co_return stand->ausstehendeRueckgabe->sicherung;
    Sicherung sicherung = co_await sicherungAnstossen(ablage, std::move(abbruch));
    // The same where a clipboard manager has taken that text over: it is still not the user's.
    const std::optional<Zustellstand::Rueckgabe>& owed = stand->ausstehendeRueckgabe;
    if (owed && std::any_of(sicherung.elemente.cbegin(), sicherung.elemente.cend(),
                            [&owed](const AblageElement& e) { return eigenerInhalt(e, owed->text); }))
        co_return owed->sicherung;
    co_return sicherung;
}

void rueckgabeAusfuehren(Zustellstand& stand, Ablage& ablage, quint64 zaehler)
{
    // A later paste owes it now, or it has run.
    if (!stand.ausstehendeRueckgabe || stand.ausstehendeRueckgabe->zaehler != zaehler)
        return;
    const Sicherung sicherung = std::move(stand.ausstehendeRueckgabe->sicherung);
    const quint64 bei = stand.ausstehendeRueckgabe->stand;
    stand.ausstehendeRueckgabe.reset();
    zurueckschreiben(ablage, bei, sicherung);
}

QCoro::Task<> rueckgabeNachholen(std::shared_ptr<Zustellstand> stand, quint64 zaehler)
{
    Ablage& ablage = *Zustellplattform::aktuell().ablage;
    const auto offen = [&stand, zaehler] {
        return stand->ausstehendeRueckgabe && stand->ausstehendeRueckgabe->zaehler == zaehler;
    };
    if (!offen())
        co_return;
    const quint64 jetzt = ablage.aenderungen();
    if (jetzt != stand->ausstehendeRueckgabe->stand && !Einstellung::zwischenablageBehalten.lesen()) {
        const bool eigen = co_await verwahrt(ablage, stand->ausstehendeRueckgabe->text);
        // Looked at again after the read: another restore may have run, or a new owner come.
        if (!offen())
            co_return;
        if (eigen && ablage.aenderungen() == jetzt) {
            DiagnoseLog::schreiben(QStringLiteral(
                "Zwischenablage: ein anderes Programm hielt den eingefügten Text — Inhalt zurückgegeben"));
            stand->ausstehendeRueckgabe->stand = jetzt;
        }
    }
    rueckgabeAusfuehren(*stand, ablage, zaehler);
}

bool eigenerInhalt(const AblageElement& inhalt, const QString& text)
{
    // The marks of a paste (also on a discarded paste's placeholder), as this program writes them.
    const auto wert = [&inhalt](const QString& typ) -> std::optional<QByteArray> {
        for (const auto& [t, d] : inhalt.typen) {
            if (t == typ)
                return d;
        }
        return std::nullopt;
    };
    if (wert(Zwischenablage::fluechtigTyp) && wert(Zwischenablage::quelleTyp) == Zwischenablage::quelle.toUtf8())
        return true;
    if (text.isEmpty())
        return false;
    for (const QString& typ :
         {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"), Zwischenablage::textTyp}) {
        if (const std::optional<QByteArray> d = wert(typ))
            return QString::fromUtf8(*d) == text;
    }
    return false;
}

QCoro::Task<bool> verwahrt(Ablage& ablage, QString text)
{
    std::function<bool(AblageLesung&)> auswerten = [text](AblageLesung& lesung) {
        const std::optional<QStringList> typen = lesung.typen();
        if (!typen)
            return false;
        AblageElement gelesen;
        for (const QString& typ : {Zwischenablage::fluechtigTyp, Zwischenablage::quelleTyp}) {
            if (typen->contains(typ))
                gelesen.setzen(typ, lesung.daten(typ).value_or(QByteArray()));
        }
        if (eigenerInhalt(gelesen, QString()))
            return true;
        const std::optional<QString> klartext = Zwischenablage::klartext(lesung);
        return klartext && !text.isEmpty() && *klartext == text;
    };
    const std::optional<bool> eigen =
        co_await fristgerechtLesen<bool>(ablage, *Zustellplattform::aktuell().uhr, std::move(auswerten));
    co_return eigen.value_or(false);
}

AblageElement zusammenfassen(const QList<AblageElement>& elemente)
{
    AblageElement alles;
    for (const AblageElement& element : elemente) {
        for (const auto& [typ, daten] : element.typen) {
            if (!alles.hat(typ))
                alles.setzen(typ, daten);
        }
    }
    return alles;
}

QCoro::Task<bool> schreibenUebernehmen(Ablage& ablage, Uhr& uhr, AblageElement inhalt, Ausgabe ausgabe, Abbruch abbruch)
{
    constexpr std::chrono::milliseconds takt{50};
    // A try goes on only while the count stands where it stood.
    const quint64 vorher = ablage.aenderungen();
    for (std::chrono::milliseconds gewartet{0};; gewartet += takt) {
        ablage.schreiben(inhalt, ausgabe);
        if (ablage.aenderungen() != vorher)
            co_return true;
        if (gewartet >= uebernahmeFrist)
            break;
        const bool weiter = co_await schlafen(uhr, takt, abbruch);
        if (!weiter || ablage.aenderungen() != vorher)
            co_return false;
    }
    DiagnoseLog::schreiben(
        QStringLiteral("Zwischenablage: nicht übernommen, auch nach %1 ms").arg(uebernahmeFrist.count()));
    co_return false;
}

void zurueckschreiben(Ablage& ablage, quint64 zaehler, const Sicherung& sicherung)
{
    if (Einstellung::zwischenablageBehalten.lesen())
        return;
    if (sicherung.fremd)
        return;
    // Someone wrote after us: that content wins.
    if (ablage.aenderungen() != zaehler)
        return;
    // An empty clipboard is empty again; a backup that failed leaves the text where it is.
    if (sicherung.elemente.isEmpty() && !sicherung.leer)
        return;
    ablage.schreiben(zusammenfassen(sicherung.elemente), Ausgabe::ohneSchuldner);
}

} // namespace TextEinfueger
