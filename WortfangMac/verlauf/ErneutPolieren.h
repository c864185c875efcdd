#pragma once

#include "grund/DictationMode.h"
#include "politur/MacPolitur.h"
#include "verlauf/MacVerlaufEintrag.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class MacVerlaufStore;

// The re-polish of one history entry (the detail pane's "Erneut polieren …"): the entry's raw text
// through the polish dispatch again, with a mode and a route of the user's choice. Only a text that
// a language model polished replaces the entry's polished text and mode; anything else leaves the
// entry as it is and names the reason. One object per opening of the popover, main thread. A polish
// that is under way when the object goes still updates the entry by its id (when it still exists)
// and still runs `beiErfolg`.
class ErneutPolieren : public QObject {
    Q_OBJECT
public:
    // The dispatch: text, mode, route, language code. The history passes no extra sentence.
    using Politur = std::function<QCoro::Task<MacPolitur::Ergebnis>(QString, DictationMode, MacPolitur, QString)>;
    static Politur standardPolitur();

    ErneutPolieren(MacVerlaufEintrag eintrag, MacVerlaufStore& store, std::function<void()> beiErfolg,
                   Politur politur = standardPolitur(), QObject* parent = nullptr);

    // The modes the picker offers: message, email, note, ai_prompt.
    static const QList<DictationMode>& angeboteneModi();
    // The entry's mode when it is one of those, else message.
    static DictationMode anfangsModus(const QString& modus);
    // The entry's language, else "languageCode", else "de-DE".
    static QString spracheFuer(const MacVerlaufEintrag& eintrag);

    const MacVerlaufEintrag& eintrag() const { return m_eintrag; }
    const QString& sprache() const { return m_sprache; }
    DictationMode modus() const { return m_modus; }
    void setModus(DictationMode modus) { m_modus = modus; }
    MacPolitur weg() const { return m_weg; }
    void setWeg(MacPolitur weg) { m_weg = weg; }
    bool laeuft() const { return m_laeuft; }
    const std::optional<QString>& fehlertext() const { return m_fehlertext; }
    // For an entry without a stored language: which one is used.
    std::optional<QString> sprachHinweis() const;

    // Starts the polish; nothing while one runs.
    void polieren();

Q_SIGNALS:
    void laeuftGeaendert();
    void fehlertextGeaendert();
    // The entry was re-polished: the popover closes.
    void erledigt();

private:
    static QCoro::Task<> lauf(QPointer<ErneutPolieren> selbst, QPointer<MacVerlaufStore> store, QUuid id, QString roh,
                              DictationMode modus, MacPolitur weg, QString sprache, Politur politur,
                              std::function<void()> beiErfolg);
    void setLaeuft(bool laeuft);
    void setFehlertext(std::optional<QString> text);

    MacVerlaufEintrag m_eintrag;
    QPointer<MacVerlaufStore> m_store;
    std::function<void()> m_beiErfolg;
    Politur m_politur;
    QString m_sprache;
    DictationMode m_modus;
    MacPolitur m_weg;
    bool m_laeuft = false;
    std::optional<QString> m_fehlertext;
};
