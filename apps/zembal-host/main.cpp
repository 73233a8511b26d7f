// zembal-host: a small host program. It reads its command line, fills the
// host globals, makes sure the database is there (the demo database is
// created on first run), loads libCGnosgar.so at run time, starts the module
// inside its own window, forwards its resizes to the module, and stops the
// module before it exits. The application server runs in this process.

#include "CGnosgar.h"
#include "ScriptedReport.h"
#include "ZFundarPk/Ufundar.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "rtl/Exceptions.h"
#include "server/ZGnOsgar.h"
#include "server/ZGnOsgarDb.h"
#include "tools/DatabaseOptions.h"
#include "zembal-host/QtTranslations.h"
#include "zembal-host/WindowPlace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QResizeEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>

namespace {

// The host's options: the database options (zgnosgar-db's too), then its own.
const Program &program()
{
    static const Program p = DatabaseProgram(
        {.name = QStringLiteral("zembal-host"),
         .usage = QStringLiteral("Usage: zembal-host [USER [COMPANY [PERMISSIONS]]] [options]"),
         .about = QStringLiteral(
             "Loads libCGnosgar.so and starts the level association module in a window of its own; it needs a "
             "display.\n"
             "USER is the user code (default ADMIN), COMPANY the code of the company to start on (default: the "
             "company marked as default), PERMISSIONS the user's permission letters: an N at --permission-position "
             "+ 1 or + 2 refuses adding levels. They come before any option: the module reads the permission "
             "letters from the third argument of the command line.\n"
             "Without --database the program works on the demo database demo.db in the user's data folder, "
             "created on its first run; on PostgreSQL on the database zembal. A PostgreSQL database that does not "
             "exist is created with the demo data."),
         .options = {
             {.name = QStringLiteral("params"),
              .value = QStringLiteral("TEXT"),
              .help = QStringLiteral("The module's free parameter text: tree identifier, program name, caption"),
              .defaultValue = QStringLiteral("CC GNOSGAR \"Asociación de Niveles\"")},
             {.name = QStringLiteral("user-type"),
              .value = QStringLiteral("TEXT"),
              .help = QStringLiteral("User type text")},
             {.name = QStringLiteral("permission-position"),
              .value = QStringLiteral("N"),
              .help = QStringLiteral("Position just before the two permission letters"),
              .defaultValue = QStringLiteral("0")},
             {.name = QStringLiteral("audit"), .help = QStringLiteral("Print the audit columns in reports")},
             {.name = QStringLiteral("module"),
              .value = QStringLiteral("PATH"),
              .help = QStringLiteral("Path of the module library (default: libCGnosgar.so in the lib folder beside the "
                                     "program's)")},
             {.name = QStringLiteral("tree"),
              .value = QStringLiteral("CODE"),
              .help =
                  QStringLiteral("Once the window shows, choose the start company's tree of that code, as a pick in "
                                 "the tree list does")},
             {.name = QStringLiteral("print-to"),
              .value = QStringLiteral("FILE.pdf"),
              .help = QStringLiteral("Then print the level association report of the chosen tree into the PDF file "
                                     "FILE.pdf, as the print button does, and exit; when the report cannot be printed, "
                                     "say why and exit with status 1")},
             {.name = QStringLiteral("grab"),
              .value = QStringLiteral("FILE"),
              .help = QStringLiteral("Save a picture of the window to FILE once it shows, then exit")},
         }});
    return p;
}

// One of the host's own failures: told on the error output and, where a
// person sees the screen, in a message box like the module's.
void tell(const QString &text)
{
    std::fprintf(stderr, "zembal-host: %s\n", qPrintable(text));
    if (CanAskTheUser())
        Application.HandleException(Exception(text));
}

struct Module {
    void *handle = nullptr;
    decltype(&ZVeLoadDllW) load = nullptr;
    decltype(&ZVeUnLoadDll) unload = nullptr;
    decltype(&CambiarTamano) resize = nullptr;

    bool open(const QString &path, QString &error)
    {
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = QString::fromLocal8Bit(dlerror());
            return false;
        }
        load = reinterpret_cast<decltype(load)>(dlsym(handle, "ZVeLoadDllW"));
        unload = reinterpret_cast<decltype(unload)>(dlsym(handle, "ZVeUnLoadDll"));
        resize = reinterpret_cast<decltype(resize)>(dlsym(handle, "CambiarTamano"));
        if (!load || !unload || !resize) {
            error = QStringLiteral("%1 lacks the module's entries").arg(path);
            return false;
        }
        return true;
    }
};

// The host's own window; the module's window fills its central area.
class HostWindow : public QMainWindow {
public:
    explicit HostWindow(Module &module) : module_(module)
    {
        setWindowTitle(QStringLiteral("Zembal"));
        setCentralWidget(new QWidget(this));
        centralWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == centralWidget() && event->type() == QEvent::Resize && started) {
            const QSize s = static_cast<QResizeEvent *>(event)->size();
            module_.resize(s.width(), s.height());
        }
        return QMainWindow::eventFilter(watched, event);
    }

public:
    bool started = false;

private:
    Module &module_;
};

