#pragma once
// Pictures of pages for the preview, rendered on demand through the one paint
// path, one picture each time the event loop is idle, and kept within a byte
// budget. The page view and the thumbnail panel each say what they want, most
// needed first (the pages in view, then their neighbours); a new wish
// replaces the earlier one, so work for pages scrolled out of view is
// dropped. The pages wanted come before the thumbnails, whose texts are
// drawn as bars.

#include "report/PageCache.h"
#include "report/PageRenderer.h"
#include "report/PageStore.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <memory>
#include <set>
#include <vector>

struct RenderRequest {
    int page = 0;
    qreal pixelsPerMm = 0;  // device pixels to a millimetre
    QRect needed;           // what must be drawn, in pixels of the page at that scale
    QRect region;           // what to draw: needed and some room around it
};

class PreviewRenderer : public QObject {
    Q_OBJECT
public:
    enum Kind { Pages, Thumbnails };

    explicit PreviewRenderer(QObject *parent = nullptr);
    ~PreviewRenderer() override;

    // The pages to draw; drops every picture and wish.
    void SetStore(std::shared_ptr<const PageStore> store);
    // What a view needs now, most needed first; pages firstVisible to
    // lastVisible are in view.
    void Want(Kind kind, std::vector<RenderRequest> requests, int firstVisible, int lastVisible);
    // The picture kept of a page, maybe of another scale or region than the
    // view now wants; nullptr when none.
    const RenderedPage *Find(Kind kind, int page) const;
    // True when the picture shows what the request needs.
    static bool Covers(const RenderedPage &picture, const RenderRequest &request);

    void SetBudget(Kind kind, size_t bytes);
    size_t Budget(Kind kind) const;
    size_t Bytes(Kind kind) const;
    // How many pictures were drawn since the store was set.
    int Renders(Kind kind) const;
    // True while a wish is not yet drawn.
    bool Busy() const;

signals:
    void Rendered(int kind, int page);

private:
    void renderNext();
    QImage draw(Kind kind, const RenderRequest &request, QImage canvas) const;

    struct Wish {
        std::vector<RenderRequest> requests;
        int first = 0;
        int last = -1;
        std::set<int> refused;  // pages the cache did not keep for this wish
    };
    const RenderRequest *nextRequest(Kind kind) const;
    PageCache &cache(Kind kind) { return kind == Pages ? pages_ : thumbnails_; }
    const PageCache &cache(Kind kind) const { return kind == Pages ? pages_ : thumbnails_; }

    std::shared_ptr<const PageStore> store_;
    PageCache pages_;
    PageCache thumbnails_;
    Wish wishes_[2];
    int renders_[2] = {0, 0};
    QTimer timer_;
};

// A region of a page drawn on white paper through the one paint path, region
// in pixels of the page at pixelsPerMm, into an opaque image (canvas, when it
// is one of that size). The preview draws every picture so.
QImage RenderPageRegion(const PageStore &store, int page, qreal pixelsPerMm, const QRect &region,
                        QImage canvas = QImage(), PageTexts texts = PageTexts::Characters);
// The size of a whole page in pixels at pixelsPerMm.
QSize PagePixelSize(const Page &page, qreal pixelsPerMm);
