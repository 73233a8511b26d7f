/*
 * Drives the report preview window as a user would, with clicks, keys, typed text and wheel turns,
 * and checks the page, zoom, messages and pixels that result. A typical test builds a report with
 * levelReport, opens it in a Shown, acts through its helpers and then reads the state from the
 * preview, its page view, its thumbnails or its renderer. Drawing and searching go on in the event
 * loop, so the helpers that send input settle the preview before anything is compared. Dialogs are
 * answered by a TRecordingPresenter, whose file names are queued before the key that opens the
 * dialog.
 */
#include "ReportFixture.h"

#include "forms/Dialogs.h"
#include "report/ExportFilters.h"
#include "report/ExportText.h"
#include "report/PageFile.h"
#include "report/PageRenderer.h"
#include "report/PreviewPageView.h"
#include "report/PreviewRenderer.h"
#include "report/PreviewThumbnails.h"
#include "report/PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<const PageStore> levelReport(int pages, int lines = 30)
{
    return std::make_shared<const PageStore>(ReportFixture::LevelReport(pages, lines));
}

// Runs the event loop until the renderer has drawn what is wanted and the
// search is over.
void settle(TQRStandardPreview &preview)
{
    // The bound lets a renderer or search that never finishes end in a return instead of a hung
    // test run.
    for (int i = 0; i < 100000 && (preview.Renderer().Busy() || preview.Searching()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

// A preview shown as the report opens it, its controls at hand.
class Shown {
public:
    // Settling in the constructor means a test starts with the first pages drawn, so counts of
    // drawings taken right after it are a steady base.
    explicit Shown(std::shared_ptr<const PageStore> pages, TPreviewSettings settings = {})
        : preview(std::move(pages), settings)
    {
        preview.show();
        QApplication::setActiveWindow(&preview);
        settle(preview);
    }

    PreviewPageView &View() { return *preview.findChild<PreviewPageView *>(QStringLiteral("pageView")); }
    PreviewThumbnails &Thumbnails() { return *preview.findChild<PreviewThumbnails *>(QStringLiteral("thumbnails")); }
    QAction &Action(const char *name) { return *preview.findChild<QAction *>(QLatin1String(name)); }
    QLineEdit &Edit(const char *name) { return *preview.findChild<QLineEdit *>(QLatin1String(name)); }
    // Clicks the toolbar button of an action.
    void Click(const char *name)
    {
        QAction &action = Action(name);
        // widgetForAction gives null on a bar that lacks the action, so the search goes on to the
        // next bar and the first button found is clicked. A disabled button ignores the click,
        // which leaves the state as it was for the test to notice.
        for (QToolBar *bar : preview.findChildren<QToolBar *>())
            if (QWidget *button = bar->widgetForAction(&action)) {
                QTest::mouseClick(button, Qt::LeftButton);
                settle(preview);
                return;
            }
        ADD_FAILURE() << name << " has no button";
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&View(), Qt::Key(key), modifiers);
        settle(preview);
    }
    void Type(const char *edit, const QString &text)
    {
        QLineEdit &e = Edit(edit);
        e.setFocus();
        // Selecting everything makes the typed text replace what the field holds; without it a 7
        // typed over page 1 could read 17 or 71. Return then hands the text in.
        e.selectAll();
        QTest::keyClicks(&e, text);
        QTest::keyClick(&e, Qt::Key_Return);
        settle(preview);
    }

    TQRStandardPreview preview;
};

TEST(Preview, ExecReturnsOnlyOnceTheWindowCloses)
{
    TQRStandardPreview preview(levelReport(3), TPreviewSettings{});
    bool shownWhileRunning = false, secondReturnedAtOnce = false, closedByEsc = false;
    // A timer of zero fires once Exec runs its event loop, so the checks are made while Exec is
    // still waiting.
    QTimer::singleShot(0, &preview, [&] {
        shownWhileRunning = preview.isVisible() && preview.Executing();
        // If this call waited too, the lines below would not be reached until the window closed,
        // and isVisible would then be false.
        preview.Exec();  // a second request while it runs
        secondReturnedAtOnce = preview.isVisible();
        QApplication::setActiveWindow(&preview);
        QTest::keyClick(&preview, Qt::Key_Escape);
        closedByEsc = !preview.isVisible();
        // Closes the window even when Escape did not, so that the outer Exec ends and the test
        // fails by closedByEsc instead of hanging.
        preview.close();
    });
    preview.Exec();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_TRUE(secondReturnedAtOnce);
    EXPECT_TRUE(closedByEsc);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.Executing());
}

TEST(Preview, OpensAsTheReportSaysWithTheWholePageInView)
{
    Shown s(levelReport(3));
    EXPECT_EQ(s.preview.windowTitle(), QStringLiteral("Asociación de Niveles"));
    EXPECT_EQ(s.preview.size(), QSize(500, 500));
    EXPECT_EQ(s.preview.ZoomState(), qrZoomToFit);
    // Pages are counted from 0 in the view and the renderer but from 1 in PageNumber and the
    // status text, so PageRect(0) is the rectangle of page 1.
    const QRect page = s.View().PageRect(0);
    EXPECT_TRUE(s.View().viewport()->rect().contains(page)) << page.width() << "x" << page.height();
    EXPECT_EQ(s.preview.PageNumber(), 1);
    EXPECT_TRUE(s.preview.StatusText().contains(QStringLiteral("Page 1 of 3")));
}

TEST(Preview, ZoomChangesTheSizeOfThePageOnScreen)
{
    Shown s(levelReport(3));
    const QRect view = s.View().viewport()->rect();
    const auto width = [&] { return s.View().PageRect(s.View().CurrentPage()).width(); };
    const int fit = width();

    s.Click("actZoomToWidth");
    EXPECT_EQ(s.preview.ZoomState(), qrZoomToWidth);
    EXPECT_NEAR(width(), view.width() - 20, 2);

    s.Click("actZoom100");
    // Letter across at 96 dpi.
    EXPECT_EQ(width(), 1056);
    EXPECT_TRUE(s.preview.StatusText().endsWith(QStringLiteral("100%")));

    // One step up from 100 is 125 percent: 1056 pixels, which is 11 inches at 96 dpi, times 1.25
    // gives 1320.
    s.Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(s.preview.ZoomPercent(), 125);
    EXPECT_EQ(width(), 1320);

    s.Click("actZoomOut");
    s.Click("actZoomOut");
    EXPECT_EQ(s.preview.ZoomPercent(), 75);

    // An angle of 120 is one notch of an ordinary wheel; with Ctrl held it zooms one step, from 75
    // back to 100, instead of scrolling.
    QWheelEvent wheel(QPointF(50, 50), s.View().viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(s.View().viewport(), &wheel);
    settle(s.preview);
    EXPECT_EQ(s.preview.ZoomPercent(), 100);

    s.Click("actZoomToFit");
    EXPECT_EQ(width(), fit);
    EXPECT_EQ(s.preview.ZoomState(), qrZoomToFit);
}

TEST(Preview, TurnsPagesByKeysAndButtons)
{
    Shown s(levelReport(6));
    s.Key(Qt::Key_PageDown);
    EXPECT_EQ(s.preview.PageNumber(), 2);
    s.Click("actNextPage");
    EXPECT_EQ(s.preview.PageNumber(), 3);
    s.Key(Qt::Key_End);
    EXPECT_EQ(s.preview.PageNumber(), 6);
    EXPECT_FALSE(s.Action("actNextPage").isEnabled());
    s.Key(Qt::Key_PageDown);
    EXPECT_EQ(s.preview.PageNumber(), 6);
    s.Key(Qt::Key_PageUp);
    EXPECT_EQ(s.preview.PageNumber(), 5);
    s.Click("actFirstPage");
    EXPECT_EQ(s.preview.PageNumber(), 1);
    s.Key(Qt::Key_PageUp);
    EXPECT_EQ(s.preview.PageNumber(), 1);
    EXPECT_EQ(s.View().PageRect(0).top(), 10);
    // Scrolling shows the page that fills the view.
    s.View().verticalScrollBar()->setValue(s.View().verticalScrollBar()->maximum());
    settle(s.preview);
    EXPECT_EQ(s.preview.PageNumber(), 6);
    EXPECT_EQ(s.Edit("edtPage").text(), QStringLiteral("6"));
}

struct GoTo {
    const char *typed;
    int page;
};

class PreviewGoTo : public testing::TestWithParam<GoTo> {};

TEST_P(PreviewGoTo, ThePageFieldGoesToTheNearestPage)
{
    Shown s(levelReport(12));
    s.Type("edtPage", QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(s.preview.PageNumber(), GetParam().page);
    EXPECT_EQ(s.Edit("edtPage").text(), QString::number(GetParam().page));
    EXPECT_TRUE(s.preview.StatusText().contains(QStringLiteral("Page %1 of 12").arg(GetParam().page)));
}

// Numbers beyond either end are brought to the nearest page: 13 and 99999 give 12, 0 gives 1.
INSTANTIATE_TEST_SUITE_P(Preview, PreviewGoTo,
                         testing::Values(GoTo{"7", 7}, GoTo{"12", 12}, GoTo{"13", 12}, GoTo{"99999", 12}, GoTo{"0", 1},
                                         GoTo{"1", 1}),
                         [](const testing::TestParamInfo<GoTo> &info) {
                             return std::string("Typed") + info.param.typed;
                         });

TEST(Preview, SearchFindsTextsOnLaterPagesAndSaysWhenNothingIsFound)
{
    Shown s(levelReport(40));
    // LevelReport writes "NIVEL 27-4" once, on page 27 as its fourth level line, so the lower-case
    // text has exactly one hit and also shows that case does not count.
    s.Type("edtFind", QStringLiteral("nivel 27-4"));
    EXPECT_EQ(s.preview.PageNumber(), 27);
    // The hit is in view.
    EXPECT_TRUE(s.View().viewport()->rect().intersects(s.View().PageRect(26)));

    // None further: F3 wraps round to the same hit.
    s.Key(Qt::Key_F3);
    EXPECT_EQ(s.preview.PageNumber(), 27);

    // The search text also begins 3-10 to 3-19, which makes eleven hits, but all are on page 3, so
    // the expected page is the same wherever a wrap round comes out. Starting from page 27, the
    // search has to pass the last page to get there.
    s.Type("edtFind", QStringLiteral("NIVEL 3-1"));
    const int found = s.preview.PageNumber();
    EXPECT_EQ(found, 3);
    s.Key(Qt::Key_F3, Qt::ShiftModifier);  // backward from page 3's first hit wraps round
    EXPECT_EQ(s.preview.PageNumber(), 3);

    s.Type("edtFind", QStringLiteral("no such level"));
    EXPECT_EQ(s.preview.PageNumber(), 3);
    EXPECT_TRUE(s.preview.StatusText().contains(QStringLiteral("\"no such level\" was not found")))
        << s.preview.StatusText().toStdString();
}

TEST(Preview, ThumbnailsAreDrawnOnlyAsTheyComeIntoView)
{
    Shown s(levelReport(200, 4));
    // Both ends of the range are included, hence the + 1. At least as many thumbnails are drawn as
    // are in view, and at most twice as many: with 5 in view, 5 to 10 drawings for 200 pages.
    const auto [first, last] = s.Thumbnails().VisibleRange();
    const int screen = last - first + 1;
    const int drawn = s.preview.Renderer().Renders(PreviewRenderer::Thumbnails);
    EXPECT_GE(drawn, screen);
    EXPECT_LE(drawn, 2 * screen);

    s.Thumbnails().verticalScrollBar()->setValue(s.Thumbnails().verticalScrollBar()->maximum() / 2);
    settle(s.preview);
    const auto [middle, middleLast] = s.Thumbnails().VisibleRange();
    EXPECT_GT(middle, 50);
    EXPECT_LE(s.preview.Renderer().Renders(PreviewRenderer::Thumbnails), drawn + 2 * (middleLast - middle + 1));
    for (int p = middle; p <= middleLast; ++p)
        EXPECT_TRUE(s.preview.Renderer().Find(PreviewRenderer::Thumbnails, p)) << p;

    // A click on a thumbnail shows its page.
    const QRect thumbnail = s.Thumbnails().ThumbnailRect(middle + 1);
    QTest::mouseClick(s.Thumbnails().viewport(), Qt::LeftButton, {}, thumbnail.center());
    settle(s.preview);
    EXPECT_EQ(s.preview.PageNumber(), middle + 2);

    // Hidden, the panel draws nothing more.
    s.Click("actThumbnails");
    const int hidden = s.preview.Renderer().Renders(PreviewRenderer::Thumbnails);
    s.Key(Qt::Key_End);
    EXPECT_EQ(s.preview.Renderer().Renders(PreviewRenderer::Thumbnails), hidden);
}

// A thumbnail is its page drawn through the one paint path, its texts as bars.
TEST(Preview, ThumbnailsShowTheirPagesTextsAsBars)
{
    Shown s(levelReport(3));
    const RenderedPage *thumbnail = s.preview.Renderer().Find(PreviewRenderer::Thumbnails, 1);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->image.size(), s.Thumbnails().ThumbnailRect(1).size());
    // Draws page 2 again at the scale and region stored with the thumbnail; the comparison is
    // pixel by pixel, so another scale, region or text mode would show up.
    EXPECT_EQ(thumbnail->image, RenderPageRegion(*s.preview.Pages(), 1, thumbnail->pixelsPerMm, thumbnail->region,
                                                 QImage(), PageTexts::Bars));
}

// The window repaints only what changes (a scroll moves what stays in view, a
// scroll bar repaints its slider's places, a thumbnail its frame): what it
// shows is what painting it afresh shows.
TEST(Preview, TheScreenShowsWhatPaintingTheWindowAfreshShows)
{
    Shown s(levelReport(60, 8));
    QScrollBar &pages = *s.View().verticalScrollBar();
    QScrollBar &thumbnails = *s.Thumbnails().verticalScrollBar();
    // The steps run in order on one window, each starting where the one before left off, so
    // reordering them changes what is tested.
    const struct {
        const char *what;
        std::function<void()> act;
    } steps[] = {
        {"page down", [&] { s.Key(Qt::Key_PageDown); }},
        {"page down again", [&] { s.Key(Qt::Key_PageDown); }},
        {"a scroll by a step", [&] { pages.triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"a scroll by a screen", [&] { pages.triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"a scroll back", [&] { pages.triggerAction(QAbstractSlider::SliderSingleStepSub); }},
        {"the thumbnails scrolled", [&] { thumbnails.triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"to the last page", [&] { s.Key(Qt::Key_End); }},
        {"back one page", [&] { s.Key(Qt::Key_PageUp); }},
        {"to the first page", [&] { s.Key(Qt::Key_Home); }},
        {"at the actual size", [&] { s.Click("actZoom100"); }},
        {"down at the actual size", [&] { s.Key(Qt::Key_PageDown); }},
        {"across at the actual size",
         [&] { s.View().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
    };
    for (const auto &step : steps) {
        step.act();
        settle(s.preview);
        // grabWindow reads the pixels the window has on screen, put together by the partial
        // repaints so far, while grab has the widgets paint themselves anew into a pixmap. A spot
        // the partial repaints missed makes the two differ.
        const QImage screen = s.preview.screen()->grabWindow(s.preview.winId()).toImage();
        const QImage afresh = s.preview.grab().toImage();
        ASSERT_EQ(screen.size(), afresh.size()) << step.what;
        EXPECT_TRUE(screen.convertToFormat(QImage::Format_RGB32) == afresh.convertToFormat(QImage::Format_RGB32))
            << step.what;
    }
}

// However many pages are viewed, the pictures stay within the budget and
// only the pages viewed (with a neighbour or two) are drawn.
TEST(Preview, RenderedPagesStayWithinTheBudget)
{
    Shown s(levelReport(120, 6));
    PreviewRenderer &renderer = s.preview.Renderer();
    // A whole page at the view's present scale gives the size of one picture; the budget holds
    // five of them, far fewer than the 120 pages to be passed.
    const QImage one = RenderPage(*s.preview.Pages(), 0, s.View().PixelsPerMm());
    const size_t budget = 5 * size_t(one.sizeInBytes());
    renderer.SetBudget(PreviewRenderer::Pages, budget);
    const int before = renderer.Renders(PreviewRenderer::Pages);
    // After p key presses the page of index p is in view. The budget is checked at each step,
    // since a later clean-up could hide a moment of excess.
    for (int p = 1; p < 120; ++p) {
        s.Key(Qt::Key_PageDown);
        ASSERT_LE(renderer.Bytes(PreviewRenderer::Pages), budget);
        ASSERT_TRUE(renderer.Find(PreviewRenderer::Pages, p)) << "page " << p + 1 << " is not drawn";
    }
    EXPECT_EQ(s.preview.PageNumber(), 120);
    // The 119 turns may cost little more than one drawing each. A neighbour drawn ahead has to be
    // kept and used when its turn comes, because drawing each page twice would need about 240.
    EXPECT_LE(renderer.Renders(PreviewRenderer::Pages) - before, 120 + 4);
}

// Scrolled fast, the view draws no more than one picture each time the
// event loop turns: the wishes for the pages it passed are dropped.
TEST(Preview, WorkForPagesScrolledPastIsDropped)
{
    Shown s(levelReport(300, 4));
    s.preview.Renderer().SetBudget(PreviewRenderer::Thumbnails, 0);
    const int before = s.preview.Renderer().Renders(PreviewRenderer::Pages);
    QScrollBar &bar = *s.View().verticalScrollBar();
    constexpr int kSteps = 40;
    for (int i = 1; i <= kSteps; ++i) {
        // Moves in 40 even steps to half of the scroll range; with 300 pages that is some 150
        // pages, or nearly 4 a step. The last step, 40 / 40, lands exactly on the half.
        bar.setValue(bar.maximum() / 2 * i / kSteps);
        // A single turn, not settle: drawing for the page just reached may still be waiting when
        // the next scroll comes, and that is the case under test.
        QApplication::processEvents();
    }
    settle(s.preview);
    EXPECT_GT(s.preview.PageNumber(), 140);
    EXPECT_LE(s.preview.Renderer().Renders(PreviewRenderer::Pages) - before, kSteps + 4);
    EXPECT_TRUE(s.preview.Renderer().Find(PreviewRenderer::Pages, s.preview.PageNumber() - 1));
}

// Three filter components, as the report form creates them.
class Formats {
public:
    Formats()
    {
        // The order counts: PreviewSave expects the save dialog to list text, HTML and CSV in the
        // order in which they are created here.
        new TQRTextFilter(&owner_);
        new TQRHTMLFilter(&owner_);
        new TQRCSVFilter(&owner_);
    }

private:
    TComponent owner_;
};

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct SaveCase {
    const char *file;
    bool saved;
    const char *holds;  // what the file holds
};

class PreviewSave : public testing::TestWithParam<SaveCase> {};

TEST_P(PreviewSave, TheExtensionChoosesTheFormat)
{
    Formats formats;
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    QTemporaryDir dir;
    const QString name = dir.filePath(QString::fromLatin1(GetParam().file));
    presenter.FileNames.push_back(name);
    Shown s(levelReport(2));
    s.Key(Qt::Key_S, Qt::ControlModifier);

    ASSERT_EQ(presenter.FileDialogs.size(), 1u);
    EXPECT_TRUE(presenter.FileDialogs[0].save);
    EXPECT_EQ(presenter.FileDialogs[0].filters,
              (QStringList{"Report file (*.qrp)", "Report file (*.qrp)", "Text file (*.txt)", "HTML document (*.htm)",
                           "Comma-separated values (*.csv)"}));
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(QFile::exists(name), GetParam().saved);
    EXPECT_TRUE(fileBytes(name).contains(GetParam().holds)) << fileBytes(name).left(40).toStdString();
    // A name without a known format is refused in the status bar alone: no message box opens, as
    // checked above, and no file is left behind.
    if (!GetParam().saved) {
        EXPECT_TRUE(s.preview.StatusText().contains(QStringLiteral("Nothing was saved")));
    }
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewSave,
                         testing::Values(SaveCase{"niveles.qrp", true, "ZQRP"}, SaveCase{"NIVELES.QRP", true, "ZQRP"},
                                         SaveCase{"niveles.txt", true, "1   10          NIVEL 1-1"},
                                         SaveCase{"niveles.HTM", true, "<!DOCTYPE html>"},
                                         SaveCase{"niveles.csv", true, "1,,10,,,,NIVEL 1-1,"},
                                         SaveCase{"niveles.pdf", false, ""}, SaveCase{"niveles", false, ""}),
                         [](const testing::TestParamInfo<SaveCase> &info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(Preview, AFailedSaveShowsTheSystemsReason)
{
    Formats formats;
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    QTemporaryDir dir;
    Shown s(levelReport(1));
    EXPECT_FALSE(s.preview.SaveToFile(dir.filePath(QStringLiteral("missing/niveles.txt"))));
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_EQ(presenter.Messages[0].type, mtError);
    EXPECT_TRUE(presenter.Messages[0].text.contains(QStringLiteral("No such file or directory")));
}

// A page file of 7 pages.
QString goodPageFile(const QTemporaryDir &dir)
{
    const QString good = dir.filePath(QStringLiteral("good.qrp"));
    SavePageFile(ReportFixture::LevelReport(7, 3), good);
    return good;
}

struct BadFileCase {
    const char *name;
    void (*damage)(QByteArray &bytes);  // of a good file
};

class PreviewBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(PreviewBadFile, LoadingItChangesNothingAndAGoodOneLoadsAfter)
{
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    QTemporaryDir dir;
    const QString good = goodPageFile(dir);
    QByteArray bytes = fileBytes(good);
    GetParam().damage(bytes);
    const QString bad = dir.filePath(QString::fromLatin1(GetParam().name) + QStringLiteral(".qrp"));
    {
        // The braces end f before the preview opens the file, which closes it and writes out what
        // QFile still buffers.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Shown s(levelReport(2));
    // Kept to compare pointers: after a failed load the preview must still hold the same store,
    // not an equal one read or built again.
    const auto shown = s.preview.Pages();
    presenter.FileNames.push_back(bad);
    s.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(s.preview.Pages(), shown);
    ASSERT_EQ(presenter.Messages.size(), 1u);
    EXPECT_TRUE(presenter.Messages[0].text.contains(QFileInfo(bad).fileName()))
        << presenter.Messages[0].text.toStdString();
    presenter.Messages.clear();

    presenter.FileNames.push_back(good);
    s.Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(presenter.Messages.empty());
    EXPECT_EQ(s.preview.Pages()->PageCount(), 7);
    EXPECT_TRUE(s.preview.StatusText().contains(QStringLiteral("Page 1 of 7")));
}

// The byte at 12 + 4 + 2 * 21 = 58 depends on the fixture's title, "Asociación de Niveles", with
// 21 characters of two bytes each; a title of another length in LevelReport would move the count
// of styles elsewhere.
INSTANTIATE_TEST_SUITE_P(Preview, PreviewBadFile,
                         testing::Values(BadFileCase{"Truncated", [](QByteArray &b) { b = b.left(b.size() / 2); }},
                                         // The count of styles, after the header and the title, made huge.
                                         BadFileCase{"Corrupt",
                                                     [](QByteArray &b) { b[12 + 4 + 2 * 21] = char(0x7F); }}),
                         [](const testing::TestParamInfo<BadFileCase> &info) { return std::string(info.param.name); });

TEST(Preview, PrintAndPrinterSetUpAreTheReports)
{
    int setups = 0;
    const PageStore *printed = nullptr;
    TQRStandardPreview preview(levelReport(2), TPreviewSettings{});
    // The two actions call these handlers; without them, as in the bare preview below, both
    // actions are disabled.
    preview.OnPrint = [&](const PageStore &pages) { printed = &pages; };
    preview.OnPrinterSetup = [&] { ++setups; };
    preview.show();
    QApplication::setActiveWindow(&preview);
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    preview.findChild<QAction *>(QStringLiteral("actPrinterSetup"))->trigger();
    EXPECT_EQ(printed, preview.Pages().get());
    EXPECT_EQ(setups, 1);

    TQRStandardPreview bare(levelReport(1), TPreviewSettings{});
    bare.show();
    EXPECT_FALSE(bare.findChild<QAction *>(QStringLiteral("actPrint"))->isEnabled());
    EXPECT_FALSE(bare.findChild<QAction *>(QStringLiteral("actPrinterSetup"))->isEnabled());
}

// What the preview shows is what printing paints: the same paint path, the
// same pixels.
TEST(Preview, ThePreviewShowsThePixelsThatPrintingPaints)
{
    Shown s(levelReport(2));
    // At 100 percent the page is 1056 by 816 pixels; the window has to be large enough to show all
    // of it, as the picture is compared over the whole page.
    s.preview.resize(1300, 1000);
    s.Click("actZoom100");
    const PageStore &pages = *s.preview.Pages();
    const qreal pixelsPerMm = s.View().PixelsPerMm();

    // Printing (PrintPageStore): the page painted on a device of that
    // resolution, its top left corner on the paper's.
    QImage printed(PagePixelSize(pages.PageAt(0), pixelsPerMm), QImage::Format_ARGB32_Premultiplied);
    printed.fill(Qt::white);
    {
        QPainter painter(&printed);
        PaintPage(painter, pages, 0, pixelsPerMm);
    }
    const RenderedPage *picture = s.preview.Renderer().Find(PreviewRenderer::Pages, 0);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->region, printed.rect());
    EXPECT_EQ(picture->image.convertToFormat(QImage::Format_RGB32), printed.convertToFormat(QImage::Format_RGB32));

    // And the screen shows those pixels, inside the page's frame.
    const QRect page = s.View().PageRect(0);
    ASSERT_TRUE(s.View().viewport()->rect().contains(page));
    const QImage screen = s.View().viewport()->grab(page).toImage().convertToFormat(QImage::Format_RGB32);
    // Leaves out one pixel on each side for the frame: of 1056 by 816 pixels, 1054 by 814 are
    // compared.
    const QRect inside = QRect(QPoint(0, 0), page.size()).adjusted(1, 1, -1, -1);
    EXPECT_EQ(screen.copy(inside), printed.convertToFormat(QImage::Format_RGB32).copy(inside));
}

// Expects nothing of the pictures; it saves two to look at. ZEMBAL_ARTIFACT_DIR has to be defined
// as a string literal, because it is joined to the file names at compile time.
TEST(Preview, Screenshot)
{
    Shown s(levelReport(40));
    s.preview.resize(900, 700);
    settle(s.preview);
    QDir().mkpath(QStringLiteral(ZEMBAL_ARTIFACT_DIR));
    s.preview.grab().save(QStringLiteral(ZEMBAL_ARTIFACT_DIR "/preview.png"));
    s.Click("actZoomToWidth");
    s.Type("edtFind", QStringLiteral("nivel 3-7"));
    s.preview.grab().save(QStringLiteral(ZEMBAL_ARTIFACT_DIR "/preview-search.png"));
}

}  // namespace
