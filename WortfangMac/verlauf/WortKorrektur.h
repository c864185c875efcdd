#pragma once

#include "textregeln/Sprachprofil.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

// The word correction of a history entry: what the recogniser wrote and what it should have been
// become a replacement rule and a vocabulary term (`Wortschatz::ersetzungMerken`). The entry
// itself stays as it is. Checks live whether the wording occurs in the text the pane shows. One
// object per opening of the popover, main thread.
class WortKorrektur : public QObject {
    Q_OBJECT
public:
    // `diktat`: the text the detail pane shows; `sprache`: the entry's language for the live check.
    WortKorrektur(QString diktat, Sprachprofil sprache, QObject* parent = nullptr);

    // The entry's language, else "languageCode", else "de-DE".
    static Sprachprofil spracheFuer(const MacVerlaufEintrag& eintrag);

    const QString& falsch() const { return m_falsch; }
    void setFalsch(const QString& text);
    const QString& richtig() const { return m_richtig; }
    void setRichtig(const QString& text);

    // Both sides hold text and are not the same term (compared in the dictation language).
    bool gueltig() const;
    // The correction changes the shown text.
    bool trifft() const;
    // The live line under the fields, while `gueltig`: its text and whether it warns.
    std::optional<std::pair<QString, bool>> liveHinweis() const;

    const std::optional<QString>& hinweis() const { return m_hinweis; }
    bool hinweisIstWarnung() const { return m_hinweisIstWarnung; }

    // Stores the correction, shows its outcome, empties both fields and asks for the focus in the
    // first one. Nothing while not `gueltig`.
    void merken();

Q_SIGNALS:
    void geaendert();
    void fokusErbeten();

private:
    QString m_diktat;
    Sprachprofil m_sprache;
    QString m_falsch;
    QString m_richtig;
    std::optional<QString> m_hinweis;
    bool m_hinweisIstWarnung = false;
};
