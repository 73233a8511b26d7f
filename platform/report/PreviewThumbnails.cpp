/*
 * Shows a scrolling column of page thumbnails, marks the current page and reports clicks on a
 * page. Painting, clicks and the visible range share one piece of arithmetic: a page's cell starts
 * at its index times cellHeight, less the scroll value. Pictures come from a renderer: updateWants
 * tells it what is in view, and thumbnailRendered repaints a cell once its picture exists, with
 * white paper shown until then. A change of store, size, scroll position or visibility therefore
 * has to end in updateWants.
 */
#include "report/PreviewThumbnails.h"

#include "PreviewFrame.h"
#include "PreviewScrollBar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kPad = 8;

}  // namespace

PreviewThumbnails::PreviewThumbnails(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new PreviewScrollBar(Qt::Vertical));
    // The paint event fills all it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, so the viewport's width stays put. A bar that came and went would change the box
    // width, with it the cell height, and so the very range that decides whether a bar is needed.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::NoFocus);
}

PreviewThumbnails::~PreviewThumbnails() = default;

QSize PreviewThumbnails::sizeHint() const
{
    return QSize(120, 400);
}

void PreviewThumbnails::SetRenderer(PreviewRenderer *renderer)
{
    if (renderer_)
        disconnect(renderer_, nullptr, this, nullptr);
    renderer_ = renderer;
    if (renderer_)
        connect(renderer_, &PreviewRenderer::Rendered, this, &PreviewThumbnails::thumbnailRendered);
    updateWants();
}

void PreviewThumbnails::SetStore(std::shared_ptr<const PageStore> store)
{
    // Must not be null, since its pages are read at once.
    store_ = std::move(store);
    current_ = 0;
    // A thumbnail's box is as high, for its width, as the tallest page.
    aspect_ = 0;
    for (const Page &page : store_->Pages())
        aspect_ = std::max(aspect_, qreal(page.height) / std::max<Micro>(1, page.width));
    // An empty store leaves 0, which becomes 0.5. The upper limit keeps one long strip of paper
    // from stretching the cell of each page.
    aspect_ = std::clamp(aspect_, 0.5, 2.0);
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    // Asked for outright, since setValue does nothing when the bar already stands at 0.
    viewport()->update();
    updateWants();
}

QSize PreviewThumbnails::boxSize() const
{
    const int width = std::max(16, viewport()->width() - 2 * kPad);
    // A viewport 120 wide leaves 104 after both pads; pages of 210 by 297 mm have the aspect
    // 1.414, so the box is 104 by 147.
    return QSize(width, int(width * aspect_));
}

int PreviewThumbnails::cellHeight() const
{
    // With a box 147 high and text 15 high a cell takes 8 + 147 + 15 + 8 = 178.
    return kPad + boxSize().height() + fontMetrics().height() + kPad;
}

qreal PreviewThumbnails::scaleOf(int page) const
{
    const Page &p = store_->PageAt(page);
    const QSize box = boxSize();
    // The tighter side decides: a page of 297 by 210 mm in a box of 104 by 147 could have 0.35 by
    // width and 0.7 by height, and gets 0.35.
    return std::min(box.width() / MmFromMicro(p.width), box.height() / MmFromMicro(p.height));
}

QRect PreviewThumbnails::ThumbnailRect(int page) const
{
    if (!store_ || page < 0 || page >= store_->PageCount())
        return {};
    const QSize box = boxSize();
    // PagePixelSize rounds up and may exceed the box by a pixel, which boundedTo takes off.
    const QSize size = PagePixelSize(store_->PageAt(page), scaleOf(page)).boundedTo(box);
    const int top = page * cellHeight() + kPad - verticalScrollBar()->value();
    return QRect(kPad + (box.width() - size.width()) / 2, top + (box.height() - size.height()) / 2, size.width(),
                 size.height());
}

std::pair<int, int> PreviewThumbnails::VisibleRange() const
{
    // With last below first, loops over the range run no times.
    if (!store_ || store_->PageCount() == 0)
        return {0, -1};
    const int top = verticalScrollBar()->value();
    const int first = std::min(top / cellHeight(), store_->PageCount() - 1);
    // The last pixel row counts, not the one after it: at scroll 400, with a viewport 400 high and
    // cells of 178, the range is 2 to 799 / 178 = 4.
    const int last = std::min((top + viewport()->height() - 1) / cellHeight(), store_->PageCount() - 1);
    return {first, last};
}

