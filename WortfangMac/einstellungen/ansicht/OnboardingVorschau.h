#pragma once

#include <QWidget>

class QLabel;

// The preview box of the first-recording page: at most three lines of the dictated text, cut at
// the head so that the end of a long text stays visible; a placeholder in the secondary ink. On
// the text-background colour with a thin border, at least 46 points high. Selectable.
class OnboardingVorschau : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxZeilen = 3;

    explicit OnboardingVorschau(QWidget* parent = nullptr);

    void setzen(const QString& text, bool platzhalter);
    QString text() const { return m_text; }
    bool platzhalter() const { return m_platzhalter; }
    // What is shown: the text, or its last three lines at this width after "…".
    QString sichtbarerText() const;
    static QString letzteZeilen(const QString& text, const QFont& schrift, int breite, int zeilen);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    void anwenden();

    QString m_text;
    bool m_platzhalter = true;
    QLabel* m_etikett;
};
