#include "GridCells.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace zforms {

namespace {
// Texts kept at most; a grid shows a few hundred.
constexpr qsizetype kKeptTexts = 4096;
}

const GridCells::Laid &GridCells::laidOut(const Key &key, const QFont &font) const
{
    if (font != font_ || texts_.size() >= kKeptTexts) {
        texts_.clear();
        font_ = font;
    }
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        QStaticText text(key.text);
        text.setTextFormat(Qt::PlainText);
        text.setTextWidth(key.width);
        text.setTextOption(QTextOption(Qt::Alignment(key.alignment)));
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), font);
        it = texts_.insert(key, {text, QFontMetricsF(font).horizontalAdvance(key.text)});
    }
    return *it;
}

void GridCells::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    if ((option.state & QStyle::State_HasFocus) || !view) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const QVariant given = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment = given.isValid() ? Qt::Alignment(given.toInt()) : option.displayAlignment;
    const Qt::Alignment across = QStyle::visualAlignment(option.direction, alignment) & Qt::AlignHorizontal_Mask;
    const Laid *laid = text.isEmpty() ? nullptr : &laidOut({text, room.width(), int(across)}, option.font);
    if (laid && laid->naturalWidth > room.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (selected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    if (!laid)
        return;
    const QSize size(room.width(), int(std::ceil(laid->text.size().height())));
    const QRect box = QStyle::alignedRect(option.direction, alignment & Qt::AlignVertical_Mask, size, room);
    const QPen pen = painter->pen();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(box.topLeft(), laid->text);
    painter->setPen(pen);
}

}  // namespace zforms
