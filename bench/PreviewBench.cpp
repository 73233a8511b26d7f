// The preview of a 3,000-page report: opening it until the event loop is
// idle, turning a page, and drawing a screen of thumbnails, each beside the
// raw cost of painting the same pages into a QImage through the one paint
// path; and the memory the rendered pages hold after a user has viewed 100
// or all 3,000 pages.

#include "ReportFixture.h"
#include "WidgetBench.h"

#include "report/PageRenderer.h"
#include "report/PreviewPageView.h"
#include "report/PreviewRenderer.h"
#include "report/PreviewThumbnails.h"
#include "report/PreviewWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <unistd.h>

namespace {

constexpr int kPages = 3000;

std::shared_ptr<const PageStore> &report()
{
    static std::shared_ptr<const PageStore> store;
    if (!store)
        store = std::make_shared<const PageStore>(ReportFixture::LevelReport(kPages));
    return store;
}

// The window as the report opens it (500 x 500, the whole page), or larger
// at the actual size.
TPreviewSettings settingsOf(int zoom)
{
    TPreviewSettings settings;
    if (zoom == 100) {
        settings.Width = 1200;
        settings.Height = 900;
        settings.Zoom = qrZoomOther;
        settings.ZoomPercent = 100;
    }
    return settings;
}

void settle(TQRStandardPreview &preview)
{
    do
        QApplication::processEvents();
    while (preview.Renderer().Busy());
}

PreviewPageView &viewOf(TQRStandardPreview &preview)
{
    return *preview.findChild<PreviewPageView *>(QStringLiteral("pageView"));
}

struct Session {
    explicit Session(int zoom) : zoom_(zoom), preview(report(), settingsOf(zoom))
    {
        preview.show();
        settle(preview);
    }
    int count() const { return zoom_; }
    int zoom_;
    TQRStandardPreview preview;
};
std::unique_ptr<Session> kept;

long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

void pageDown(TQRStandardPreview &preview)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&viewOf(preview), &press);
    settle(preview);
}

// The raw cost: the page painted into a QImage at the scale the preview
// shows it.
void BM_PaintPageIntoImage(benchmark::State &state)
{
    Session &s = KeptSession(kept, int(state.range(0)));
    const qreal pixelsPerMm = viewOf(s.preview).PixelsPerMm();
    int page = 0;
    for (auto _ : state) {
        QImage image = RenderPage(*report(), page, pixelsPerMm);
        benchmark::DoNotOptimize(image.constBits());
        page = (page + 1) % kPages;
    }
    state.counters["zoom%"] = viewOf(s.preview).ZoomPercent();
}
BENCHMARK(BM_PaintPageIntoImage)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// Page Down in the view until the new page and its neighbours are drawn.
void BM_PreviewPageTurnUntilIdle(benchmark::State &state)
{
    Session &s = KeptSession(kept, int(state.range(0)));
    for (auto _ : state) {
        if (s.preview.PageNumber() == kPages) {
            state.PauseTiming();
            s.preview.GoToPage(1);
            settle(s.preview);
            state.ResumeTiming();
        }
        pageDown(s.preview);
    }
    state.counters["zoom%"] = s.preview.ZoomPercent();
}
BENCHMARK(BM_PreviewPageTurnUntilIdle)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// The window made, shown and idle: the pages in view and their neighbours
// drawn, and the thumbnails in view and one screen on.
void BM_PreviewOpenUntilIdle(benchmark::State &state)
{
    report();
    kept.reset();
    int renders = 0, thumbnails = 0;
    for (auto _ : state) {
        auto preview = std::make_unique<TQRStandardPreview>(report(), settingsOf(0));
        preview->show();
        settle(*preview);
        renders = preview->Renderer().Renders(PreviewRenderer::Pages);
        thumbnails = preview->Renderer().Renders(PreviewRenderer::Thumbnails);
        state.PauseTiming();
        preview.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pages drawn"] = renders;
    state.counters["thumbnails drawn"] = thumbnails;
}
BENCHMARK(BM_PreviewOpenUntilIdle)->Unit(benchmark::kMillisecond);

// The thumbnails panel scrolled by a screen into pages not seen yet, until
// they are drawn.
void BM_PreviewThumbnailScreenUntilIdle(benchmark::State &state)
{
    Session &s = KeptSession(kept, 0);
    PreviewThumbnails &panel = *s.preview.findChild<PreviewThumbnails *>(QStringLiteral("thumbnails"));
    QScrollBar &bar = *panel.verticalScrollBar();
    int screen = 0;
    for (auto _ : state) {
        if (bar.value() + 3 * bar.pageStep() > bar.maximum()) {
            state.PauseTiming();
            bar.setValue(0);
            settle(s.preview);
            state.ResumeTiming();
        }
        bar.setValue(bar.value() + bar.pageStep());
        settle(s.preview);
        const auto [first, last] = panel.VisibleRange();
        screen = last - first + 1;
    }
    state.counters["thumbnails a screen"] = screen;
}
BENCHMARK(BM_PreviewThumbnailScreenUntilIdle)->Unit(benchmark::kMillisecond);

// The raw cost of a screen of thumbnails: as many pages painted into QImages
// at the thumbnails' scale, their texts as bars as the panel draws them.
void BM_PaintThumbnailScreenIntoImages(benchmark::State &state)
{
    Session &s = KeptSession(kept, 0);
    PreviewThumbnails &panel = *s.preview.findChild<PreviewThumbnails *>(QStringLiteral("thumbnails"));
    const auto [first, last] = panel.VisibleRange();
    const QRect thumbnail = panel.ThumbnailRect(first);
    const qreal pixelsPerMm = thumbnail.width() / MmFromMicro(report()->PageAt(0).width);
    int page = 0;
    for (auto _ : state)
        for (int i = first; i <= last; ++i) {
            QImage image = RenderPage(*report(), page, pixelsPerMm, PageTexts::Bars);
            benchmark::DoNotOptimize(image.constBits());
            page = (page + 1) % kPages;
        }
    state.counters["thumbnails a screen"] = last - first + 1;
}
BENCHMARK(BM_PaintThumbnailScreenIntoImages)->Unit(benchmark::kMillisecond);

// Viewing n pages one after another at the actual size: what the pictures
// of the pages hold and how much the process grew meanwhile.
void BM_PreviewViewPagesMemory(benchmark::State &state)
{
    kept.reset();
    const int pages = int(state.range(0));
    for (auto _ : state) {
        TQRStandardPreview preview(report(), settingsOf(100));
        preview.show();
        settle(preview);
        const long before = residentBytes();
        for (int p = 1; p < pages; ++p)
            pageDown(preview);
        state.counters["cache MiB"] = preview.Renderer().Bytes(PreviewRenderer::Pages) / 1048576.0;
        state.counters["budget MiB"] = preview.Renderer().Budget(PreviewRenderer::Pages) / 1048576.0;
        state.counters["growth MiB"] = (residentBytes() - before) / 1048576.0;
    }
}
BENCHMARK(BM_PreviewViewPagesMemory)->Arg(100)->Arg(kPages)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    return RunWidgetBenchmarks(
        argc, argv, [] {}, [] { kept.reset(); });
}
