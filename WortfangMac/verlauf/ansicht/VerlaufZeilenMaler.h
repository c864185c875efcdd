#pragma once

#include <QStyledItemDelegate>

// Draws one row of the history list: the raw text (12, at most two lines; semibold in the accent
// text colour when selected), below it the date (10, monospaced) and "engine · mode" (10) in the
// secondary text colour, a 1-point line under the row; the selected row carries the kit's
// acknowledgement marks in the accent colour (10 % behind, a 4-point bar on the left, a border at
// 34 %). Insets 8 above and below, 11 leading, 9 trailing.
class VerlaufZeilenMaler : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int oben = 8;
    static constexpr int vorn = 11;
    static constexpr int hinten = 9;
    static constexpr int abstand = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static QFont textSchrift(bool ausgewaehlt);
    // The raw text's height at this width: one or two lines.
    static int textHoehe(const QString& text, bool ausgewaehlt, int breite);
};
