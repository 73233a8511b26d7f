/*
 * Shows the pages of a store in one scrolling column, with zoom, a current page and a marked
 * search hit. relayout turns the scale pixelsPerMm_ into sizes_ and tops_, in logical pixels of
 * the whole column, and PageRect subtracts the scroll position to place a page in the viewport.
 * Changes of scroll, zoom, size or store lead to updateWants, which asks the renderer for
 * pictures; pageRendered then has paintEvent draw them. While the code scrolls to a chosen place,
 * navigating_ is set so that the scroll does not choose the current page.
 */
#include "report/PreviewPageView.h"

#include "PreviewFrame.h"
#include "PreviewScrollBar.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Room around and between the pages, in logical pixels.
constexpr int kGap = 10;
// The shadow on a page's right and below it.
constexpr int kShadow = 3;
// A page of more device pixels than this is drawn in parts around the view,
// each part this much larger than the view on every side.
constexpr qint64 kWholePagePixels = 4'000'000;
constexpr int kPartMargin = 256;
// Neighbours asked for on each side of the pages in view.
constexpr int kNeighbours = 1;

}  // namespace

PreviewPageView::PreviewPageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBar(new PreviewScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new PreviewScrollBar(Qt::Horizontal));
    // The paint event fills all it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Always there, so that fitting the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Takes the focus by click, Tab and wheel, without which the page keys would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

PreviewPageView::~PreviewPageView() = default;

void PreviewPageView::SetRenderer(PreviewRenderer *renderer)
{
    // The old renderer must no longer trigger repaints here. Passing null is allowed: pages are
    // then painted white.
    if (renderer_)
        disconnect(renderer_, nullptr, this, nullptr);
    renderer_ = renderer;
    if (renderer_)
        connect(renderer_, &PreviewRenderer::Rendered, this, &PreviewPageView::pageRendered);
    updateWants();
}

void PreviewPageView::SetStore(std::shared_ptr<const PageStore> store)
{
    store_ = std::move(store);
    hit_.reset();
    // Set before relayout, whose fitScale looks this page up in the new store. With the index
    // already 0, ShowPage may see no change, so the signal is emitted below in any case.
    current_ = 0;
    // With no old layout left, relayout has no place to return to.
    sizes_.clear();
    tops_.clear();
    relayout(std::nullopt);
    ShowPage(0);
    emit CurrentPageChanged(0);
}

// Logical pixels per millimetre at 100 percent: 96 dpi gives 96 / 25.4, about 3.78.
qreal PreviewPageView::actualSize() const
{
    return logicalDpiX() / 25.4;
}

// Fits the current page, not the largest one. A viewport 820 wide leaves 800 between the gaps, so
// a page of 210 mm gets about 3.81 pixels per mm. The result stays within the zoom limits, so at
// those limits the page may not fit exactly.
qreal PreviewPageView::fitScale() const
{
    if (!store_ || store_->PageCount() == 0)
        return actualSize();
    const Page &page = store_->PageAt(current_);
    const qreal width = std::max(1, viewport()->width() - 2 * kGap) / MmFromMicro(page.width);
    const qreal height = std::max(1, viewport()->height() - 2 * kGap) / MmFromMicro(page.height);
    const qreal scale = zoomState_ == qrZoomToWidth ? width : std::min(width, height);
    return std::clamp(scale, actualSize() * PreviewZoom::kMinPercent / 100.0,
                      actualSize() * PreviewZoom::kMaxPercent / 100.0);
}

int PreviewPageView::ZoomPercent() const
{
    return int(std::lround(pixelsPerMm_ / actualSize() * 100.0));
}

void PreviewPageView::SetZoomState(TQRZoomState state)
{
    zoomState_ = state;
    // Leaving the fitting modes keeps the scale as it is, so nothing has to be laid out.
    if (state == qrZoomOther)
        return;
    relayout(std::nullopt);
    ShowPage(current_);
}

void PreviewPageView::SetZoomPercent(int percent, std::optional<QPoint> anchor)
{
    // Set first, as relayout would otherwise replace the scale with fitScale().
    zoomState_ = qrZoomOther;
    pixelsPerMm_ = actualSize() * PreviewZoom::Clamp(percent) / 100.0;
    relayout(anchor);
}

