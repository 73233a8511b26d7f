/*
 * Runs the report preview window: page view, thumbnails, page and zoom controls, text search, and
 * opening, saving and printing. The window, its renderer and both views share one page store,
 * which SetPages swaps for all of them together. Commands go to the page view, and its signals
 * come back to updatePage and updateZoom, which refresh fields, buttons and the marked thumbnail.
 * A search runs in short slices driven by a timer. Exec blocks in an event loop of its own until
 * the window closes or is destroyed.
 */
#include "report/PreviewWindow.h"

#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "report/ExportFilters.h"
#include "report/PageFile.h"
#include "report/PreviewRenderer.h"
#include "rtl/Exceptions.h"
#include "ui_PreviewWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIntValidator>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace {

// A search yields to the event loop after this long.
constexpr qint64 kSearchSliceMs = 8;

// The style's icon, read once for every window: the style reads its image
// files in every size each time it is asked.
QIcon standardIcon(QStyle &style, QStyle::StandardPixmap which)
{
    // A QPointer turns null when its style is deleted, so a new style at the same address is not
    // taken for the old one.
    static QPointer<QStyle> readFrom;
    static QHash<int, QIcon> icons;
    static const bool dropAtExit = [] {
        // Runs while the application object is being destroyed. Left to the end of the program,
        // the icons would outlive the application their pixmaps depend on.
        qAddPostRoutine([] { icons.clear(); });
        return true;
    }();
    Q_UNUSED(dropAtExit);
    if (readFrom != &style) {
        icons.clear();
        readFrom = &style;
    }
    auto icon = icons.find(which);
    if (icon == icons.end())
        icon = icons.insert(which, style.standardIcon(which));
    return *icon;
}

QString pageFileFilter()
{
    // Lower case is for show: SaveToFile compares the extension without regard to case.
    return QStringLiteral("Report file (*.%1)").arg(QString::fromUtf16(kPageFileExtension).toLower());
}

}  // namespace

