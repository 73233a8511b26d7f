#include "PreviewScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace {

constexpr int kEdge = 3;

}  // namespace

PreviewScrollBar::PreviewScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

QRect PreviewScrollBar::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

bool PreviewScrollBar::atEnd() const
{
    return value() == minimum() || value() == maximum();
}

void PreviewScrollBar::sliderChange(SliderChange change)
{
    // At an end the arrow buttons may change as well.
    if (change != SliderValueChange || painted_.isNull() || paintedAtEnd_ || atEnd()) {
        QScrollBar::sliderChange(change);
        return;
    }
    // One rectangle: a slider moved by a step covers most of its old place.
    // The style draws its edges a little outside it.
    update(painted_.united(sliderRect()).adjusted(-kEdge, -kEdge, kEdge, kEdge));
}

void PreviewScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    painted_ = sliderRect();
    paintedAtEnd_ = atEnd();
}
