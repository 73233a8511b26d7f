#pragma once
// How a data grid paints its cells: the cell's text, aligned as the model
// says, in the view's font, on the selection's colours when the cell is
// selected. Each text is laid out once and kept (QStaticText), so that a line
// painted again costs only its glyphs. The cell with the focus, and a text too
// wide for its cell, are painted by the style, which frames and elides them.

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zforms {

class GridCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QStaticText &laidOut(const QString &text, const QFont &font) const;

    mutable QHash<QString, QStaticText> texts_;  // in font_
    mutable QFont font_;
};

} // namespace zforms
