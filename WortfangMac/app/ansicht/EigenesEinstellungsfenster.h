#pragma once

#include <QWidget>

class KuerzelKonflikt;
class Kurzbefehle;
class QLabel;

// The settings window the application opens itself when no other settings window came up for a
// request. Until the full settings window exists it carries the dictation shortcuts with their
// conflict hint and a line that the full settings follow. Main thread.
class EigenesEinstellungsfenster : public QWidget {
    Q_OBJECT
public:
    EigenesEinstellungsfenster(Kurzbefehle& kurzbefehle, KuerzelKonflikt& konflikt, QWidget* parent = nullptr);
    ~EigenesEinstellungsfenster() override;

    static QString kennung() { return QStringLiteral("wortfang_Settings_rueckweg"); }

    // Brings the open window to the front, or makes a new one (with one log line), centred on the
    // screen. Closing the window forgets it, so the next request makes a new one.
    static EigenesEinstellungsfenster* zeigen();
    // The open window; none after it was closed.
    static EigenesEinstellungsfenster* offenes();

private:
    void hinweisAktualisieren();

    KuerzelKonflikt& m_konflikt;
    QLabel* m_hinweis = nullptr;
};