TQRStandardPreview::TQRStandardPreview(std::shared_ptr<const PageStore> pages, const TPreviewSettings &settings,
                                       QWidget *parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::PreviewWindow>()), pages_(std::move(pages)),
      settings_(settings), renderer_(new PreviewRenderer(this)), searchTimer_(new QTimer(this))
{
    // The rest of the class uses pages_ without a check, so a null store becomes an empty one,
    // here and in SetPages.
    if (!pages_)
        pages_ = std::make_shared<const PageStore>();
    ui_->setupUi(this);
    // Done before the window is first shown, since changing the flags of a visible window hides
    // it.
    if (settings_.FormStyle == fsStayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setIcons();
    ui_->actZoomIn->setShortcuts(QKeySequence::ZoomIn);
    ui_->actZoomOut->setShortcuts(QKeySequence::ZoomOut);
    // Added to the window itself, so the shortcut does not depend on a toolbar or menu holding the
    // action.
    addAction(ui_->actFind);
    // The field sends returnPressed only for text the validator accepts, so an empty field never
    // gets as far as goToTypedPage. The upper limit fits an int.
    ui_->edtPage->setValidator(new QIntValidator(0, 999999999, ui_->edtPage));
    ui_->splitter->setStretchFactor(0, 0);
    // Only the second pane grows when the window is widened; the first keeps its width.
    ui_->splitter->setStretchFactor(1, 1);
    ui_->splitter->setSizes({110, 390});
    ui_->pageView->SetRenderer(renderer_);
    ui_->thumbnails->SetRenderer(renderer_);
    // The timer repeats: once started it calls searchStep whenever the event loop is idle, until
    // searchStep or a reset stops it.
    searchTimer_->setInterval(0);
    // Connected before SetPages and the zoom calls below, so that signals the views send during
    // them are heard.
    connectControls();

    move(settings_.Left, settings_.Top);
    resize(settings_.Width, settings_.Height);
    SetPages(pages_);
    if (settings_.Zoom == qrZoomOther)
        ui_->pageView->SetZoomPercent(settings_.ZoomPercent);
    else
        ui_->pageView->SetZoomState(settings_.Zoom);
}

TQRStandardPreview::~TQRStandardPreview()
{
    // The loop is a local of Exec, which is still waiting if the window is deleted meanwhile;
    // quitting lets it return.
    if (loop_)
        loop_->quit();
}

void TQRStandardPreview::setIcons()
{
    const struct {
        QAction *action;
        QStyle::StandardPixmap icon;
    } icons[] = {
        {ui_->actFirstPage, QStyle::SP_MediaSkipBackward},   {ui_->actPriorPage, QStyle::SP_MediaSeekBackward},
        {ui_->actNextPage, QStyle::SP_MediaSeekForward},     {ui_->actLastPage, QStyle::SP_MediaSkipForward},
        {ui_->actOpen, QStyle::SP_DialogOpenButton},         {ui_->actSave, QStyle::SP_DialogSaveButton},
        {ui_->actThumbnails, QStyle::SP_FileDialogListView}, {ui_->actClose, QStyle::SP_DialogCloseButton},
        {ui_->actFindPrevious, QStyle::SP_ArrowUp},          {ui_->actFindNext, QStyle::SP_ArrowDown},
    };
    for (const auto &i : icons)
        i.action->setIcon(standardIcon(*style(), i.icon));
}

void TQRStandardPreview::connectControls()
{
    // Every handler runs guarded: nothing crosses the event loop.
    const auto on = [this](QAction *action, auto handler) {
        // The handler is copied into the slot, because the local one is gone by the time the
        // action fires. With this as context the connection ends with the window.
        connect(action, &QAction::triggered, this, [handler] { Application.Guard(handler); });
    };
    PreviewPageView *view = ui_->pageView;
    on(ui_->actFirstPage, [view] { view->ShowPage(0); });
    on(ui_->actPriorPage, [view] { view->ShowPage(view->CurrentPage() - 1); });
    on(ui_->actNextPage, [view] { view->ShowPage(view->CurrentPage() + 1); });
    // Reads pages_ when triggered, as SetPages may have put another report there since.
    on(ui_->actLastPage, [this, view] { view->ShowPage(pages_->PageCount() - 1); });
    on(ui_->actZoomToFit, [view] { view->SetZoomState(qrZoomToFit); });
    on(ui_->actZoomToWidth, [view] { view->SetZoomState(qrZoomToWidth); });
    on(ui_->actZoom100, [view] { view->SetZoomPercent(100); });
    on(ui_->actZoomIn, [view] { view->ZoomBy(1); });
    on(ui_->actZoomOut, [view] { view->ZoomBy(-1); });
    on(ui_->actPrint, [this] { print(); });
    on(ui_->actPrinterSetup, [this] { printerSetup(); });
    on(ui_->actOpen, [this] { load(); });
    on(ui_->actSave, [this] { save(); });
    on(ui_->actClose, [this] { close(); });
    on(ui_->actFind, [this] {
        ui_->edtFind->setFocus(Qt::ShortcutFocusReason);
        ui_->edtFind->selectAll();
    });
    on(ui_->actFindNext, [this] { findNext(true); });
    on(ui_->actFindPrevious, [this] { findNext(false); });
    connect(ui_->actThumbnails, &QAction::toggled, ui_->thumbnails, &QWidget::setVisible);
    connect(ui_->edtFind, &QLineEdit::returnPressed, this, [this] { Application.Guard([this] { findNext(true); }); });
    connect(ui_->edtPage, &QLineEdit::returnPressed, this, [this] { Application.Guard([this] { goToTypedPage(); }); });
    connect(view, &PreviewPageView::CurrentPageChanged, this, [this] { updatePage(); });
    connect(view, &PreviewPageView::ZoomChanged, this, [this] { updateZoom(); });
    // The thumbnails are not told directly: the page view's own signal leads through updatePage to
    // SetCurrentPage, which moves the mark.
    connect(ui_->thumbnails, &PreviewThumbnails::PageClicked, this, [view](int page) { view->ShowPage(page); });
    connect(searchTimer_, &QTimer::timeout, this, [this] { Application.Guard([this] { searchStep(); }); });
}

void TQRStandardPreview::SetPages(std::shared_ptr<const PageStore> pages)
{
    // A running search and the last hit belong to the old report; their page and box mean nothing
    // in the new one.
    search_.reset();
    searchTimer_->stop();
    hit_.reset();
    pages_ = pages ? std::move(pages) : std::make_shared<const PageStore>();
    setWindowTitle(pages_->title);
    // The renderer goes first, because its SetStore clears all wishes. After the views, it would
    // throw away what they had just asked for.
    renderer_->SetStore(pages_);
    ui_->thumbnails->SetStore(pages_);
    ui_->pageView->SetStore(pages_);
    // Before updatePage, as measuring leaves a text in the label that updatePage then replaces
    // with the right one.
    fitStatusPage();
    updatePage();
    updateZoom();
}

void TQRStandardPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checked on showing, when the owner has had time to set the handlers. One set while the
    // window is visible counts from the next showing.
    ui_->actPrint->setEnabled(bool(OnPrint));
    ui_->actPrinterSetup->setEnabled(bool(OnPrinterSetup));
}

