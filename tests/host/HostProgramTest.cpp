// The host program as a user starts it.

#include "HostTestSupport.h"

#include "zembal-host/WindowPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

// The folder "datos" doesn't exist beforehand, so the program has to make it along with the
// database. The picture must be more than blank: it needs a plausible size and more than
// kRealPictureColours colours.
TEST(HostProgram, CreatesAFreshDatabaseShowsTheWindowAndStops)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("datos/demo.db"));
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = RunHost({QStringLiteral("ADMIN"), QStringLiteral("1"), QStringLiteral("SS"),
                               QStringLiteral("--database"), database, QStringLiteral("--grab"), png},
                              Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(database).isFile());
    EXPECT_TRUE(r.err.contains(QStringLiteral("created the demo database"))) << r.err.toStdString();

    QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 600);
    EXPECT_GT(picture.height(), 400);
    EXPECT_GT(DistinctColours(picture), kRealPictureColours);

    // The second run finds the database and leaves it as it is.
    const qint64 size = QFileInfo(database).size();
    // The positional arguments are left out this time; the run still succeeds on the database that
    // is already there.
    const HostRun again =
        RunHost({QStringLiteral("--database"), database, QStringLiteral("--grab"), png}, Offscreen(dir.path()));
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.err.contains(QStringLiteral("created"))) << again.err.toStdString();
    EXPECT_EQ(QFileInfo(database).size(), size);
}

// No --database is given, so the path comes from the environment that Offscreen builds around the
// temporary folder. That keeps the run out of the real user's data.
TEST(HostProgram, TheDefaultDatabaseIsInTheUsersDataFolder)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = RunHost({QStringLiteral("--grab"), png}, Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("zembal-host/demo.db"))).isFile());
    EXPECT_FALSE(QImage(png).isNull());
}

namespace {

// One run that can't prepare its database. The text in told must appear in the standard error; it
// is not compared as a whole, because what follows it is the driver's own message.
struct FailureCase {
    const char *name;
    QStringList args;
    const char *told;
};

class HostProgramDatabaseFailure : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

// Both output streams are searched for the password, since a connection error could carry the
// connection's details along with it.
TEST_P(HostProgramDatabaseFailure, IsToldWithoutThePassword)
{
    const FailureCase &c = GetParam();
    QTemporaryDir dir;
    const QString password = QStringLiteral("Clave-Xq71");
    QProcessEnvironment env = Offscreen(dir.path());
    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), password);
    const HostRun r = RunHost(c.args, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.told))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(password));
}

// Port 1 on the local machine stands for a server that doesn't answer: a connection there normally
// fails at once, with no network involved.
INSTANTIATE_TEST_SUITE_P(HostProgram, HostProgramDatabaseFailure,
                         ::testing::Values(FailureCase{"AServerThatCannotBeReached",
                                                       {"--engine", "postgresql", "--host", "127.0.0.1", "--port", "1",
                                                        "--database", "zembal", "--role", "zembal"},
                                                       "zembal-host: cannot prepare the database zembal: "}),
                         [](const ::testing::TestParamInfo<FailureCase> &info) {
                             return std::string(info.param.name);
                         });

// The module's own failure while it starts is shown (offscreen: told on the
// standard error, as nobody could answer a box); the window comes all the same.
TEST(HostProgram, AFailedSignOnOfTheModuleIsToldAndTheWindowShows)
{
    QTemporaryDir dir;
    const QString notADatabase = dir.filePath(QStringLiteral("texto.db"));
    {
        // The block closes the file, and so writes out its buffer, before the program opens it.
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists but its 4096 bytes of "x" lack the header of an SQLite database, so the
        // failure comes when it is used and not because it is absent.
        f.write(QByteArray(4096, 'x'));
    }
    const QString png = dir.filePath(QStringLiteral("host.png"));
    QProcessEnvironment env = Offscreen(dir.path());
    const QString password = QStringLiteral("Clave-Xq71");
    env.insert(QStringLiteral("ZEMBAL_DB_PASSWORD"), password);
    const HostRun r = RunHost({QStringLiteral("--database"), notADatabase, QStringLiteral("--grab"), png}, env);
    // Status 0 sets this apart from a database that can't be prepared, which ends with 1: here the
    // failure is told and the run goes on to grab the window.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("DCOMCnction: "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(password)) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull());
}

