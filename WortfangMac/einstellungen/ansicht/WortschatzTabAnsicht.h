/*
 * Declares the view over a WortschatzTab, which it creates, owns and shows. Callers reach the
 * state through zustand(), while the accessors for the widgets hand out what the view itself has
 * built. Most of the private methods move state into the widgets; webdavSichernLassen() goes the
 * other way.
 */
#pragma once

#include "einstellungen/WortschatzTab.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class WerkbankKippschalter;
class WerkbankTaste;
namespace TabBausteine {
class Meldung;
}

// The settings tab "Wortschatz" (WortschatzTab holds its state): a new replacement, the list of
// replacements with their delete buttons, the vocabulary text, the sync with its status and the
// WebDAV folder. Main thread.
class WortschatzTabAnsicht : public QWidget {
    Q_OBJECT
public:
    // Takes the surroundings by value and moves them on into the state object, so the view keeps
    // no copy.
    explicit WortschatzTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    // The state is a child object of this widget, so the reference ends with the view.
    WortschatzTab& zustand() const { return *m_zustand; }

    // For tests.
    QLineEdit* vonFeld() const { return m_von; }
    QLineEdit* zuFeld() const { return m_zu; }
    WerkbankTaste* hinzufuegenKnopf() const { return m_hinzufuegen; }
    QLabel* lernHinweis() const { return m_lernHinweis; }
    // Returns a copy of the list, but the widgets in it are deleted once the rules change. Fetch
    // it again after each change.
    QList<QWidget*> regelZeilen() const { return m_regelZeilen; }
    QLabel* leerText() const { return m_leer; }
    QPlainTextEdit* vokabular() const { return m_vokabular; }
    WerkbankKippschalter* syncSchalter() const { return m_sync; }
    WerkbankTaste* abgleichenKnopf() const { return m_abgleichen; }
    QLabel* zuletzt() const { return m_zuletzt; }
    QLabel* syncFehler() const { return m_syncFehler; }
    QLineEdit* webdavAdresse() const { return m_webdavAdresse; }
    QLineEdit* webdavBenutzer() const { return m_webdavBenutzer; }
    QLineEdit* webdavPasswort() const { return m_webdavPasswort; }
    WerkbankTaste* webdavSichern() const { return m_webdavSichern; }
    TabBausteine::Meldung* webdavMeldung() const { return m_webdavMeldung; }

protected:
    void showEvent(QShowEvent* ereignis) override;

private:
    void aufbauen();
    void aktualisieren();
    void regelnZeigen();
    void passwortPlatzhalterZeigen();
    QCoro::Task<> webdavSichernLassen();

    // Set in the constructor and not replaced afterwards. The widget pointers below are null until
    // aufbauen() has run.
    WortschatzTab* m_zustand;
    QLineEdit* m_von = nullptr;
    QLineEdit* m_zu = nullptr;
    WerkbankTaste* m_hinzufuegen = nullptr;
    QLabel* m_lernHinweis = nullptr;
    QVBoxLayout* m_regelListe = nullptr;
    QList<QWidget*> m_regelZeilen;
    // The rules as last drawn, in the same order as m_regelZeilen. Both have to change together,
    // since regelnZeigen() compares against them to decide whether to draw.
    QList<Ersetzungsregel> m_gezeigteRegeln;
    QLabel* m_leer = nullptr;
    QPlainTextEdit* m_vokabular = nullptr;
    WerkbankKippschalter* m_sync = nullptr;
    WerkbankTaste* m_abgleichen = nullptr;
    QLabel* m_zuletzt = nullptr;
    QLabel* m_syncFehler = nullptr;
    QLineEdit* m_webdavAdresse = nullptr;
    QLineEdit* m_webdavBenutzer = nullptr;
    QLineEdit* m_webdavPasswort = nullptr;
    WerkbankTaste* m_webdavSichern = nullptr;
    TabBausteine::Meldung* m_webdavMeldung = nullptr;
};