void TQRStandardPreview::Exec()
{
    // A call made while the window is already waiting returns at once, since loop_ can hold only
    // one loop.
    if (loop_)
        return;
    switch (settings_.WindowState) {
    case wsMinimized:
        showMinimized();
        break;
    case wsMaximized:
        showMaximized();
        break;
    case wsNormal:
        showNormal();
        break;
    }
    raise();
    activateWindow();
    QEventLoop loop;
    loop_ = &loop;
    // The window may be deleted while the loop runs. Then self is null and no member may be
    // touched, loop_ included.
    QPointer<TQRStandardPreview> self(this);
    loop.exec();
    if (self)
        loop_ = nullptr;
}

void TQRStandardPreview::closeEvent(QCloseEvent *event)
{
    // A closed window has no use for a result, and the timer would otherwise keep firing.
    search_.reset();
    searchTimer_->stop();
    QWidget::closeEvent(event);
    if (loop_)
        loop_->quit();
}

int TQRStandardPreview::PageNumber() const
{
    // Numbers start at 1 for the user while the view counts from 0; an empty report gives 0.
    return pages_->PageCount() == 0 ? 0 : ui_->pageView->CurrentPage() + 1;
}

void TQRStandardPreview::GoToPage(int number)
{
    ui_->pageView->ShowPage(number - 1);
}

TQRZoomState TQRStandardPreview::ZoomState() const
{
    return ui_->pageView->ZoomState();
}

int TQRStandardPreview::ZoomPercent() const
{
    return ui_->pageView->ZoomPercent();
}

void TQRStandardPreview::SetZoom(TQRZoomState state, int percent)
{
    // The percentage counts only for qrZoomOther; for other states it is ignored.
    if (state == qrZoomOther)
        ui_->pageView->SetZoomPercent(percent);
    else
        ui_->pageView->SetZoomState(state);
}

void TQRStandardPreview::fitStatusPage()
{
    // As wide as its widest text: a page turn changes the text, never the
    // status line's layout.
    QLabel &label = *ui_->lblStatusPage;
    // Measured with the highest number, which has as many digits as any page will need: 120 pages
    // give "Page 120 of 120".
    label.setText(statusPageText(pages_->PageCount()));
    label.setFixedSize(label.sizeHint());
}

QString TQRStandardPreview::statusPageText(int number) const
{
    return QStringLiteral("Page %1 of %2").arg(number).arg(pages_->PageCount());
}

void TQRStandardPreview::updatePage()
{
    const int count = pages_->PageCount();
    const int number = PageNumber();
    ui_->edtPage->setText(QString::number(number));
    ui_->lblPageCount->setText(QStringLiteral("of %1").arg(count));
    ui_->lblStatusPage->setText(statusPageText(number));
    // An empty report passes -1 here, which SetCurrentPage ignores because it has no pages.
    ui_->thumbnails->SetCurrentPage(number - 1);
    // On page 1 of 5 only the two forward actions are enabled. An empty report has number and
    // count 0, which disables all four.
    ui_->actFirstPage->setEnabled(number > 1);
    ui_->actPriorPage->setEnabled(number > 1);
    ui_->actNextPage->setEnabled(number < count);
    ui_->actLastPage->setEnabled(number < count);
}

void TQRStandardPreview::updateZoom()
{
    ui_->lblStatusZoom->setText(QStringLiteral("%1%").arg(ZoomPercent()));
    ui_->actZoomIn->setEnabled(ZoomPercent() < PreviewZoom::kMaxPercent);
    ui_->actZoomOut->setEnabled(ZoomPercent() > PreviewZoom::kMinPercent);
}

void TQRStandardPreview::goToTypedPage()
{
    bool ok = false;
    const int number = ui_->edtPage->text().toInt(&ok);
    if (ok)
        GoToPage(number);
    // Writes the page really shown back into the field, whatever was typed there.
    updatePage();
    ui_->pageView->setFocus();
}

void TQRStandardPreview::showMessage(const QString &text)
{
    ui_->lblMessage->setText(text);
    ui_->lblMessage->setToolTip(text);
}

QString TQRStandardPreview::StatusText() const
{
    return QStringList{ui_->lblMessage->text(), ui_->lblStatusPage->text(), ui_->lblStatusZoom->text()}.join(u"  ");
}

void TQRStandardPreview::Find(const QString &text, bool forward)
{
    ui_->edtFind->setText(text);
    findNext(forward);
}

