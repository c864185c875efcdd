#include "modi/ModiPoliturWege.h"

#include "politur/CleanupService.h"
#include "textregeln/StilVorgabe.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("StilVorgabe", text);
}

QString tonLabel(StilVorgabe::Ton ton)
{
    switch (ton) {
    case StilVorgabe::Ton::foermlich:
        return tr("förmlich");
    case StilVorgabe::Ton::locker:
        return tr("locker");
    case StilVorgabe::Ton::knapp:
        return tr("kurz und knapp");
    case StilVorgabe::Ton::sachlich:
        return tr("sachlich");
    }
    return QString();
}

QString anredeLabel(StilVorgabe::Anrede anrede)
{
    return anrede == StilVorgabe::Anrede::sie ? tr("per Sie") : tr("per du");
}

bool hatVoreinstellung(const StilVorgabe& stil, const QString& sprache, const QString& modusId)
{
    return StilVorgabe::appleVoreinstellung(stil, sprache, modusId).has_value();
}

// The routes of this build. The bench modes and the on-device polish go through the dispatch with
// the sentence given, which does its own time limits; the custom modes' trials on a cloud route go
// through the trial clean-up.
class SystemWege final : public ModiPoliturWege {
public:
    bool bereit(MacPolitur weg) override { return MacPolitur::bereit(weg); }

    QCoro::Task<MacPolitur::Ergebnis> polieren(QString text, DictationMode modus, QString satz, QString sprache,
                                               Abbruch abbruch) override
    {
        return MacPolitur::polieren(std::move(text), modus, std::move(satz), std::nullopt, std::move(sprache),
                                    std::move(abbruch));
    }

    QCoro::Task<Probeschnitt> probeschnitt(QString text, QString satz, DictationMode modus, Abbruch abbruch) override
    {
        // The trial clean-up keeps its own cache and spacing: comparing the same sentence again
        // costs no request, and trials in a row do not hammer the service.
        const bool ohneProbe = text.trimmed().isEmpty();
        const Abbruch lauf = abbruch;
        const CleanupService::Probeschnitt r =
            co_await CleanupService::probeschnitt(std::move(text), modus, std::move(satz), std::move(abbruch));
        using Art = CleanupService::Probeschnitt::Art;
        switch (r.art) {
        case Art::ergebnis:
            co_return Probeschnitt{Probeschnitt::Art::ergebnis, r.text.value_or(QString()), {}};
        case Art::fehler:
            co_return Probeschnitt{Probeschnitt::Art::fehler, {}, r.text};
        case Art::keinWeg:
            co_return Probeschnitt{Probeschnitt::Art::keinWeg, {}, {}};
        case Art::nichts:
            // The trial answers nothing alike for an empty sample, a cancel and its time limit:
            // with a sample and no cancel, the limit passed.
            if (!ohneProbe && !lauf.abgebrochen())
                co_return Probeschnitt{Probeschnitt::Art::zeitAbgelaufen, {}, {}};
            break;
        }
        co_return Probeschnitt{};
    }

    QCoro::Task<Lokal> lokalPolieren(QString text, DictationMode modus, QString sprache, QString satz,
                                     std::chrono::milliseconds frist, Abbruch abbruch) override
    {
        Q_UNUSED(frist); // the dispatch limits the on-device route itself
        const MacPolitur::Ergebnis e = co_await MacPolitur::polieren(
            std::move(text), modus, std::move(satz), MacPolitur(MacPolitur::fmLokal), std::move(sprache), abbruch);
        co_return Lokal{e.text, e.poliert, e.meldung};
    }

    bool modusGeeignet(const QString& satz, const QString& sprache, DictationMode modus) override
    {
        const StilVorgabe stil(satz);
        if (!stil.form.isEmpty())
            return true;
        const DictationMode grundlage = modus == DictationMode::custom ? DictationMode::message : modus;
        return hatVoreinstellung(stil, sprache, grundlage.kennung());
    }

    QStringList beschreibung(const StilVorgabe& stil, const QString& sprache, const QString& modusId) override
    {
        QStringList liste = stil.unerkannt;
        if (!stil.ton && !stil.anrede)
            return liste;
        const auto dazu = [&liste](const QString& label) {
            if (!liste.contains(label))
                liste.append(label);
        };
        if (!hatVoreinstellung(stil, sprache, modusId)) {
            if (stil.ton)
                dazu(tonLabel(*stil.ton));
            for (const StilVorgabe::Ton ton : stil.weitereToene)
                dazu(tonLabel(ton));
            if (stil.anrede && (!stil.ton || stil.anredeAusdruecklich))
                dazu(anredeLabel(*stil.anrede));
            return liste;
        }
        for (const StilVorgabe::Ton ton : stil.weitereToene)
            dazu(tonLabel(ton));
        const bool sachlichOderKnapp =
            stil.ton && (*stil.ton == StilVorgabe::Ton::knapp || *stil.ton == StilVorgabe::Ton::sachlich);
        if (sachlichOderKnapp && stil.anredeAusdruecklich && stil.anrede)
            dazu(anredeLabel(*stil.anrede));
        return liste;
    }
};

} // namespace

ModiPoliturWege& ModiPoliturWege::system()
{
    static SystemWege wege;
    return wege;
}
