#pragma once

#include <QAbstractButton>

class QLabel;

// A link row: the title at the left, the target (a page's host and path, or a file's name) in small
// monospaced secondary ink, shortened in the middle, and an arrow or document mark. The whole row
// takes the click. At least 22 points high. Main thread.
class VerweisZeile : public QAbstractButton {
    Q_OBJECT
public:
    VerweisZeile(const QString& titel, const QString& ziel, const QString& zeichen, QWidget* parent = nullptr);

    QString ziel() const { return m_ziel; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    QString m_ziel;
    QLabel* m_titel;
    QLabel* m_detail;
    QLabel* m_zeichen;
};
