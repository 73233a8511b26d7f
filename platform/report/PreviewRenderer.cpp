/*
 * Draws report pages into images between other events and keeps the results in two caches, one for
 * full pages and one for thumbnails. Views state what they want through Want, a timer runs
 * renderNext, and the Rendered signal tells them that Find now has the picture. Each run draws at
 * most one picture and looks at pages before thumbnails. Without a store from SetStore there is
 * nothing to draw and the timer stays idle.
 */
#include "report/PreviewRenderer.h"

#include "report/PageRenderer.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr size_t kPageBudget = 128u << 20;
constexpr size_t kThumbnailBudget = 16u << 20;

}  // namespace

QSize PagePixelSize(const Page &page, qreal pixelsPerMm)
{
    // Rounded up, so a part of a pixel at the edge still gets paper: 210 mm at 3.78 pixels per mm
    // is 793.8, hence 794. The minimum of 1 keeps the size valid for an image.
    return QSize(std::max(1, int(std::ceil(MmFromMicro(page.width) * pixelsPerMm))),
                 std::max(1, int(std::ceil(MmFromMicro(page.height) * pixelsPerMm))));
}

QImage RenderPageRegion(const PageStore &store, int page, qreal pixelsPerMm, const QRect &region, QImage canvas,
                        PageTexts texts)
{
    // Paper is opaque: pictures without alpha go to the screen as they are.
    QImage image = canvas.size() == region.size() && canvas.format() == QImage::Format_RGB32
                       ? std::move(canvas)
                       : QImage(region.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(pixelsPerMm * 1000.0)));
    image.setDotsPerMeterY(int(std::lround(pixelsPerMm * 1000.0)));
    // A reused canvas still holds its old picture and a new QImage is uninitialized.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Moves the region's corner to the image's origin: with a region starting at (0, 500), page
    // pixel (10, 520) lands on (10, 20).
    painter.translate(-region.topLeft());
    PaintPage(painter, store, page, pixelsPerMm, texts);
    return image;
}

PreviewRenderer::PreviewRenderer(QObject *parent) : QObject(parent), pages_(kPageBudget), thumbnails_(kThumbnailBudget)
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &PreviewRenderer::renderNext);
}

PreviewRenderer::~PreviewRenderer() = default;

void PreviewRenderer::SetStore(std::shared_ptr<const PageStore> store)
{
    store_ = std::move(store);
    pages_.Clear();
    thumbnails_.Clear();
    wishes_[Pages] = {};
    wishes_[Thumbnails] = {};
    renders_[Pages] = renders_[Thumbnails] = 0;
    timer_.stop();
}

void PreviewRenderer::Want(Kind kind, std::vector<RenderRequest> requests, int firstVisible, int lastVisible)
{
    // Replaces the whole wish. The refused pages are forgotten too, so each gets another try with
    // the new visible range.
    wishes_[kind] = {std::move(requests), firstVisible, lastVisible, {}};
    if (nextRequest(kind) && !timer_.isActive())
        timer_.start();
}

const RenderedPage *PreviewRenderer::Find(Kind kind, int page) const
{
    return cache(kind).Find(page);
}

bool PreviewRenderer::Covers(const RenderedPage &picture, const RenderRequest &request)
{
    // The scale must match exactly, but the picture may be larger than the needed part, so small
    // scrolls cost no new drawing.
    return picture.pixelsPerMm == request.pixelsPerMm && picture.region.contains(request.needed);
}

const RenderRequest *PreviewRenderer::nextRequest(Kind kind) const
{
    if (!store_)
        return nullptr;
    const Wish &wish = wishes_[kind];
    for (const RenderRequest &r : wish.requests) {
        if (r.page < 0 || r.page >= store_->PageCount() || r.region.isEmpty() || wish.refused.count(r.page))
            continue;
        const RenderedPage *kept = cache(kind).Find(r.page);
        if (!kept || !Covers(*kept, r))
            return &r;
    }
    return nullptr;
}

void PreviewRenderer::renderNext()
{
    for (const Kind kind : {Pages, Thumbnails}) {
        const RenderRequest *request = nextRequest(kind);
        if (!request)
            continue;
        // Copied, because the pointer leads into the wish's list, which a slot of Rendered may
        // replace by calling Want.
        const RenderRequest r = *request;
        Wish &wish = wishes_[kind];
        // A picture the cache would not keep is not drawn; room is made
        // before it is, and a picture dropped for it is drawn over.
        const size_t bytes = size_t(r.region.width()) * size_t(r.region.height()) * 4;
        if (!cache(kind).Fits(r.page, bytes, wish.first, wish.last)) {
            // Without this note nextRequest would return the same page again and Busy would
            // restart the timer for ever.
            wish.refused.insert(r.page);
            continue;
        }
        QImage canvas = cache(kind).MakeRoom(r.page, r.region.size(), bytes, wish.first, wish.last);
        RenderedPage picture{r.page, r.pixelsPerMm, r.region, draw(kind, r, std::move(canvas))};
        ++renders_[kind];
        if (!cache(kind).Insert(std::move(picture), wish.first, wish.last))
            wish.refused.insert(r.page);
        else
            emit Rendered(kind, r.page);
        break;
    }
    if (Busy())
        timer_.start();
}

QImage PreviewRenderer::draw(Kind kind, const RenderRequest &r, QImage canvas) const
{
    // Nobody reads the characters of a thumbnail: its texts are bars, which
    // cost no laying out.
    return RenderPageRegion(*store_, r.page, r.pixelsPerMm, r.region, std::move(canvas),
                            kind == Thumbnails ? PageTexts::Bars : PageTexts::Characters);
}

bool PreviewRenderer::Busy() const
{
    return nextRequest(Pages) || nextRequest(Thumbnails);
}

void PreviewRenderer::SetBudget(Kind kind, size_t bytes)
{
    cache(kind).SetBudget(bytes, wishes_[kind].first, wishes_[kind].last);
}

size_t PreviewRenderer::Budget(Kind kind) const
{
    return cache(kind).Budget();
}

size_t PreviewRenderer::Bytes(Kind kind) const
{
    return cache(kind).Bytes();
}

int PreviewRenderer::Renders(Kind kind) const
{
    return renders_[kind];
}
