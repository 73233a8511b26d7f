#include "ReportFixture.h"

#include "forms/Dialogs.h"
#include "report/PreviewRenderer.h"
#include "report/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<const PageStore> levelReport(int pages)
{
    return std::make_shared<const PageStore>(ReportFixture::LevelReport(pages));
}

TEST(Preview, ExecReturnsOnlyOnceTheWindowCloses)
{
    TQRStandardPreview preview(levelReport(3), TPreviewSettings{});
    bool shownWhileRunning = false;
    QTimer::singleShot(0, &preview, [&] {
        shownWhileRunning = preview.isVisible() && preview.Executing();
        preview.Exec();  // a second request while it runs returns at once
        preview.close();
    });
    preview.Exec();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(preview.Executing());
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Asociación de Niveles"));
}

} // namespace

namespace {

// Runs the event loop until the renderer has drawn all that is wanted.
void settle(TQRStandardPreview &preview)
{
    for (int i = 0; i < 10000 && (preview.Renderer().Busy() || preview.Searching()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

TEST(Preview, Screenshot)
{
    TQRStandardPreview preview(levelReport(40), TPreviewSettings{});
    preview.resize(900, 700);
    preview.show();
    settle(preview);
    QDir().mkpath(QStringLiteral(ZEMBAL_ARTIFACT_DIR));
    preview.grab().save(QStringLiteral(ZEMBAL_ARTIFACT_DIR "/preview.png"));
    preview.SetZoom(qrZoomToWidth);
    preview.Find(QStringLiteral("nivel 3-7"));
    settle(preview);
    preview.grab().save(QStringLiteral(ZEMBAL_ARTIFACT_DIR "/preview-search.png"));
}

} // namespace
