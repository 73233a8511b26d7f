#pragma once
// The report's standard preview window: the pages of a page store with zoom,
// paging, go to page, text search, page thumbnails, printer set-up, print,
// load and save, and a status line with the page and the zoom.
//
// The window is not modal: Exec shows it and runs a local event loop on the
// user-interface thread until it closes, so the host's other windows stay
// live. Pages are drawn on demand through the one paint path: the pages in
// view first, then their neighbours, then the thumbnails in view; the
// pictures are kept within a byte budget. Printing and the printer set-up
// are the report's: it sets OnPrint and OnPrinterSetup.
//
// Saving: a file name ending in QRP (any case) saves the page file, an
// extension that a registered export format claims exports through that
// format, any other saves nothing. Loading a page file replaces the pages
// shown.

#include "forms/Forms.h"
#include "report/PageSearch.h"
#include "report/PageStore.h"
#include "report/PreviewZoom.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PreviewRenderer;
class QEventLoop;
class QTimer;
namespace Ui {
class PreviewWindow;
}

// How the window opens.
struct TPreviewSettings {
    TFormStyle FormStyle = fsNormal;
    TWindowState WindowState = wsNormal;
    int Left = 0;
    int Top = 0;
    int Width = 500;
    int Height = 500;
    TQRZoomState Zoom = qrZoomToFit;
    int ZoomPercent = 100;  // with qrZoomOther
};

class TQRStandardPreview : public QWidget {
    Q_OBJECT
public:
    TQRStandardPreview(std::shared_ptr<const PageStore> pages, const TPreviewSettings &settings,
                       QWidget *parent = nullptr);
    ~TQRStandardPreview() override;

    // Prints the pages the window shows (the report's, or those of a loaded
    // page file); the report sets it. Print is disabled without it.
    std::function<void(const PageStore &pages)> OnPrint;
    // Runs the printer set-up; the report sets it. Disabled without it.
    std::function<void()> OnPrinterSetup;

    // Shows the window as its settings say and returns once it is closed; a
    // call while the window is already running returns at once.
    void Exec();
    bool Executing() const { return loop_ != nullptr; }

    // The pages shown; loading a page file replaces them, as SetPages does.
    const std::shared_ptr<const PageStore> &Pages() const { return pages_; }
    void SetPages(std::shared_ptr<const PageStore> pages);

    // What the window's controls do, for the host and for tests.
    // The page shown, from 1; a page outside 1..PageCount goes to the nearest.
    int PageNumber() const;
    void GoToPage(int number);
    TQRZoomState ZoomState() const;
    int ZoomPercent() const;
    void SetZoom(TQRZoomState state, int percent = 100);
    // Searches for the text from the page shown; the window shows the hit or
    // says in its status line that there is none. Returns at once: the search
    // goes on one page at a time while the event loop runs.
    void Find(const QString &text, bool forward = true);
    bool Searching() const { return search_ != nullptr; }
    // Saves to the file by its extension as above; false when nothing was
    // saved (an unknown extension, or a failure, whose reason it shows).
    bool SaveToFile(const QString &fileName);
    // Shows the page file's pages; false when it cannot be read (the reason
    // is shown and nothing changes).
    bool LoadFromFile(const QString &fileName);
    // What the status line says.
    QString StatusText() const;
    // The renderer of the pages and thumbnails.
    PreviewRenderer &Renderer() { return *renderer_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void connectControls();
    void setIcons();
    void updatePage();
    void fitStatusPage();
    QString statusPageText(int number) const;
    void updateZoom();
    void goToTypedPage();
    void zoomChosen(int index);
    void findNext(bool forward);
    void searchStep();
    void save();
    void load();
    void print();
    void printerSetup();
    void showMessage(const QString &text);

    std::unique_ptr<Ui::PreviewWindow> ui_;
    std::shared_ptr<const PageStore> pages_;
    TPreviewSettings settings_;
    PreviewRenderer *renderer_;
    QEventLoop *loop_ = nullptr;
    std::unique_ptr<PageSearch> search_;
    QTimer *searchTimer_;
    std::optional<SearchHit> hit_;
    QString searched_;
};
