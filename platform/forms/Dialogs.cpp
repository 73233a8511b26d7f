/*
 * Puts messages, printer setup and file choices to the user through one replaceable presenter.
 * ShowMessage(), MessageDlg() and TPrinterSetupDialog::Execute() fill in a request and hand it to
 * Presenter(), which is the one installed by the innermost TPresenterScope or, without a scope,
 * the one that opens real Qt dialogs. TRecordingPresenter opens nothing: it notes what was asked
 * and replies from prepared answers. Where nobody can answer a message box, the default button is
 * taken as pressed.
 */
#include "forms/Dialogs.h"

#include "forms/Printers.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <utility>

namespace {

// The kind goes before the type: an exception shows the critical icon and a plain message none,
// whatever type the request carries.
QMessageBox::Icon iconOf(const TMessageRequest &request)
{
    if (request.kind == TMessageKind::Exception)
        return QMessageBox::Critical;
    if (request.kind == TMessageKind::Message)
        return QMessageBox::NoIcon;
    switch (request.type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardOf(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
        return QMessageBox::Yes;
    case mbNo:
        return QMessageBox::No;
    case mbOK:
        return QMessageBox::Ok;
    case mbCancel:
        return QMessageBox::Cancel;
    case mbAbort:
        return QMessageBox::Abort;
    case mbRetry:
        return QMessageBox::Retry;
    case mbIgnore:
        return QMessageBox::Ignore;
    case mbNoToAll:
        return QMessageBox::NoToAll;
    case mbYesToAll:
        return QMessageBox::YesToAll;
    case mbHelp:
        return QMessageBox::Help;
    case mbClose:
        return QMessageBox::Close;
    // Qt has no standard button for this one, so Present() adds its own and does not come here for
    // it.
    case mbAll:
        break;
    }
    return QMessageBox::NoButton;
}

// Real message boxes and dialogs, modal over the active window.
class QtPresenter : public TPresenter {
public:
    TModalResult Present(const TMessageRequest &request) override
    {
        if (!CanAskTheUser()) {
            // Nobody could answer a box: the message goes to the log.
            qWarning().noquote() << request.text;
            // An empty set gives mbOK and so mrOk, the same as pressing the one button a real box
            // would show for it.
            return ModalResultOf(DefaultButtonOf(request.buttons));
        }
        // Every box carries the application's title; its icon tells its kind.
        QMessageBox box(iconOf(request), QGuiApplication::applicationDisplayName(), request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        // Otherwise Qt may take a text containing tags for rich text and not show it as written.
        box.setTextFormat(Qt::PlainText);
        const TMsgDlgButtons buttons = request.buttons.Empty() ? TMsgDlgButtons(mbOK) : request.buttons;
        const TMsgDlgBtn defaultButton = DefaultButtonOf(buttons);
        // Pairs each Qt button with the one asked for, since the added "All" button has no
        // standard value to translate back.
        std::vector<std::pair<QAbstractButton *, TMsgDlgBtn>> shown;
        for (TMsgDlgBtn b : buttons.Buttons()) {
            QAbstractButton *button = nullptr;
            if (b == mbAll)
                button = box.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole);
            else
                button = box.addButton(standardOf(b));
            shown.emplace_back(button, b);
            if (b == defaultButton)
                if (auto *push = qobject_cast<QPushButton *>(button))
                    box.setDefaultButton(push);
        }
        box.exec();
        for (const auto &[button, b] : shown)
            if (box.clickedButton() == button)
                return ModalResultOf(b);
        // The box ended without one of the listed buttons, which counts as cancelling.
        return mrCancel;
    }

    bool PrinterSetup(QPrinter &printer) override
    {
        if (!CanAskTheUser())
            return false;
        QPageSetupDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    }

    // An empty string means that no file was chosen, be it by cancelling or for want of a widget
    // application.
    QString FileName(const TFileDialogRequest &request) override
    {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return {};
        QFileDialog dialog(QApplication::activeWindow(), request.title, request.directory);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilters(request.filters);
        // A name typed without an extension takes the chosen filter's.
        const auto suffixOf = [](const QString &filter) {
            // Takes the first pattern's extension: in "Text files (*.txt *.log)" the star is at 12
            // and the next space at 17, so 3 characters from 14 give "txt". A filter such as "Any
            // (*)" has no "*." and gives an empty suffix.
            const qsizetype star = filter.indexOf(QStringLiteral("*."));
            if (star < 0)
                return QString();
            const qsizetype end = filter.indexOf(QRegularExpression(QStringLiteral("[ ;)]")), star);
            return filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
        // filterSelected reports the user's choices, so the suffix for the filter preset here is
        // set directly. An index out of range presets neither.
        if (request.filter >= 0 && request.filter < request.filters.size()) {
            dialog.selectNameFilter(request.filters[request.filter]);
            dialog.setDefaultSuffix(suffixOf(request.filters[request.filter]));
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().front();
    }
};

QtPresenter &qtPresenter()
{
    static QtPresenter presenter;
    return presenter;
}

// The presenter of the innermost scope; null outside any scope, where Presenter() falls back to
// the real dialogs. It is not owned.
TPresenter *current = nullptr;

}  // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::Buttons() const
{
    std::vector<TMsgDlgBtn> result;
    // Walks the enumeration from mbYes to mbClose, so the result is in declaration order, not the
    // order in which buttons were put in the set. A value declared outside that range would be
    // left out.
    for (int b = mbYes; b <= mbClose; ++b)
        if (Contains(TMsgDlgBtn(b)))
            result.push_back(TMsgDlgBtn(b));
    return result;
}

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbClose:
        return mrClose;
    case mbHelp:
        break;
    }
    return mrNone;
}

// The answer taken when nobody is there, and the button preselected in a real box. OK, Yes and
// Retry are preferred in that order: Abort, Retry and Ignore together give Retry. Failing these it
// is the first button of the set, and for an empty set mbOK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons)
{
    for (TMsgDlgBtn b : {mbOK, mbYes, mbRetry})
        if (buttons.Contains(b))
            return b;
    const auto all = buttons.Buttons();
    return all.empty() ? mbOK : all.front();
}

// Message boxes need a widget application, not just a core or GUI one, and a platform that shows
// windows; the offscreen and minimal plugins show none to the user.
bool CanAskTheUser()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen" && platform != u"minimal";
}