namespace {

// The two surroundings in which help and mistakes are tried. Both must give the same result, so
// arguments have to be dealt with before anything needs a display.
enum class Display { Offscreen, None };

// The environment of a run with or without a display; home holds the user's folders.
QProcessEnvironment environment(Display display, const QString &home)
{
    return display == Display::Offscreen ? Offscreen(home) : NoDisplay();
}

// Forms part of a test's name, where letters, digits and underscores are accepted, hence
// "NoDisplay" without a space.
std::string displayName(Display display)
{
    return display == Display::Offscreen ? "Offscreen" : "NoDisplay";
}

const auto kDisplays = ::testing::Values(Display::Offscreen, Display::None);

// The pair is the display and the help option as typed.
class HostProgramHelp : public ::testing::TestWithParam<std::tuple<Display, const char *>> {};

// A command line that must be rejected, and the start of the message it gets, without the
// "zembal-host: " that the test puts before it.
struct MistakeCase {
    const char *name;
    QStringList args;
    const char *told;
};

class HostProgramMistake : public ::testing::TestWithParam<std::tuple<Display, MistakeCase>> {};

// The cases cover the ways an argument can be wrong: too many, unknown, missing a value, given one
// it doesn't take, or holding a value out of range. Port 0 is a number but is refused with the
// same words as text would be. With --audit even one positional argument is too many, and it
// shares the message for four.
const MistakeCase mistakes[] = {
    {"FourPositionalArguments", {"a", "b", "c", "d"}, "at most three positional arguments"},
    {"AuditWithAnArgument", {"--audit", "a"}, "at most three positional arguments"},
    {"APositionOfNoNumber", {"--permission-position", "x"}, "--permission-position takes a number"},
    {"AnUnknownEngine", {"--engine", "oracle"}, "--engine is sqlite or postgresql"},
    {"PortZero", {"--port", "0"}, "--port takes a number"},
    {"AnUnknownOption", {"--no-such-option"}, "unknown option --no-such-option"},
    {"AValueForAFlag", {"--audit=1"}, "--audit takes no value"},
    {"NoDatabaseName", {"--database"}, "--database needs a value"},
    {"TheProtocolOption", {"--protocol", "sqlite"}, "unknown option --protocol"},
    {"ATreeOfNoNumber", {"--tree", "uno"}, "--tree takes a tree code"},
};

}  // namespace

// Help and mistakes are told once, with or without a display.
TEST_P(HostProgramHelp, IsPrintedOnce)
{
    // Help is a success: status 0, the text on the standard output and nothing on the standard
    // error.
    const auto [display, help] = GetParam();
    QTemporaryDir dir;
    const HostRun r = RunHost({QString::fromLatin1(help)}, environment(display, dir.path()));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.count(QStringLiteral("Usage: zembal-host")), 1) << r.out.toStdString();
    for (const char *option :
         {"--engine", "--database", "--host", "--port", "--role", "--permission-position", "--tree", "--print-to"})
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(option))) << option;
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// Two displays and two spellings give four tests, such as Offscreen_Help and NoDisplay_H.
INSTANTIATE_TEST_SUITE_P(HostProgram, HostProgramHelp, ::testing::Combine(kDisplays, ::testing::Values("--help", "-h")),
                         [](const ::testing::TestParamInfo<std::tuple<Display, const char *>> &info) {
                             // Converting one side to std::string compares the text; comparing two
                             // char pointers would compare addresses.
                             return displayName(std::get<0>(info.param))
                                    + (std::get<1>(info.param) == std::string("-h") ? "_H" : "_Help");
                         });

