/*
 * Turns a pair of typed wordings into a learned correction and tells, while the user types,
 * whether it would change the shown text. The setters keep the raw input; gueltig, trifft and
 * liveHinweis work out their answers from it on each call, so a view has to ask again after
 * geaendert. merken hands the trimmed pair to Wortschatz and keeps the outcome as a hint.
 */
#include "verlauf/WortKorrektur.h"

#include "grund/Einstellungen.h"
#include "grund/Format.h"
#include "textregeln/Anzeigesprache.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/WortschatzVergleich.h"
#include "verlauf/Wortschatz.h"

#include <QCoreApplication>

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("WortKorrektur", text);
}

} // namespace

WortKorrektur::WortKorrektur(QString diktat, Sprachprofil sprache, QObject* parent)
    : QObject(parent)
    , m_diktat(std::move(diktat))
    , m_sprache(std::move(sprache))
{}

Sprachprofil WortKorrektur::spracheFuer(const MacVerlaufEintrag& eintrag)
{
    return Sprachprofil(eintrag.sprache.value_or(Einstellungen::sprachCode()));
}

void WortKorrektur::setFalsch(const QString& text)
{
    if (m_falsch == text)
        return;
    m_falsch = text;
    Q_EMIT geaendert();
}

void WortKorrektur::setRichtig(const QString& text)
{
    if (m_richtig == text)
        return;
    m_richtig = text;
    Q_EMIT geaendert();
}

bool WortKorrektur::gueltig() const
{
    const QString von = m_falsch.trimmed();
    const QString zu = m_richtig.trimmed();
    // The same term as the vocabulary counts it: in the dictation language, not the entry's.
    return !von.isEmpty() && !zu.isEmpty() &&
           !Wortschatz::normalisiert(von, zu, Sprachprofil(Einstellungen::sprachCode()));
}

bool WortKorrektur::trifft() const
{
    if (!gueltig())
        return false;
    // A trial run of the rule, without spoken variants, on the text given at construction. A rule
    // that matches but leaves the text equal counts as no hit.
    const Ersetzungsregel regel{m_falsch.trimmed(), m_richtig.trimmed(), std::nullopt};
    return Ersetzungsregel::anwenden({regel}, m_diktat, m_sprache) != m_diktat;
}

std::optional<std::pair<QString, bool>> WortKorrektur::liveHinweis() const
{
    if (!gueltig())
        return std::nullopt;
    if (trifft())
        return std::pair{uebersetzt("Trifft in diesem Diktat."), false};
    return std::pair{uebersetzt("Trifft in diesem Diktat nicht — Schreibweise prüfen."), true};
}

void WortKorrektur::merken()
{
    if (!gueltig())
        return;
    const QString zu = m_richtig.trimmed();
    const QString von = m_falsch.trimmed();
    const Wortschatz::Aufnahme aufnahme = Wortschatz::ersetzungMerken(von, zu);
    // No text comes back when the term was already there or holds a separator, as in "Berlin,
    // Mitte". The rule is stored even then, so the general sentence holds.
    m_hinweis = Wortschatz::lernHinweisText(aufnahme, zu)
                    .value_or(formatiert(uebersetzt("Ersetzung gemerkt — ab dem nächsten Diktat steht dort %1$@."),
                                         {Anzeigesprache::angefuehrt(zu)}));
    m_hinweisIstWarnung = aufnahme == Wortschatz::Aufnahme::voll;
    // Cleared directly, not through the setters, so that geaendert goes out once, when fields and
    // hint agree.
    m_falsch.clear();
    m_richtig.clear();
    Q_EMIT geaendert();
    Q_EMIT fokusErbeten();
}

#include "moc_WortKorrektur.cpp"