void PreviewPageView::ZoomBy(int steps, std::optional<QPoint> anchor)
{
    SetZoomPercent(PreviewZoom::Step(ZoomPercent(), steps), anchor);
}

// In viewport coordinates, so the result is outdated after any scroll. An index out of range gives
// an empty rectangle.
QRect PreviewPageView::PageRect(int page) const
{
    if (page < 0 || size_t(page) >= sizes_.size())
        return {};
    const int width = std::max(contentWidth_, viewport()->width());
    // Centred in the view or in the widest page's row, whichever is wider: a page of 600 in a view
    // of 800 starts at 100.
    const int left = std::max(kGap, (width - sizes_[size_t(page)].width()) / 2);
    return QRect(QPoint(left - horizontalScrollBar()->value(), tops_[size_t(page)] - verticalScrollBar()->value()),
                 sizes_[size_t(page)]);
}

void PreviewPageView::relayout(std::optional<QPoint> anchor)
{
    // The point of the pages under the anchor, in millimetres of its page.
    struct Kept {
        int page;
        qreal x, y;
    };
    std::optional<Kept> kept;
    const QPoint at = anchor.value_or(viewport()->rect().center());
    if (!sizes_.empty()) {
        const int y = at.y() + verticalScrollBar()->value();
        // The last entry of tops_ is the column's end, not a page, so the search leaves it out.
        // With tops 10, 300, 590 and y 305 the bound is index 2, hence page 1; above the first
        // page the -1 is clamped to 0.
        const int page = std::clamp(int(std::upper_bound(tops_.begin(), tops_.end() - 1, y) - tops_.begin()) - 1, 0,
                                    int(sizes_.size()) - 1);
        const QRect r = PageRect(page);
        kept = Kept{page, (at.x() - r.x()) / pixelsPerMm_, (at.y() - r.y()) / pixelsPerMm_};
    }

    if (zoomState_ != qrZoomOther)
        pixelsPerMm_ = fitScale();
    const int count = store_ ? store_->PageCount() : 0;
    sizes_.resize(size_t(count));
    tops_.resize(size_t(count) + 1);
    contentWidth_ = 0;
    int y = kGap;
    for (int p = 0; p < count; ++p) {
        // Pages mostly share their size.
        const Page &page = store_->PageAt(p);
        // Spares working out the same pixel size again.
        const bool asBefore =
            p > 0 && page.width == store_->PageAt(p - 1).width && page.height == store_->PageAt(p - 1).height;
        sizes_[size_t(p)] = asBefore ? sizes_[size_t(p) - 1] : PagePixelSize(page, pixelsPerMm_);
        tops_[size_t(p)] = y;
        y += sizes_[size_t(p)].height() + kGap;
        contentWidth_ = std::max(contentWidth_, sizes_[size_t(p)].width() + 2 * kGap);
    }
    // One entry past the pages holds the height of the whole column, gaps included, which sets the
    // scroll range.
    tops_[size_t(count)] = y;
    // Has to come before scrollTo, because a scroll bar cuts a value to its range.
    updateScrollBars();

    if (kept && kept->page < count) {
        const QRect r = PageRect(kept->page);
        const int x = int(std::lround(r.x() + kept->x * pixelsPerMm_)) - at.x();
        const int y2 = int(std::lround(r.y() + kept->y * pixelsPerMm_)) - at.y();
        navigating_ = true;
        scrollTo(horizontalScrollBar()->value() + x, verticalScrollBar()->value() + y2);
        navigating_ = false;
    }
    viewport()->update();
    // Called even after scrollTo: a scroll bar whose value did not change reports nothing.
    updateWants();
    emit ZoomChanged();
}