const char16_t *w(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char **argv)
{
    // The command line is read before anything shows: help and mistakes are
    // told with or without a display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CommandLine line;
    if (const int rc = program().Read(args, line); rc >= 0)
        return rc;
    const QStringList positional = line.Positional();
    if (positional.size() > 3 || !line.PositionalFirst())
        return program().Mistake(QStringLiteral("at most three positional arguments, before any option"));
    bool positionOk = false;
    const int pos = line.Value(QStringLiteral("permission-position")).toInt(&positionOk);
    if (!positionOk || pos < 0 || pos > INT16_MAX)
        return program().Mistake(QStringLiteral("--permission-position takes a number from 0 to 32767"));
    bool treeOk = true;
    const int tree = line.Value(QStringLiteral("tree")).toShort(&treeOk);
    if (line.IsSet(QStringLiteral("tree")) && !treeOk)
        return program().Mistake(QStringLiteral("--tree takes a tree code from -32768 to 32767"));
    SignOn signOn;
    QString problem;
    if (!ReadDatabaseOptions(line, signOn, problem))
        return program().Mistake(problem);
    if (!haveDisplay()) {
        std::fprintf(stderr, "zembal-host: no display. Run it in a graphical session (DISPLAY or WAYLAND_DISPLAY),\n"
                             "or without a screen with QT_QPA_PLATFORM=offscreen.\n");
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zembal-host"));
    // The title of the window and of every message box.
    QApplication::setApplicationDisplayName(QStringLiteral("Zembal"));
    LoadQtTranslations(QLocale::system());

    if (signOn.alias.isEmpty()) {
        const QDir data(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        signOn.alias =
            signOn.protocol == u"SQLITE" ? data.filePath(QStringLiteral("demo.db")) : QStringLiteral("zembal");
    }
    RegisterZGnOsgarServer();
    try {
        if (!DatabaseExists(signOn)) {
            CreateDatabase(signOn, true);
            std::fprintf(stderr, "zembal-host: created the demo database %s\n", qPrintable(signOn.alias));
        }
    } catch (const std::exception &e) {
        tell(QStringLiteral("cannot prepare the database %1: %2").arg(signOn.alias, ExceptionMessage(e)));
        return 1;
    }

    gStCodiUsua = positional.value(0, QStringLiteral("ADMIN"));
    gStCodiEmpr = positional.value(1);
    gStPassUsua = qEnvironmentVariable("ZEMBAL_USER_PASSWORD");
    gStTipoUsuario = line.Value(QStringLiteral("user-type"));
    gSmPosTipUs = int16_t(pos);
    gBoUsuaAudi = line.IsSet(QStringLiteral("audit"));

    const QString modulePath =
        line.IsSet(QStringLiteral("module"))
            ? line.Value(QStringLiteral("module"))
            : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libCGnosgar.so"));
    Module lib;
    QString error;
    if (!lib.open(modulePath, error)) {
        tell(QStringLiteral("cannot load the module: %1").arg(error));
        return 1;
    }

    HostWindow host(lib);
    ZHWND formHandle = 0;
    const QString params = line.Value(QStringLiteral("params"));
    try {
        formHandle =
            lib.load(ZHWND(host.winId()), w(signOn.protocol), w(signOn.alias), w(signOn.server), w(signOn.user),
                     w(signOn.password), w(gStCodiEmpr), w(params), w(QStringLiteral("1.0;2026-12-27")));
    } catch (const std::exception &e) {
        tell(QStringLiteral("the module did not start: %1").arg(ExceptionMessage(e)));
        lib.unload();
        return 1;
    }

    int rc = 0;
    if (QWidget *form = QWidget::find(WId(formHandle))) {
        host.setWindowTitle(form->windowTitle().isEmpty() ? host.windowTitle() : form->windowTitle());
        const QSize size = form->size();
        form->setParent(host.centralWidget(), Qt::Widget);
        form->move(0, 0);
        form->show();
        host.centralWidget()->setMinimumSize(form->minimumSize());
        host.resize(size);
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zembal"),
                           QStringLiteral("zembal-host"));
        RestoreWindowPlace(host, settings);
        host.started = true;
        host.show();
        if (line.IsSet(QStringLiteral("tree")) || line.IsSet(QStringLiteral("print-to"))) {
            QTimer::singleShot(0, &host, [&line, form, tree, &rc] {
                QString why;
                if (line.IsSet(QStringLiteral("tree")) && !ChooseTree(form, tree, why)) {
                    tell(QStringLiteral("cannot choose tree %1: %2").arg(tree).arg(why));
                    rc = 1;
                    QApplication::quit();
                    return;
                }
                if (!line.IsSet(QStringLiteral("print-to")))
                    return;
                const QString file = line.Value(QStringLiteral("print-to"));
                if (!PrintReportTo(form, file, why)) {
                    tell(QStringLiteral("the report was not printed to %1: %2").arg(file, why));
                    rc = 1;
                }
                QApplication::quit();
            });
        }
        if (line.IsSet(QStringLiteral("grab"))) {
            const QString file = line.Value(QStringLiteral("grab"));
            QTimer::singleShot(200, &host, [&host, file, &rc] {
                if (!host.grab().save(file)) {
                    std::fprintf(stderr, "zembal-host: cannot write %s\n", qPrintable(file));
                    rc = 1;
                }
                QApplication::quit();
            });
        }
        const int loopRc = QApplication::exec();
        if (rc == 0)
            rc = loopRc;
        SaveWindowPlace(host, settings);
    } else {
        tell(QStringLiteral("the module returned no window"));
        rc = 1;
    }
    host.started = false;
    lib.unload();
    return rc;
}