void PreviewThumbnails::SetCurrentPage(int page)
{
    if (!store_ || store_->PageCount() == 0)
        return;
    const int previous = current_;
    current_ = std::clamp(page, 0, store_->PageCount() - 1);
    const int top = current_ * cellHeight(), bottom = top + cellHeight();
    const int value = verticalScrollBar()->value();
    // Scrolls only as far as needed to show the whole cell: page index 2 ends at 534, so a
    // viewport 400 high at value 0 moves to 134.
    if (top < value)
        verticalScrollBar()->setValue(top);
    else if (bottom > value + viewport()->height())
        verticalScrollBar()->setValue(bottom - viewport()->height());
    // Only the two frames change (one rectangle for neighbours).
    const QRect before = ThumbnailRect(previous).adjusted(-4, -4, 4, 4);
    const QRect now = ThumbnailRect(current_).adjusted(-4, -4, 4, 4);
    // For pages far apart the union would also repaint all cells between them.
    if (std::abs(current_ - previous) == 1) {
        viewport()->update(before.united(now));
    } else {
        viewport()->update(before);
        viewport()->update(now);
    }
}

void PreviewThumbnails::updateScrollBar()
{
    const int count = store_ ? store_->PageCount() : 0;
    verticalScrollBar()->setRange(0, std::max(0, count * cellHeight() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(cellHeight() / 4);
}

void PreviewThumbnails::updateWants()
{
    if (!renderer_)
        return;
    std::vector<RenderRequest> wants;
    const auto [first, last] = VisibleRange();
    // Otherwise the list stays empty and still goes to the renderer, which drops the earlier
    // wishes of a hidden column.
    if (isVisible() && store_ && last >= first) {
        // Pictures are asked for in device pixels: at ratio 2 a scale of 0.35 becomes 0.7 pixels
        // per mm.
        const qreal ratio = devicePixelRatioF();
        const auto add = [&](int page) {
            if (page < 0 || page >= store_->PageCount())
                return;
            const qreal scale = scaleOf(page) * ratio;
            const QRect whole(QPoint(0, 0), PagePixelSize(store_->PageAt(page), scale));
            wants.push_back({page, scale, whole, whole});
        };
        // Those in view, then one screenful more: the next, or as much of it
        // as the pages have and the rest before those in view.
        const int screen = last - first + 1;
        for (int p = first; p <= last; ++p)
            add(p);
        // With 10 pages and 6 to 8 in view, screen is 3 but only page 9 follows, so 5 and 4 fill
        // up the rest. Indices below 0 are dropped by add.
        const int after = std::min(screen, store_->PageCount() - 1 - last);
        for (int p = last + 1; p <= last + after; ++p)
            add(p);
        for (int p = first - 1; p >= first - (screen - after); --p)
            add(p);
    }
    renderer_->Want(PreviewRenderer::Thumbnails, std::move(wants), first, last);
}

void PreviewThumbnails::thumbnailRendered(int kind, int page)
{
    if (kind == PreviewRenderer::Thumbnails)
        viewport()->update(ThumbnailRect(page));
}

void PreviewThumbnails::scrollContentsBy(int dx, int dy)
{
    // What stays in view is moved, not drawn again.
    viewport()->scroll(dx, dy);
    updateWants();
}

void PreviewThumbnails::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The width sets the cell height, so the bar's range has to be right before updateWants reads
    // the visible pages.
    updateScrollBar();
    updateWants();
}

void PreviewThumbnails::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    updateScrollBar();
    updateWants();
}

void PreviewThumbnails::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    updateWants();
}

void PreviewThumbnails::mousePressEvent(QMouseEvent *event)
{
    if (!store_ || event->button() != Qt::LeftButton)
        return;
    // The whole cell takes the click, label and margins included: y 100 at scroll 400 is 500 /
    // 178, page index 2.
    const int page = (int(event->position().y()) + verticalScrollBar()->value()) / cellHeight();
    if (page >= 0 && page < store_->PageCount())
        emit PageClicked(page);
}

void PreviewThumbnails::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    for (const QRect &r : event->region())
        painter.fillRect(r, palette().window());
    const auto [first, last] = VisibleRange();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!store_)
        return;
    // Only what the event asks for: a new current page changes two frames.
    for (int p = first; p <= last; ++p) {
        const QRect r = ThumbnailRect(p);
        if (event->region().intersects(r.adjusted(-4, -4, 4, 4))) {
            if (p == current_)
                painter.fillRect(r.adjusted(-4, -4, 4, 4), palette().highlight());
            painter.fillRect(r, Qt::white);
            if (const RenderedPage *picture = renderer_ ? renderer_->Find(PreviewRenderer::Thumbnails, p) : nullptr) {
                // A picture of another size, drawn for a higher device ratio or before a resize,
                // is scaled into the rectangle.
                if (picture->image.size() == r.size())
                    painter.drawImage(r.topLeft(), picture->image);
                else
                    painter.drawImage(QRectF(r), picture->image);
            }
            DrawFrame(painter, r, palette().color(QPalette::Mid));
        }
        // Half the box's spare height is added below the picture, so labels sit at the same place
        // in each cell whatever the page's shape.
        const QRect label(0, r.bottom() + (boxSize().height() - r.height()) / 2 + 2, viewport()->width(),
                          fontMetrics().height());
        if (event->region().intersects(label)) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(label, Qt::AlignCenter, QString::number(p + 1));
        }
    }
}
