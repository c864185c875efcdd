#pragma once

#include <QWidget>

class QLabel;

// The preview box of the first-recording page. The user's dictation takes at most three lines and
// keeps its end (cut at the head after "…"), so the words just spoken stay in view; a placeholder (a
// status, a hint, an error) is shown whole, the box growing for it: an error says what to do at its
// end. A word wider than the box breaks across lines. Placeholders in the secondary ink. On the
// text-background colour with a thin border, at least 46 points high. Selectable.
class OnboardingVorschau : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxZeilen = 3;
    // Which end of a text that is too long stays in view.
    enum class Ende { anfang, schluss };

    explicit OnboardingVorschau(QWidget* parent = nullptr);

    void setzen(const QString& text, bool platzhalter);
    QString text() const { return m_text; }
    bool platzhalter() const { return m_platzhalter; }
    // What is shown: the text in its lines at this width, cut to three.
    QString sichtbarerText() const;
    // The text broken into lines of at most `breite` pixels, one per line break, and cut to `zeilen`
    // lines at the other end than `behalten`, "…" marking the cut. Takes one layout of the text.
    static QString zuschneiden(const QString& text, const QFont& schrift, int breite, int zeilen, Ende behalten);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void anwenden();

    QString m_text;
    bool m_platzhalter = true;
    QLabel* m_etikett;
};