void PreviewPageView::updateScrollBars()
{
    const QSize view = viewport()->size();
    // The largest value puts the column's end at the view's bottom: 880 high in a view of 500
    // scrolls from 0 to 380.
    verticalScrollBar()->setRange(0, std::max(0, tops_.empty() ? 0 : tops_.back() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

// First and last page in view, both included. Without pages it is 0 and -1, so loops over the
// range do not run.
std::pair<int, int> PreviewPageView::visibleRange() const
{
    if (sizes_.empty())
        return {0, -1};
    const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
    const auto pages = tops_.end() - 1;
    int first = int(std::upper_bound(tops_.begin(), pages, top) - tops_.begin()) - 1;
    first = std::max(first, 0);
    // The page found may have ended above the view, leaving only the gap after it. With tops 10
    // and 300, heights of 280 and a scroll of 295, page 0 ends at 290, so the range starts at page
    // 1.
    if (tops_[size_t(first)] + sizes_[size_t(first)].height() <= top)
        ++first;
    // A page starting exactly at the bottom edge is not yet in view, hence lower_bound here.
    const int last = int(std::lower_bound(tops_.begin(), pages, bottom) - tops_.begin()) - 1;
    return {std::min(first, int(sizes_.size()) - 1), std::max(std::min(last, int(sizes_.size()) - 1), 0)};
}

void PreviewPageView::setCurrent(int page)
{
    if (page == current_)
        return;
    current_ = page;
    emit CurrentPageChanged(page);
}

// The page showing the most rows becomes current; on a tie the earlier one wins, as only a greater
// height replaces it.
void PreviewPageView::updateCurrentFromScroll()
{
    if (navigating_ || sizes_.empty())
        return;
    const auto [first, last] = visibleRange();
    const int top = verticalScrollBar()->value(), bottom = top + viewport()->height();
    int best = first, shown = -1;
    for (int p = first; p <= last; ++p) {
        const int pageTop = tops_[size_t(p)], pageBottom = pageTop + sizes_[size_t(p)].height();
        const int height = std::min(bottom, pageBottom) - std::max(top, pageTop);
        if (height > shown) {
            shown = height;
            best = p;
        }
    }
    setCurrent(best);
}

void PreviewPageView::ShowPage(int page)
{
    if (sizes_.empty())
        return;
    // Callers may go past either end: the page keys ask for -1 or for the page count, which end up
    // on the first or last page.
    page = std::clamp(page, 0, int(sizes_.size()) - 1);
    // The last page often cannot reach the top of the view, and picking by visible height could
    // then choose the page before it.
    navigating_ = true;
    setCurrent(page);
    scrollTo(horizontalScrollBar()->value(), tops_[size_t(page)] - kGap);
    navigating_ = false;
    // The current page leads the request list, so a change of page matters even if nothing
    // scrolled.
    updateWants();
}

void PreviewPageView::ShowHit(int page, const MicroRect &box)
{
    if (sizes_.empty())
        return;
    hit_ = Hit{page, box};
    if (page != current_)
        ShowPage(page);
    // Taken after ShowPage, which may have scrolled and so moved the page.
    const QRect r = PageRect(page);
    const QRect hit(int(r.x() + MmFromMicro(box.x) * pixelsPerMm_), int(r.y() + MmFromMicro(box.y) * pixelsPerMm_),
                    std::max(1, int(MmFromMicro(box.width) * pixelsPerMm_)),
                    std::max(1, int(MmFromMicro(box.height) * pixelsPerMm_)));
    const QRect view = viewport()->rect().adjusted(kGap, kGap, -kGap, -kGap);
    // Each axis scrolls only if the hit is not wholly inside the view, and then centres it: a hit
    // centred at 900 in a view centred at 300 scrolls by 600. A hit already in view leaves the
    // page still.
    int dx = 0, dy = 0;
    if (hit.top() < view.top() || hit.bottom() > view.bottom())
        dy = hit.center().y() - view.center().y();
    if (hit.left() < view.left() || hit.right() > view.right())
        dx = hit.center().x() - view.center().x();
    navigating_ = true;
    scrollTo(horizontalScrollBar()->value() + dx, verticalScrollBar()->value() + dy);
    navigating_ = false;
    // Needed even without a scroll, to show the new mark and remove the old one.
    viewport()->update();
}

void PreviewPageView::ClearHit()
{
    if (hit_) {
        hit_.reset();
        viewport()->update();
    }
}

void PreviewPageView::scrollTo(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void PreviewPageView::scrollContentsBy(int dx, int dy)
{
    // What stays in view is moved, not drawn again.
    viewport()->scroll(dx, dy);
    // Does nothing while navigating_ is set, so a page chosen by ShowPage stays current.
    updateCurrentFromScroll();
    updateWants();
}

void PreviewPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (zoomState_ == qrZoomToFit) {
        relayout(std::nullopt);
        ShowPage(current_);
    } else if (zoomState_ == qrZoomToWidth) {
        // Anchored at the top, so that the reader's place in the column is kept, where fitting
        // whole pages goes back to the start of the current one.
        relayout(QPoint(0, 0));
    } else {
        // The scale does not depend on the view here, so the layout stands and only the scroll
        // ranges and the part in view change.
        updateScrollBars();
        updateWants();
    }
}

void PreviewPageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Fine wheels and touchpads send fractions of a step of 120, so the rest is carried over:
    // three deltas of 50 make one step and leave 30. The division rounds towards zero, so turning
    // back works alike.
    wheelDelta_ += event->angleDelta().y();
    const int steps = wheelDelta_ / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0) {
        wheelDelta_ -= steps * QWheelEvent::DefaultDeltasPerStep;
        ZoomBy(steps, event->position().toPoint());
    }
    event->accept();
}

namespace {

// The keys that turn pages: the view takes them before any shortcut.
std::optional<int> pageKey(const QKeyEvent &key, int current, int count)
{
    // Keys of the numeric pad count too; with Ctrl, Shift or Alt the key is left to others.
    if (key.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_PageDown:
        return current + 1;
    case Qt::Key_PageUp:
        return current - 1;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    default:
        return std::nullopt;
    }
}

}  // namespace

bool PreviewPageView::event(QEvent *event)
{
    // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
    // handles, instead of triggering a shortcut.
    if (event->type() == QEvent::ShortcutOverride
        && pageKey(*static_cast<QKeyEvent *>(event), current_, int(sizes_.size()))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void PreviewPageView::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<int> page = pageKey(*event, current_, int(sizes_.size()))) {
        ShowPage(*page);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PreviewPageView::updateWants()
{
    if (!renderer_ || !store_ || sizes_.empty())
        return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels per millimetre. paintEvent compares pictures with this same product, so both
    // must compute it alike.
    const qreal scale = pixelsPerMm_ * ratio;
    const auto [first, last] = visibleRange();
    const auto request = [&](int page, bool inView) -> std::optional<RenderRequest> {
        const QRect whole(QPoint(0, 0), PagePixelSize(store_->PageAt(page), scale));
        // The product is 64 bits wide as it may exceed an int. An A4 page at 96 dpi has about 0.9
        // million pixels and is drawn whole; at 300 percent it has about 8 million and is drawn in
        // part.
        if (qint64(whole.width()) * whole.height() <= kWholePagePixels)
            return RenderRequest{page, scale, whole, whole};
        // A large page out of view has no visible part to build a request around.
        if (!inView)
            return std::nullopt;
        const QRect r = PageRect(page);
        // The visible part relative to the page's corner, still in logical pixels. Scaled to
        // device pixels it is rounded outwards, which may overstep the page, so it is cut to the
        // page again.
        const QRectF seen = QRectF(r.intersected(viewport()->rect()).translated(-r.topLeft()));
        const QRect needed = QRectF(seen.x() * ratio, seen.y() * ratio, seen.width() * ratio, seen.height() * ratio)
                                 .toAlignedRect()
                                 .intersected(whole);
        const QRect region = needed.adjusted(-kPartMargin, -kPartMargin, kPartMargin, kPartMargin).intersected(whole);
        return RenderRequest{page, scale, needed, region};
    };
    std::vector<RenderRequest> wants;
    const auto add = [&](int page, bool inView) {
        if (page < 0 || page >= int(sizes_.size()))
            return;
        if (auto r = request(page, inView))
            wants.push_back(*r);
    };
    // The list runs from the current page through the others in view to the neighbours; add drops
    // indexes beyond either end.
    if (current_ >= first && current_ <= last)
        add(current_, true);
    for (int p = first; p <= last; ++p)
        if (p != current_)
            add(p, true);
    for (int d = 1; d <= kNeighbours; ++d) {
        add(first - d, false);
        add(last + d, false);
    }
    renderer_->Want(PreviewRenderer::Pages, std::move(wants), first, last);
}

void PreviewPageView::pageRendered(int kind, int page)
{
    if (kind != PreviewRenderer::Pages)
        return;
    // A page out of view needs no repaint now; paintEvent looks its picture up once it scrolls in.
    const auto [first, last] = visibleRange();
    if (page >= first && page <= last)
        viewport()->update(PageRect(page));
}

void PreviewPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QColor background(0x80, 0x80, 0x80);
    if (!store_ || sizes_.empty()) {
        painter.fillRect(event->rect(), background);
        return;
    }
    const auto [first, last] = visibleRange();
    // Every pixel is painted once: the background only around the pages.
    QRegion around = event->region();
    // Pages are cut out of the area to paint, which avoids flicker and double filling under them.
    for (int p = first; p <= last; ++p)
        around -= PageRect(p);
    for (const QRect &r : around)
        painter.fillRect(r, background);
    // The page above those in view may still show its shadow.
    for (int p = std::max(0, first - 1); p <= last; ++p) {
        const QRect r = PageRect(p);
        if (!r.adjusted(0, 0, kShadow, kShadow).intersects(event->rect()))
            continue;
        // The page's shadow on its right and below.
        const QColor shadow(0x50, 0x50, 0x50);
        // Both strips start a shadow's width in from the corner, which makes the page look raised.
        // They fit within the gap, so they do not touch the next page.
        painter.fillRect(QRect(r.right() + 1, r.top() + kShadow, kShadow, r.height()), shadow);
        painter.fillRect(QRect(r.left() + kShadow, r.bottom() + 1, r.width() - kShadow, kShadow), shadow);
        // Only the shadow needed painting, so the picture is not looked up.
        if (!r.intersects(event->rect()))
            continue;
        const RenderedPage *picture = renderer_ ? renderer_->Find(PreviewRenderer::Pages, p) : nullptr;
        const qreal ratio = devicePixelRatioF();
        // Exact comparison of floating-point values works because updateWants asked for this very
        // product.
        if (picture && picture->pixelsPerMm == pixelsPerMm_ * ratio) {
            // Drawn at this zoom: copied as it is, pixel for pixel.
            QImage image = picture->image;
            // Set on a local QImage, so the renderer's picture keeps its own ratio.
            image.setDevicePixelRatio(ratio);
            const QPointF at(r.x() + picture->region.x() / ratio, r.y() + picture->region.y() / ratio);
            const QRectF covered(at, QSizeF(picture->region.size()) / ratio);
            // A picture of part of the page may leave some of it bare, and that must not show old
            // pixels.
            if (!covered.contains(QRectF(r)))
                painter.fillRect(r, Qt::white);
            painter.drawImage(at, image);
        } else {
            painter.fillRect(r, Qt::white);
            if (picture) {
                // Drawn at another zoom: stands in, scaled, until it is drawn again.
                const qreal k = pixelsPerMm_ / picture->pixelsPerMm;
                // The picture's scale is in device pixels, so k leads straight to logical ones:
                // drawn at 4 per mm and shown at 6, it is enlarged 1.5 times.
                const QRectF target(r.x() + picture->region.x() * k, r.y() + picture->region.y() * k,
                                    picture->region.width() * k, picture->region.height() * k);
                painter.save();
                painter.setClipRect(r);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawImage(target, picture->image);
                painter.restore();
            }
        }
        if (hit_ && hit_->page == p) {
            const QRectF box(r.x() + MmFromMicro(hit_->box.x) * pixelsPerMm_,
                             r.y() + MmFromMicro(hit_->box.y) * pixelsPerMm_,
                             MmFromMicro(hit_->box.width) * pixelsPerMm_, MmFromMicro(hit_->box.height) * pixelsPerMm_);
            // Translucent, so the text found stays readable beneath the mark.
            painter.fillRect(box, QColor(255, 190, 0, 110));
            painter.setPen(QPen(QColor(230, 120, 0), 1));
            painter.drawRect(box);
        }
        // Last, so that neither the picture nor the mark covers the outline.
        DrawFrame(painter, r, QColor(0x40, 0x40, 0x40));
    }
}