TPresenter::~TPresenter() = default;

TPresenter &Presenter()
{
    return current ? *current : qtPresenter();
}

// The earlier presenter is kept for the destructor, so scopes can be nested; they must end in
// reverse order of their making. Only the address is held, so the presenter has to outlive its
// scope.
TPresenterScope::TPresenterScope(TPresenter &presenter) : previous_(current)
{
    current = &presenter;
}

TPresenterScope::~TPresenterScope()
{
    current = previous_;
}

// Queued answers are used up first, one per message, then the Answer function is asked, and last
// the default button counts as pressed. The request is noted before that, so Answer already finds
// it in Messages.
TModalResult TRecordingPresenter::Present(const TMessageRequest &request)
{
    Messages.push_back(request);
    if (!Answers.empty()) {
        const TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    if (Answer)
        return Answer(request);
    return ModalResultOf(DefaultButtonOf(request.buttons));
}

// Without an answer function the setup counts as cancelled.
bool TRecordingPresenter::PrinterSetup(QPrinter &printer)
{
    ++PrinterSetups;
    return PrinterSetupAnswer ? PrinterSetupAnswer(printer) : false;
}

QString TRecordingPresenter::FileName(const TFileDialogRequest &request)
{
    FileDialogs.push_back(request);
    // With no name left in the queue the dialog counts as cancelled.
    if (FileNames.empty())
        return {};
    QString name = FileNames.front();
    FileNames.pop_front();
    return name;
}

QStringList TRecordingPresenter::Texts() const
{
    QStringList texts;
    for (const TMessageRequest &m : Messages)
        texts.append(m.text);
    return texts;
}

// Empties the records and the queued answers; the functions Answer and PrinterSetupAnswer stay in
// place.
void TRecordingPresenter::Clear()
{
    Messages.clear();
    Answers.clear();
    PrinterSetups = 0;
    FileDialogs.clear();
    FileNames.clear();
}

void ShowMessage(const QString &text)
{
    TMessageRequest request;
    request.kind = TMessageKind::Message;
    request.text = text;
    Presenter().Present(request);
}

TModalResult MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    TMessageRequest request;
    request.kind = TMessageKind::Dialog;
    request.type = type;
    request.text = text;
    request.buttons = buttons;
    request.helpContext = helpContext;
    return Presenter().Present(request);
}

TPrinterSetupDialog::TPrinterSetupDialog(QObject *parent) : QObject(parent) {}

TPrinterSetupDialog::~TPrinterSetupDialog() = default;

namespace {

// A QPrinter cannot be copied, so the settings are carried over one by one. Execute() uses this in
// both directions: a setting missing here would neither show in the dialog nor come back from it.
void copyPrinterSettings(const QPrinter &from, QPrinter &to)
{
    to.setOutputFormat(from.outputFormat());
    // The name matters for output to a real printer; with any other format the target keeps the
    // name it has.
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPaperSource(from.paperSource());
    to.setPageOrder(from.pageOrder());
    to.setFullPage(from.fullPage());
}

}  // namespace

bool TPrinterSetupDialog::Execute()
{
    // The dialog works on a copy; only confirmed settings reach the printer.
    QPrinter &current = Printer().Current();
    QPrinter scratch(QPrinter::HighResolution);
    copyPrinterSettings(current, scratch);
    // Returning here leaves the real printer's settings as they were.
    if (!Presenter().PrinterSetup(scratch))
        return false;
    copyPrinterSettings(scratch, current);
    return true;
}