// A mistake names the option as typed.
TEST_P(HostProgramMistake, IsToldOnceWithTheHelp)
{
    const auto &[display, c] = GetParam();
    // Adds the command line to a failure's message, as the test's name gives just the case.
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QTemporaryDir dir;
    const HostRun r = RunHost(c.args, environment(display, dir.path()));
    EXPECT_EQ(r.exitCode, 2);
    // The message must open the output, so nothing else, such as a display warning, may come
    // before it.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("zembal-host: ") + QString::fromUtf8(c.told))) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("Usage: zembal-host")), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}

// Ten mistakes on two displays give twenty tests, such as NoDisplay_PortZero.
INSTANTIATE_TEST_SUITE_P(HostProgram, HostProgramMistake, ::testing::Combine(kDisplays, ::testing::ValuesIn(mistakes)),
                         [](const ::testing::TestParamInfo<std::tuple<Display, MistakeCase>> &info) {
                             return displayName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// With no arguments there is neither help to print nor a mistake to tell, so the run gets as far
// as needing a display. It ends with status 2, as a wrong command line does.
TEST(HostProgram, SaysSoWithoutADisplay)
{
    const HostRun r = RunHost({}, NoDisplay());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
}

// The window's size and place are the user's settings, in the settings
// folder: read when the window shows, written when the program ends.
TEST(HostProgram, RemembersTheWindowsSizeAndPlace)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Zembal/zembal-host.conf"));
    {
        QWidget window;
        window.setGeometry(40, 30, 1000, 700);
        // QSettings writes its file at the latest when it is destroyed, so the block makes sure
        // the geometry is on disk before the program starts.
        QSettings settings(file, QSettings::IniFormat);
        SaveWindowPlace(window, settings);
    }
    const QString png = dir.filePath(QStringLiteral("host.png"));
    const HostRun r = RunHost({QStringLiteral("--grab"), png}, Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The picture is as large as the window, so its size shows that the saved 1000 x 700 was
    // applied.
    EXPECT_EQ(QImage(png).size(), QSize(1000, 700));

    QWidget again;
    // Opened after the run has ended, so it reads the file as the program left it.
    QSettings settings(file, QSettings::IniFormat);
    RestoreWindowPlace(again, settings);
    EXPECT_EQ(again.size(), QSize(1000, 700)) << "written back at the end";
}

// A script's report: the tree chosen as a user picks it, the report printed
// into a PDF file as the print button does.
TEST(HostProgram, PrintsTheReportOfATreeIntoAPdfFile)
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("demo.db"));
    const QString pdf = dir.filePath(QStringLiteral("arbol.pdf"));
    const HostRun r = RunHost({QStringLiteral("--database"), database, QStringLiteral("--tree"), QStringLiteral("2"),
                               QStringLiteral("--print-to"), pdf},
                              Offscreen(dir.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFileInfo(pdf).isFile());

    QProcess text;
    // "-" as the output name sends the text to the standard output, where the test reads it;
    // -layout keeps the words of a printed line together.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QString::fromUtf8("Centros de Costo de Producción"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("ARBOL :"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Planta Principal"))) << printed.toStdString();

    QProcess picture;
    // The picture goes to the artifact folder and not to the temporary one, so it can still be
    // looked at after the test. The name has no extension because pdftoppm adds ".png" itself.
    const QString png = QStringLiteral(ZEMBAL_ARTIFACT_DIR) + QStringLiteral("/host-level-report");
    QDir().mkpath(QStringLiteral(ZEMBAL_ARTIFACT_DIR));
    // Draws one page, the first, at 100 dots per inch. With -singlefile no page number is added to
    // the name, which the check below relies on to find the file.
    picture.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    ASSERT_TRUE(picture.waitForFinished(30000));
    // More than two colours means that the page holds more than plain black on white.
    EXPECT_GT(DistinctColours(QImage(png + QStringLiteral(".png"))), 2);
}

namespace {

// A report run that must fail, by its tree or by its file; told is the part of the message that
// doesn't depend on the temporary folder.
struct PrintFailureCase {
    const char *name;
    const char *tree;
    const char *pdf;  // in the test's folder
    const char *told;
};

class HostProgramPrintFailure : public ::testing::TestWithParam<PrintFailureCase> {};

}  // namespace

// A failure of a script's report says why and ends with status 1.
TEST_P(HostProgramPrintFailure, SaysWhyAndEndsWithStatus1)
{
    // The folder is new for each case, so the program first creates its demo database there and
    // fails at the later step under test, the choice of the tree or the printing.
    const PrintFailureCase &c = GetParam();
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("--database"), dir.filePath(QStringLiteral("demo.db")),
                           QStringLiteral("--tree"),     QString::fromLatin1(c.tree),
                           QStringLiteral("--print-to"), dir.filePath(QString::fromLatin1(c.pdf))};
    SCOPED_TRACE(args.join(' ').toStdString());
    const HostRun f = RunHost(args, Offscreen(dir.path()));
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_TRUE(f.err.contains(QString::fromUtf8(c.told))) << f.err.toStdString();
}

// Each case breaks one thing and keeps the other good. Tree 99 is paired with a file that could be
// written, and the missing folder with tree 2, which the report test above prints, so the message
// can be traced to a single cause.
INSTANTIATE_TEST_SUITE_P(HostProgram, HostProgramPrintFailure,
                         ::testing::Values(PrintFailureCase{"ATreeThatIsNotThere", "99", "arbol.pdf",
                                                            "zembal-host: cannot choose tree 99: "},
                                           PrintFailureCase{"AFolderThatIsNotThere", "2", "no/such/folder/arbol.pdf",
                                                            "zembal-host: the report was not printed to "}),
                         [](const ::testing::TestParamInfo<PrintFailureCase> &info) {
                             return std::string(info.param.name);
                         });
