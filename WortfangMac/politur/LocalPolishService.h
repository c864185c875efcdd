#pragma once

#include "grund/Abbruch.h"
#include "grund/DictationMode.h"
#include "politur/LokaleSitzung.h"
#include "politur/Sprachmodell.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/TonVariante.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

struct StilVorgabe;

// The default polish route ("fm"): a dictation polished segment by segment by the language model on
// the user's own machine (a local OpenAI-compatible server, `Sprachmodell`), each answer checked
// (`Antwortpruefung`), cleaned and held against lost words, a failing segment polished by the text
// rules (a long message segment may first be halved): what the speaker said is never delivered
// short of a word. A successful first pass may get the tone the mode's style asks for. Without a usable model (none
// set, the usual case on Linux, or the server unreachable) the whole text takes the rule road: the rule-based polish
// and the style's form rules.
//
// The steps run as tasks on the caller's thread, which the caller awaits; what reads a whole text of
// any length (the rule road, the check of an answer) runs on threads of its own. The time limits run
// on the model's clock. `polieren` never fails: the caller always gets a text.
namespace LocalPolishService {

struct Ergebnis {
    QString text;
    bool poliert = false;       // the model's first pass made `text` (some segments may be rules)
    QStringList nichtUmgesetzt; // what of the mode's style this route leaves undone
    bool tonVerworfen = false;  // a tone stage was due and its rewrite not used
    friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
};

// Polishes `text` in `modus`. `stil` replaces the mode's stored style sentence (the modes test bench
// passes one). The first pass races `basisFrist` seconds plus 4 s per further segment.
QCoro::Task<Ergebnis> polieren(QString text, DictationMode modus, double basisFrist, QString sprache,
                               std::optional<QString> stil = std::nullopt, Abbruch abbruch = Abbruch::nie());

// ---- The model and its availability (never waits) ----

// The one model object of the process; every availability check of the system reads it.
Sprachmodell& modell();
bool istVerfuegbar();
// Whether a polish should try the model: available, or set up and not yet checked.
bool modellVersuchen();
// Why the model cannot polish now, as the settings and the edit check show it; none when it can.
std::optional<QString> nichtVerfuegbarGrund();
// Why the model cannot answer now, in a few words ("Lokales Sprachmodell nicht erreichbar",
// "Kein lokales Sprachmodell eingerichtet"); none only when it is available.
std::optional<QString> kurzstatus();
// The short status of the polish's fallback message; none when the model can polish, is still
// being checked, or none is set up (the usual state, worth no message).
std::optional<QString> rueckfallStatus();
// Asks the server again now and, once it has answered (within the check's own limit), says why the
// model cannot polish; none when it can. The settings' "Verbindung prüfen".
QCoro::Task<std::optional<QString>> jetztPruefen();

// Puts another model in place for its lifetime (tests).
class ModellErsatz {
public:
    explicit ModellErsatz(Sprachmodell& ersatz);
    ~ModellErsatz();
    ModellErsatz(const ModellErsatz&) = delete;
    ModellErsatz& operator=(const ModellErsatz&) = delete;

private:
    Sprachmodell* m_vorher;
};

// Whether a mode's style sentence has any effect on this route: form rules, or a tone preset.
bool modusGeeignet(const QString& stil, const QString& sprache, DictationMode modus);
// Warms the sessions the next dictations will use (called once from the controller's set-up).
void vorwaermen(const QString& sprache);
// The words of a text: the pieces between white space and line breaks.
QStringList saetzeZerlegen(const QString& text);
// The mode as the style logic names it: custom counts as "message".
QString modusSchluessel(DictationMode modus);

// ---- Prompts, examples, sessions ----

QString instruktionen(DictationMode modus, const QString& sprache);
// The example pairs of a session: by language ("de", "en", none for others), by length (`kurz`: the
// segment has fewer than 9 words) and by mode.
QList<Vorrunde> vorrunden(DictationMode modus, const QString& sprache, bool kurz);
QString tonInstruktionen(TonStufe2::Variante variante);
QList<Vorrunde> tonVorrunden(TonStufe2::Variante variante);
Sitzung sitzung(DictationMode modus, const QString& sprache, bool kurz);
Sitzung tonSitzung(TonStufe2::Variante variante);
// Greedy sampling, for every request of the polish and the tone stage.
const Optionen& optionen();
// The named lists of the data file ("deLang", "enMail", ...), for tests of their sizes.
QList<Vorrunde> vorrundenListe(const QString& name);

// ---- Steps, exposed for tests ----

// How one segment ended: the model's polished text, rules for it, or a failure to pass on.
struct Segmentausgang {
    enum class Art : quint8 { text, regeln, fehler, abgebrochen };
    Art art = Art::regeln;
    QString text; // the polished text, or the failure's description
};
QCoro::Task<Segmentausgang> segmentPolieren(QString text, DictationMode modus, QString sprache, bool halbiert,
                                            Abbruch abbruch);
// The first pass over the segments `liste` cut from `text` (in e-mail mode the whole text as one):
// the joined text, or none when no segment used the model or the pass was cancelled.
QCoro::Task<std::optional<QString>> ganzerText(QString text, QList<PoliturNachbereitung::Segment> liste,
                                               DictationMode modus, QString sprache,
                                               std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch);
// The rule road of a whole text: the letter layout (e-mail) or the sentence rules, then the style's
// form rules.
QString regelPolitur(const QString& text, DictationMode modus, const QString& sprache, const StilVorgabe& vorgabe);
// The same away from the caller's thread (`Pruefstelle`): a recognised text of megabytes takes its
// seconds there while the window goes on answering. None when `abbruch` or the program's end comes
// first.
QCoro::Task<std::optional<QString>> regelPoliturAbseits(QString text, DictationMode modus, QString sprache,
                                                        std::shared_ptr<const StilVorgabe> vorgabe, Abbruch abbruch);
// The tone stage on a first-pass text: the rewritten text, or `text` with `tonVerworfen`.
struct Tonergebnis {
    QString text;
    bool tonVerworfen = false;
};
QCoro::Task<Tonergebnis> tonStufe(QString text, std::shared_ptr<const StilVorgabe> vorgabe, QString sprache,
                                  DictationMode modus, Abbruch abbruch);
// The limit of the tone stage for `woerter` words: 2 s + 0.05 s per word, within 8 to 12 s.
std::chrono::milliseconds tonFrist(qsizetype woerter);

} // namespace LocalPolishService
