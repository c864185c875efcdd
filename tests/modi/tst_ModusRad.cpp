/*
 * Checks how ModusRad steps through, selects and lists dictation modes. Without a running
 * dictation a choice goes into the global settings; during one, a built-in mode is applied to the
 * run and the stored mode stays, while a custom mode is written to both. The tests prepare
 * settings, start a dictation if needed, call ModusRad with the controller and then read back both
 * the settings and laufModus(). The spoke lists are built from the same settings, with the polish
 * route either passed in or worked out from the stored state. Settings must be in place before
 * starten(), since the run takes its mode from them.
 */
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "modi/ModusRad.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;
using Fall = MacDiktatPhase::Fall;
using LaufModus = MacDiktatController::LaufModus;
using Quelle = ModusWahl::Quelle;
using Speiche = ModusRad::Speiche;

// The mode wheel against a real dictation controller on doubles: "im Lauf" is a dictation that
// records (its mode not used yet), "im Leerlauf" the idle controller.
class TestModusRad : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    static UserDefaults& s() { return UserDefaults::standard(); }
    // The marker separates a missing key from a stored empty string. Tests that expect QString()
    // therefore require the key to be present and empty.
    static QString gespeichert(const QString& schluessel) { return s().string(schluessel).value_or(u"<fehlt>"_s); }
    // Replaces the whole stored list, so a test has exactly the modes it passes in.
    static void eigeneSetzen(const QList<EigenerModus>& modi)
    {
        s().set(Einstellung::eigeneModi.name(), EigenerModus::alsJson(modi));
    }
    static QStringList kennungen(const QList<Speiche>& liste)
    {
        QStringList k;
        for (const Speiche& sp : liste)
            k.append(sp.kennung);
        return k;
    }
    static QStringList namen(const QList<Speiche>& liste)
    {
        QStringList n;
        for (const Speiche& sp : liste)
            n.append(sp.name);
        return n;
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init() { p.neu(); }
    // Drops the controller after each row, including rows that started a dictation and never ended
    // it.
    void cleanup() { p.c.reset(); }

    // The cycle is message, email, note, ai_prompt and back to message. "raw" and "custom" are not
    // part of it and lead to its first entry. A missing or unreadable value counts as message, so
    // the step from there lands on email. The old display name "Notiz" is still understood as
    // note.
    void weiterImLeerlauf_data()
    {
        QTest::addColumn<QVariant>("vorher");
        QTest::addColumn<QString>("nachher");
        QTest::addColumn<QString>("name");
        QTest::addRow("note") << QVariant(u"note"_s) << u"ai_prompt"_s << u"KI-Prompt"_s;
        QTest::addRow("ai_prompt") << QVariant(u"ai_prompt"_s) << u"message"_s << u"Nachricht"_s;
        QTest::addRow("message") << QVariant(u"message"_s) << u"email"_s << u"E-Mail"_s;
        QTest::addRow("email") << QVariant(u"email"_s) << u"note"_s << u"Notiz"_s;
        QTest::addRow("raw") << QVariant(u"raw"_s) << u"message"_s << u"Nachricht"_s;
        QTest::addRow("custom") << QVariant(u"custom"_s) << u"message"_s << u"Nachricht"_s;
        QTest::addRow("alter Name") << QVariant(u"Notiz"_s) << u"ai_prompt"_s << u"KI-Prompt"_s;
        // The invalid QVariant stands for a setting that has no value.
        QTest::addRow("fehlt") << QVariant() << u"email"_s << u"E-Mail"_s;
        QTest::addRow("unlesbar") << QVariant(u"quatsch"_s) << u"email"_s << u"E-Mail"_s;
    }
    void weiterImLeerlauf()
    {
        QFETCH(QVariant, vorher);
        QFETCH(QString, nachher);
        QFETCH(QString, name);
        s().set(Einstellung::dictationMode.name(), vorher);
        // An active custom mode, here just an id, must not survive a step to a built-in mode; the
        // last check expects it to be emptied.
        s().set(Einstellung::eigenerModusAktiv.name(), u"abc"_s);
        const ModusRad::Wechsel w = ModusRad::weiter(*p.c);
        QVERIFY(w.global);
        QCOMPARE(w.name, name);
        QCOMPARE(gespeichert(u"dictation_mode"_s), nachher);
        QCOMPARE(gespeichert(u"eigener_modus_aktiv"_s), QString());
    }

    void weiterImLaufAendertNurDenLauf()
    {
        s().set(Einstellung::dictationMode.name(), u"note"_s);
        // A name given by the user replaces the built-in "KI-Prompt" in the name that the step
        // reports.
        s().set(u"modusName.ai_prompt"_s, u"Befehl"_s);
        QVERIFY(p.starten());
        QCOMPARE(p.c->laufModus()->kennung, u"note"_s);
        const ModusRad::Wechsel w = ModusRad::weiter(*p.c);
        QVERIFY(!w.global);
        QCOMPARE(w.name, u"Befehl"_s);
        // The step starts from the run's own mode, note, and moves it to ai_prompt. It is marked
        // as chosen by hand and keeps automatic sending allowed, while the stored mode stays note.
        const LaufModus lauf = *p.c->laufModus();
        QCOMPARE(lauf.kennung, u"ai_prompt"_s);
        QVERIFY(lauf.quelle == Quelle::manuell);
        QVERIFY(lauf.autoSendErlaubt);
        QCOMPARE(gespeichert(u"dictation_mode"_s), u"note"_s);
    }

    // The result is false when the run took the choice and true otherwise. True does not promise a
    // change: an unknown id returns true and leaves both the stored mode and the run at note.
    void waehlen_data()
    {
        QTest::addColumn<bool>("imLauf");
        QTest::addColumn<QString>("kennung");
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<QString>("modusDanach");
        QTest::addColumn<QString>("laufDanach");
        QTest::addRow("Leerlauf: global") << false << u"email"_s << true << u"email"_s << QString();
        QTest::addRow("Lauf: nur der Lauf") << true << u"email"_s << false << u"note"_s << u"email"_s;
        QTest::addRow("Lauf: alter Name") << true << u"E-Mail"_s << false << u"note"_s << u"email"_s;
        QTest::addRow("Leerlauf: unbekannt") << false << u"quatsch"_s << true << u"note"_s << QString();
        QTest::addRow("Lauf: unbekannt") << true << u"quatsch"_s << true << u"note"_s << u"note"_s;
    }
    void waehlen()
    {
        QFETCH(bool, imLauf);
        QFETCH(QString, kennung);
        QFETCH(bool, ergebnis);
        QFETCH(QString, modusDanach);
        QFETCH(QString, laufDanach);
        // All rows start from note, so "note" in the "modusDanach" column means that the setting
        // was left alone.
        s().set(Einstellung::dictationMode.name(), u"note"_s);
        if (imLauf)
            QVERIFY(p.starten());
        QCOMPARE(ModusRad::waehlen(kennung, *p.c), ergebnis);
        QCOMPARE(gespeichert(u"dictation_mode"_s), modusDanach);
        // Without a dictation there is no run mode to dereference below.
        if (!imLauf)
            return;
        QCOMPARE(p.c->laufModus()->kennung, laufDanach);
        // Only a run that really switched is marked as chosen by hand; with an unknown id this
        // part is skipped.
        if (!ergebnis) {
            QVERIFY(p.c->laufModus()->quelle == Quelle::manuell);
            QVERIFY(p.c->laufModus()->autoSendErlaubt);
        }
    }

    // A custom mode refining the global mode gives way only when the run switches to exactly the
    // mode it refines.
    void freigabe_data()
    {
        QTest::addColumn<QString>("gewaehlt");
        QTest::addColumn<QString>("eigenerDanach");
        QTest::addRow("dieselbe Grundlage") << u"message"_s << QString();
        QTest::addRow("andere Grundlage") << u"email"_s << u"team"_s;
    }
    // The custom mode "team" refines message. Choosing message in the run empties the stored
    // active id, whereas choosing email leaves "team" active for later dictations. The global mode
    // stays message either way, and the run itself no longer carries a custom mode.
    void freigabe()
    {
        QFETCH(QString, gewaehlt);
        QFETCH(QString, eigenerDanach);
        eigeneSetzen({{u"team"_s, u"Team"_s, u"locker"_s, u"message"_s}});
        s().set(Einstellung::dictationMode.name(), u"message"_s);
        s().set(Einstellung::eigenerModusAktiv.name(), u"team"_s);
        QVERIFY(p.starten());
        // Confirms that the run started with the custom mode, without which its absence at the end
        // would prove nothing.
        QCOMPARE(p.c->laufModus()->eigenerModusID, std::optional(u"team"_s));
        QVERIFY(!ModusRad::waehlen(gewaehlt, *p.c));
        QCOMPARE(gespeichert(u"eigener_modus_aktiv"_s), eigenerDanach);
        QCOMPARE(gespeichert(u"dictation_mode"_s), u"message"_s);
        QCOMPARE(p.c->laufModus()->kennung, gewaehlt);
        QCOMPARE(p.c->laufModus()->eigenerModusID, std::optional<QString>());
    }

    void eigenerModus_data()
    {
        QTest::addColumn<bool>("imLauf");
        QTest::addRow("Leerlauf") << false;
        QTest::addRow("Lauf") << true;
    }
    void eigenerModus()
    {
        QFETCH(bool, imLauf);
        // The base is note while the global mode starts as message, so the checks can tell that
        // choosing the custom mode also moves the global mode to its base.
        eigeneSetzen({{u"team"_s, u"Team"_s, u"locker"_s, u"note"_s}});
        s().set(Einstellung::dictationMode.name(), u"message"_s);
        if (imLauf)
            QVERIFY(p.starten());
        // During a run the result is false even though the settings are written too, so it must
        // not be read as "settings unchanged".
        QCOMPARE(ModusRad::waehlen(u"team"_s, *p.c), !imLauf);
        // The global settings are written in both cases.
        QCOMPARE(gespeichert(u"dictation_mode"_s), u"note"_s);
        QCOMPARE(gespeichert(u"eigener_modus_aktiv"_s), u"team"_s);
        if (imLauf) {
            // The run holds the base as its mode and the custom id beside it; the display name
            // comes from the custom mode.
            QCOMPARE(p.c->laufModus()->kennung, u"note"_s);
            QCOMPARE(p.c->laufModus()->eigenerModusID, std::optional(u"team"_s));
            QVERIFY(p.c->laufModus()->quelle == Quelle::manuell);
            QCOMPARE(p.c->laufModus()->anzeigeName(), u"Team"_s);
        }
    }

    void namen()
    {
        // Names are trimmed, so "  Team " becomes "Team". A mode whose name is blank, like "leer",
        // appears in neither list.
        eigeneSetzen({{u"team"_s, u"  Team "_s, QString(), u"message"_s}, {u"leer"_s, u"  "_s, QString(), u"note"_s}});
        s().set(u"modusName.note"_s, u" Merkzettel\n"_s);
        const QList<Speiche> rad = ModusRad::grundSpeichen();
        const QList<Speiche> menue = ModusRad::speichen();
        QCOMPARE(kennungen(rad), (QStringList{u"message"_s, u"email"_s, u"note"_s, u"ai_prompt"_s, u"team"_s}));
        // The wheel shows the short "Prompt" and custom names in capitals, while the menu below
        // has "KI-Prompt" and "Team" and adds raw at the end.
        QCOMPARE(namen(rad), (QStringList{u"Nachricht"_s, u"E-Mail"_s, u"Merkzettel"_s, u"Prompt"_s, u"TEAM"_s}));
        QCOMPARE(kennungen(menue),
                 (QStringList{u"message"_s, u"email"_s, u"note"_s, u"ai_prompt"_s, u"team"_s, u"raw"_s}));
        QCOMPARE(namen(menue), (QStringList{u"Nachricht"_s, u"E-Mail"_s, u"Merkzettel"_s, u"KI-Prompt"_s, u"Team"_s,
                                            u"Nur Transkript"_s}));
        s().set(u"modusName.ai_prompt"_s, u"Befehl"_s);
        s().set(u"modusName.raw"_s, u"Roh"_s);
        // A name given by the user also wins over the wheel's short form.
        QCOMPARE(ModusRad::grundSpeichen().at(3).name, u"Befehl"_s);
        QCOMPARE(ModusRad::speichen().last(), (Speiche{u"raw"_s, u"Roh"_s, false, QString()}));
    }

    void speicheAktualisierenBehaeltAltenNamen()
    {
        const Speiche alt{u"weg"_s, u"WEG"_s, true, u"Hinweis"_s};
        // An id that is neither a custom mode nor a built-in one keeps everything but the name,
        // which falls back to the id itself.
        QCOMPARE(ModusRad::speicheAktualisieren(alt, {}), (Speiche{u"weg"_s, u"weg"_s, true, u"Hinweis"_s}));
        // Here the id does exist but its name is blank. The spoke then stays entirely as it was,
        // with the name "WEG", instead of falling back to the id as above.
        const EigenerModus leer{u"weg"_s, u" "_s, QString(), u"message"_s};
        QCOMPARE(ModusRad::speicheAktualisieren(alt, {leer}), alt);
    }

    // The cases are ranked. A blank sentence is never dimmed, even without a route; a cloud route
    // carries any sentence; on the local model alone the sentence and its base decide; with no
    // route at all even "keine Emojis", which the local model can carry, is dimmed with the other
    // hint.
    void dimmung_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("grundlage");
        QTest::addColumn<bool>("wolke");
        QTest::addColumn<bool>("lokal");
        QTest::addColumn<QString>("hinweis");
        const QString lokalNichts =
            u"Lokales Sprachmodell setzt von diesem Satz nichts um — mit ChatGPT oder eigenem Schlüssel wirkt er."_s;
        const QString wegFehlt = u"Dein Satz wirkt, sobald der gewählte Politur-Weg bereitsteht — ChatGPT, eigener "
                                 u"Schlüssel oder Lokales Sprachmodell."_s;
        QTest::addRow("kein Satz") << u"  "_s << u"message"_s << false << false << QString();
        QTest::addRow("Wolke") << u"wie ein Pirat"_s << u"message"_s << true << false << QString();
        QTest::addRow("lokal, Formregel") << u"keine Emojis"_s << u"email"_s << false << true << QString();
        QTest::addRow("lokal, Tonvorgabe") << u"förmlich"_s << u"message"_s << false << true << QString();
        // The same word is carried for message in the row above but not for email, so support for
        // a tone depends on the base mode.
        QTest::addRow("lokal, Ton ohne Vorgabe im Modus")
            << u"förmlich"_s << u"email"_s << false << true << lokalNichts;
        QTest::addRow("lokal, Grundlage custom") << u"förmlich"_s << u"custom"_s << false << true << QString();
        QTest::addRow("lokal, unverstanden") << u"wie ein Pirat"_s << u"message"_s << false << true << lokalNichts;
        QTest::addRow("kein Weg") << u"keine Emojis"_s << u"message"_s << false << false << wegFehlt;
    }
    void dimmung()
    {
        QFETCH(QString, satz);
        QFETCH(QString, grundlage);
        QFETCH(bool, wolke);
        QFETCH(bool, lokal);
        QFETCH(QString, hinweis);
        eigeneSetzen({{u"x"_s, u"Team"_s, satz, grundlage}});
        // The route is passed in as cloud and local readiness, so no secret or route setting has
        // to be prepared. Custom modes follow the built-in ones, which makes the only one here the
        // last spoke.
        const Speiche sp = ModusRad::grundSpeichen({wolke, lokal}).last();
        QCOMPARE(sp.kennung, u"x"_s);
        // Dimming and hint go together: a spoke is dimmed exactly when it has a hint to show.
        QCOMPARE(sp.gedimmt, !hinweis.isEmpty());
        QCOMPARE(sp.hinweis, hinweis);
    }

    // The route as the settings, the secret store and the remote flags give it.
    void dimmungNachPoliturWeg_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QByteArray>("geheimnis");
        QTest::addColumn<QVariant>("chatgptErlaubt");
        QTest::addColumn<bool>("gedimmt");
        QTest::addRow("eigener Schlüssel")
            << u"key"_s << u"cleanup-api-key"_s << QByteArray("sk-proj-abc") << QVariant() << false;
        QTest::addRow("Schlüsselweg ohne Schlüssel") << u"key"_s << QString() << QByteArray() << QVariant() << true;
        QTest::addRow("ChatGPT verbunden")
            << u"chatgpt"_s << u"chatgpt-refresh-token"_s << QByteArray("rt") << QVariant() << false;
        // Same token as the row before; only the flag set to false turns the route off. An invalid
        // QVariant means that the flag is absent, which counts as allowed.
        QTest::addRow("ChatGPT gesperrt")
            << u"chatgpt"_s << u"chatgpt-refresh-token"_s << QByteArray("rt") << QVariant(false) << true;
        QTest::addRow("ChatGPT ohne Anmeldung") << u"chatgpt"_s << QString() << QByteArray() << QVariant() << true;
        // A stored key does not help while the chosen route is "fm".
        QTest::addRow("lokal, Schlüssel zählt nicht")
            << u"fm"_s << u"cleanup-api-key"_s << QByteArray("sk-proj-abc") << QVariant() << true;
    }
    void dimmungNachPoliturWeg()
    {
        QFETCH(QString, weg);
        QFETCH(QString, konto);
        QFETCH(QByteArray, geheimnis);
        QFETCH(QVariant, chatgptErlaubt);
        QFETCH(bool, gedimmt);
        s().set(Einstellung::macPolitur.name(), weg);
        s().set(Einstellung::labsChatgptConnect.name(), chatgptErlaubt);
        if (!konto.isEmpty())
            p.tresor.eintraege.insert(konto, geheimnis);
        // The local model cannot carry this sentence, so a spoke that is not dimmed proves that a
        // cloud route was found ready.
        eigeneSetzen({{u"x"_s, u"Team"_s, u"wie ein Pirat"_s, u"message"_s}});
        // Called without a route, so grundSpeichen() has to work it out from the settings and the
        // secret store.
        QCOMPARE(ModusRad::grundSpeichen().last().gedimmt, gedimmt);
    }

    // The flag has the meaning of Wechsel::global: true announces a new standard, false a mode for
    // the current run only.
    void modusMeldung()
    {
        QCOMPARE(ModusRad::modusMeldung(u"E-Mail"_s, true), u"Standard: E-Mail"_s);
        QCOMPARE(ModusRad::modusMeldung(u"E-Mail"_s, false), u"Modus: E-Mail"_s);
    }
};

WORTFANG_TEST_GUI_MAIN(TestModusRad)
#include "tst_ModusRad.moc"
