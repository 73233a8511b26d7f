#include "forms/GridCells.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace zforms {

namespace {
// Texts kept at most; a grid shows a few hundred.
constexpr qsizetype kKeptTexts = 4096;
}

const QStaticText &GridCells::laidOut(const QString &text, const QFont &font) const
{
    if (font != font_ || texts_.size() >= kKeptTexts) {
        texts_.clear();
        font_ = font;
    }
    auto it = texts_.find(text);
    if (it == texts_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = texts_.insert(text, laid);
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
    const QStyle *style = view->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect room = option.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *laid = text.isEmpty() ? nullptr : &laidOut(text, option.font);
    if (laid && laid->size().width() > room.width()) {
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
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment align = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : option.displayAlignment;
    const QRect box = QStyle::alignedRect(option.direction, align, laid->size().toSize(), room);
    const QPen pen = painter->pen();
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(box.topLeft(), *laid);
    painter->setPen(pen);
}

} // namespace zforms