void TQRStandardPreview::findNext(bool forward)
{
    const QString text = ui_->edtFind->text();
    if (text.isEmpty())
        return;
    // Again from the hit shown, when it is on the page shown; otherwise from
    // the page shown.
    const int page = ui_->pageView->CurrentPage();
    std::optional<SearchHit> from;
    // The same text, apart from case, goes on from the last hit. After turning from the hit's page
    // 3 to page 5 the search starts at page 5 instead.
    if (hit_ && hit_->page == page && text.compare(searched_, Qt::CaseInsensitive) == 0)
        from = hit_;
    // Stored only after the comparison above, which needs the previous text.
    searched_ = text;
    // Takes the place of a search still running, whose result is then never shown.
    search_ = std::make_unique<PageSearch>(pages_, text, forward, page, from);
    showMessage(QStringLiteral("Searching…"));
    // The first slice runs at once, so a short search is answered without waiting for the timer.
    searchStep();
}

void TQRStandardPreview::searchStep()
{
    if (!search_)
        return;
    QElapsedTimer slice;
    slice.start();
    // Step returns true when the search is over. It is called before the clock is read, so each
    // slice gets at least one step further.
    while (!search_->Step())
        if (slice.elapsed() >= kSearchSliceMs) {
            searchTimer_->start();
            return;
        }
    searchTimer_->stop();
    // Taken before the reset below destroys the search that holds it.
    hit_ = search_->Hit();
    search_.reset();
    if (hit_) {
        ui_->pageView->ShowHit(hit_->page, hit_->box);
        showMessage(QString());
    } else {
        ui_->pageView->ClearHit();
        // Names the text searched for, as the field may have been edited between slices.
        showMessage(QStringLiteral("\"%1\" was not found").arg(searched_));
    }
}

bool TQRStandardPreview::SaveToFile(const QString &fileName)
{
    // The name alone chooses the format, by what follows its last dot: "report.v2.pdf" gives
    // "pdf".
    const QString extension = QFileInfo(fileName).suffix();
    try {
        // Tested first, so an export filter registered for the same extension does not take over
        // the page file.
        if (extension.compare(QString::fromUtf16(kPageFileExtension), Qt::CaseInsensitive) == 0) {
            SavePageFile(*pages_, fileName);
        } else if (const TQRExportFilter *filter = QRExportFilterLibrary().FilterFor(extension)) {
            filter->Export(*pages_, fileName);
        } else {
            showMessage(
                QStringLiteral("Nothing was saved: no format is known for \"%1\"").arg(QFileInfo(fileName).fileName()));
            return false;
        }
    } catch (const EReportError &e) {
        // Clears the status line, so an earlier "Saved to" does not stand beside the error.
        // Exceptions of other types pass on to the caller.
        showMessage(QString());
        MessageDlg(e.Message(), mtError, mbOK, 0);
        return false;
    }
    showMessage(QStringLiteral("Saved to %1").arg(QFileInfo(fileName).fileName()));
    return true;
}

void TQRStandardPreview::save()
{
    // The default save type first, then the page file, then the formats the
    // export filters registered.
    TFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save report");
    request.filters << pageFileFilter() << pageFileFilter();
    for (const TQRExportFilter *filter : QRExportFilterLibrary().Filters())
        request.filters << QStringLiteral("%1 (*.%2)").arg(filter->Description(), filter->Extension().toLower());
    const QString fileName = Presenter().FileName(request);
    // An empty name means that no file was chosen, and nothing happens.
    if (!fileName.isEmpty())
        SaveToFile(fileName);
}

bool TQRStandardPreview::LoadFromFile(const QString &fileName)
{
    // Loaded apart from pages_, so a file that cannot be read leaves the present report, its
    // search and its page as they were.
    std::shared_ptr<const PageStore> loaded;
    try {
        loaded = std::make_shared<const PageStore>(LoadPageFile(fileName));
    } catch (const EReportError &e) {
        MessageDlg(e.Message(), mtError, mbOK, 0);
        return false;
    }
    SetPages(std::move(loaded));
    showMessage(QStringLiteral("Opened %1").arg(QFileInfo(fileName).fileName()));
    return true;
}

void TQRStandardPreview::load()
{
    TFileDialogRequest request;
    request.title = QStringLiteral("Open report");
    request.filters << pageFileFilter() << QStringLiteral("All files (*)");
    const QString fileName = Presenter().FileName(request);
    if (!fileName.isEmpty())
        LoadFromFile(fileName);
}

void TQRStandardPreview::print()
{
    // The handler is optional. It gets the report now shown, which may be one opened from a file.
    if (OnPrint)
        OnPrint(*pages_);
}

void TQRStandardPreview::printerSetup()
{
    if (OnPrinterSetup)
        OnPrinterSetup();
}
