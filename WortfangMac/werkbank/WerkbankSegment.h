#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QVariantAnimation;

// A row of mutually exclusive choices: one segment per title, the full width divided equally, the
// chosen one dark with light semibold text (11), the others on the button face. `auswahl` is the
// chosen index; a click writes it and announces it in `auswahlGeaendert`, and the highlight moves
// with the palette's motion curve. An index outside the titles shows no chosen segment. The row
// (20 high) is clipped to a rounded rectangle with a 1-point border and stands on a 1-point ledge.
// Each segment is an accessible button, checked when chosen. Main thread.
class WerkbankSegment : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int auswahl READ auswahl WRITE setAuswahl NOTIFY auswahlGeaendert)
public:
    static constexpr int zeilenHoehe = 20;
    static constexpr int sockel = 1;

    explicit WerkbankSegment(const QStringList& titel, int auswahl = 0, QWidget* parent = nullptr);

    QStringList titel() const { return m_titel; }
    int auswahl() const { return m_auswahl; }
    void setAuswahl(int index);

    // The frame of segment i in the widget.
    QRect segmentRahmen(int index) const;
    // The left edge of the highlight now (it moves during an animation); none without a choice.
    std::optional<qreal> markierungX() const;
    // The segment that shows the keyboard focus (each is reached by Tab and chosen by Space).
    std::optional<int> fokussiert() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void auswahlGeaendert(int auswahl);

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

private:
    bool gueltig(int index) const { return index >= 0 && index < m_titel.size(); }
    void angeklickt(int index);

    QStringList m_titel;
    int m_auswahl;
    QList<QAbstractButton*> m_knoepfe;
    QVariantAnimation* m_animation;
    qreal m_markierungX = 0.0;
};
