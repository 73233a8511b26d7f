#pragma once
// How a data grid paints its cells: the cell's text, aligned as the model
// says, in the view's font, on the selection's colours when the cell is
// selected, as the style paints it. Each text is laid out once for its width
// and alignment and kept (QStaticText), so that a line painted again costs
// only its glyphs. The cell with the focus, and a text too wide for its cell,
// are painted by the style, which frames and elides them.

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace zforms {

class GridCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Key {
        QString text;
        int width;
        int alignment;
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.width, key.alignment);
        }
    };
    struct Laid {
        QStaticText text;
        qreal naturalWidth;
    };
    const Laid &laidOut(const Key &key, const QFont &font) const;

    mutable QHash<Key, Laid> texts_;  // in font_
    mutable QFont font_;
};

}  // namespace zforms
