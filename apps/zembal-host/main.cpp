// zembal-host: a small host program. It fills the host globals from its
// command line, makes sure the database is there (the demo database is
// created on first run), loads libCGnosgar.so at run time, starts the module
// inside its own window, forwards its resizes to the module, and stops the
// module before it exits. The application server runs in this process.

#include "CGnosgar.h"
#include "Ufundar.h"
#include "ZGnOsgar.h"
#include "ZGnOsgarDb.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>

namespace {

const char *const kUsage =
    "Usage: zembal-host [USER [COMPANY [PERMISSIONS]]] [options]\n"
    "The positional arguments come before any option: the module reads the\n"
    "user's permission letters from the third argument of the command line.\n";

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
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv)
{
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "zembal-host: no display. Run it in a graphical session (DISPLAY or WAYLAND_DISPLAY),\n"
                     "or without a screen with QT_QPA_PLATFORM=offscreen.\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zembal-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads libCGnosgar.so and starts the level association module."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("USER"), QStringLiteral("User code (default ADMIN)."), QStringLiteral("[USER"));
    parser.addPositionalArgument(QStringLiteral("COMPANY"), QStringLiteral("Company code text (default: empty)."), QStringLiteral("[COMPANY"));
    parser.addPositionalArgument(QStringLiteral("PERMISSIONS"),
                                 QStringLiteral("The user's permission letters; an N at --permission-position + 1 or + 2 refuses adding nodes."),
                                 QStringLiteral("[PERMISSIONS]]]"));
    const QCommandLineOption protocol({"p", "protocol"}, "Database engine: sqlite or postgresql (default sqlite).", "engine", "sqlite");
    const QCommandLineOption database({"d", "database"},
                                      "SQLite file (default: demo.db in the user's data folder) or PostgreSQL database "
                                      "name (default zembal). A database that does not exist is created with the demo data.",
                                      "name");
    const QCommandLineOption server("server", "PostgreSQL host[:port] (default localhost).", "host", "localhost");
    const QCommandLineOption dbUser("db-user", "Database role; its password comes from ZEMBAL_DB_PASSWORD.", "role");
    const QCommandLineOption params("params", "The module's free parameter text: tree identifier, program name, caption.",
                                    "text", QStringLiteral("CC GNOSGAR \"Asociación de Niveles\""));
    const QCommandLineOption userType("user-type", "User type text.", "text");
    const QCommandLineOption position("permission-position", "Position just before the two permission letters (default 0).", "n", "0");
    const QCommandLineOption audit("audit", "Print the audit columns in reports.");
    const QCommandLineOption module("module", "Path of the module library (default: libCGnosgar.so beside the program).", "path");
    const QCommandLineOption grab("grab", "Save a picture of the window to FILE once it shows, then exit.", "file");
    parser.addOptions({protocol, database, server, dbUser, params, userType, position, audit, module, grab});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "zembal-host: %s\n%s", qPrintable(parser.errorText()), kUsage);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s\n%s", kUsage, qPrintable(parser.helpText()));
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    const QStringList args = QApplication::arguments();
    if (positional.size() > 3 || args.mid(1, positional.size()) != positional) {
        std::fprintf(stderr, "zembal-host: at most three positional arguments, before any option.\n%s", kUsage);
        return 2;
    }
    bool positionOk = false;
    const int pos = parser.value(position).toInt(&positionOk);
    if (!positionOk || pos < 0 || pos > INT16_MAX) {
        std::fprintf(stderr, "zembal-host: --permission-position takes a number from 0 to 32767.\n");
        return 2;
    }
    const QString engine = parser.value(protocol).toUpper();
    if (engine != "SQLITE" && engine != "POSTGRESQL") {
        std::fprintf(stderr, "zembal-host: --protocol is sqlite or postgresql.\n");
        return 2;
    }

    SignOn signOn;
    signOn.protocol = engine;
    signOn.server = parser.value(server);
    signOn.user = parser.value(dbUser);
    signOn.password = qEnvironmentVariable("ZEMBAL_DB_PASSWORD");
    signOn.alias = parser.value(database);
    if (signOn.alias.isEmpty())
        signOn.alias = engine == "SQLITE"
            ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("demo.db"))
            : QStringLiteral("zembal");
    RegisterZGnOsgarServer();
    try {
        if (!DatabaseExists(signOn)) {
            CreateDatabase(signOn, true);
            std::fprintf(stderr, "zembal-host: created the demo database %s\n", qPrintable(signOn.alias));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zembal-host: cannot prepare the database %s: %s\n", qPrintable(signOn.alias),
                     qPrintable(ExceptionMessage(e)));
        return 1;
    }

    gStCodiUsua = positional.value(0, QStringLiteral("ADMIN"));
    gStCodiEmpr = positional.value(1);
    gStPassUsua = qEnvironmentVariable("ZEMBAL_USER_PASSWORD");
    gStTipoUsuario = parser.value(userType);
    gSmPosTipUs = int16_t(pos);
    gBoUsuaAudi = parser.isSet(audit);

    const QString modulePath = parser.isSet(module)
        ? parser.value(module)
        : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("../lib/libCGnosgar.so"));
    Module lib;
    QString error;
    if (!lib.open(modulePath, error)) {
        std::fprintf(stderr, "zembal-host: cannot load the module: %s\n", qPrintable(error));
        return 1;
    }

    HostWindow host(lib);
    ZHWND formHandle = 0;
    try {
        formHandle = lib.load(ZHWND(host.winId()), w(signOn.protocol), w(signOn.alias), w(signOn.server),
                              w(signOn.user), w(signOn.password), w(gStCodiEmpr), w(parser.value(params)),
                              w(QStringLiteral("1.0;2026-12-27")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zembal-host: the module did not start: %s\n", qPrintable(ExceptionMessage(e)));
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
        host.centralWidget()->setMinimumSize(200, 150);
        host.resize(size);
        host.started = true;
        host.show();
        if (parser.isSet(grab)) {
            const QString file = parser.value(grab);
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
    } else {
        std::fprintf(stderr, "zembal-host: the module returned no window.\n");
        rc = 1;
    }
    host.started = false;
    lib.unload();
    return rc;
}
