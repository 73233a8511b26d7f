// The module's exported entries, driven through the library loaded at run
// time as a host loads it.

#include "CGnosgar.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "rtl/Exceptions.h"
#include "server/ZGnOsgarDb.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

struct Entries {
    decltype(&ZVeLoadDll) load;
    decltype(&ZVeLoadDllW) loadW;
    decltype(&ZVeUnLoadDll) unload;
    decltype(&getServerGuidNet) guidNet;
    decltype(&getServerNameNet) nameNet;
    decltype(&getServerPublicT) publicT;
    decltype(&getServerGuidNetW) guidNetW;
    decltype(&getServerNameNetW) nameNetW;
    decltype(&getServerPublicTW) publicTW;
    decltype(&CambiarAltura) altura;
    decltype(&CambiarTamano) tamano;
    decltype(&CambiarTamanoW) tamanoW;
};

template <class F>
F entry(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    EXPECT_NE(p, nullptr) << name;
    return reinterpret_cast<F>(p);
}

const Entries &lib()
{
    static const Entries e = [] {
        void *h = dlopen(CGNOSGAR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!h)
            ADD_FAILURE() << dlerror();
        return Entries{
            entry<decltype(&ZVeLoadDll)>(h, "ZVeLoadDll"),
            entry<decltype(&ZVeLoadDllW)>(h, "ZVeLoadDllW"),
            entry<decltype(&ZVeUnLoadDll)>(h, "ZVeUnLoadDll"),
            entry<decltype(&getServerGuidNet)>(h, "getServerGuidNet"),
            entry<decltype(&getServerNameNet)>(h, "getServerNameNet"),
            entry<decltype(&getServerPublicT)>(h, "getServerPublicT"),
            entry<decltype(&getServerGuidNetW)>(h, "getServerGuidNetW"),
            entry<decltype(&getServerNameNetW)>(h, "getServerNameNetW"),
            entry<decltype(&getServerPublicTW)>(h, "getServerPublicTW"),
            entry<decltype(&CambiarAltura)>(h, "CambiarAltura"),
            entry<decltype(&CambiarTamano)>(h, "CambiarTamano"),
            entry<decltype(&CambiarTamanoW)>(h, "CambiarTamanoW"),
        };
    }();
    return e;
}

struct Bstr {
    explicit Bstr(const QString &s)
        : b(SysAllocStringLen(reinterpret_cast<const char16_t *>(s.utf16()), uint32_t(s.size())))
    {}
    ~Bstr() { SysFreeString(b); }
    BSTR b;
};

enum class Kind { Bstr, Wide };

const QString kPassword = QStringLiteral("secreto-7Hq");

// The demo database that the main form signs on to, made once for the tests
// by the server library; the server runs in the test's process.
QTemporaryDir *databaseDir = nullptr;
QString demoDatabase;

// Starts with the given free parameter text and client version text.
ZHWND startWith(Kind kind, const QString &params, const QString &version = QStringLiteral("1.0;2026-12-27"),
                ZHWND host = 0, const QString &alias = demoDatabase)
{
    const QStringList texts = {"SQLITE", alias, "localhost", "ADMIN", kPassword, "1", params, version};
    if (kind == Kind::Wide) {
        auto w = [&](int i) { return reinterpret_cast<const char16_t *>(texts[i].utf16()); };
        return lib().loadW(host, w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7));
    }
    std::vector<std::unique_ptr<Bstr>> b;
    for (const QString &t : texts)
        b.push_back(std::make_unique<Bstr>(t));
    return lib().load(host, b[0]->b, b[1]->b, b[2]->b, b[3]->b, b[4]->b, b[5]->b, b[6]->b, b[7]->b);
}

QStringList componentNames()
{
    QStringList names;
    for (int i = 0; i < Application.ComponentCount(); ++i)
        names << Application.Components(i)->Name();
    return names;
}

QWidget *mainForm()
{
    for (int i = 0; i < Application.ComponentCount(); ++i)
        if (Application.Components(i)->Name() == "frmGnOsgar")
            return dynamic_cast<QWidget *>(Application.Components(i));
    return nullptr;
}

const QStringList kCreationOrder = {"DtmGnOsgar", "frmGnOsgar", "FrmBusqNivel", "frmFerulAdd", "RptGnOSgar"};

class Entry : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        databaseDir = new QTemporaryDir;
        demoDatabase = databaseDir->filePath(QStringLiteral("demo.db"));
        SignOn signOn;
        signOn.protocol = QStringLiteral("SQLITE");
        signOn.alias = demoDatabase;
        CreateDatabase(signOn, true);
    }
    static void TearDownTestSuite()
    {
        delete databaseDir;
        databaseDir = nullptr;
    }

    void TearDown() override
    {
        Application.BeforeCreateForm = nullptr;
        lib().unload();
        ASSERT_EQ(Application.ComponentCount(), 0);
    }
};

std::string kindName(Kind kind)
{
    return kind == Kind::Bstr ? "Bstr" : "Wide";
}

const auto kKinds = ::testing::Values(Kind::Bstr, Kind::Wide);

// A table of texts, each passed once as a BSTR and once as a wide text.
template <class Case>
class EntryTable : public Entry, public ::testing::WithParamInterface<std::tuple<Kind, Case>> {
protected:
    static Kind kind() { return std::get<0>(EntryTable::GetParam()); }
    static const Case &textCase() { return std::get<1>(EntryTable::GetParam()); }
};

template <class Case>
std::string entryRowName(const ::testing::TestParamInfo<std::tuple<Kind, Case>> &info)
{
    return kindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

struct ParamsCase {
    const char *name;
    const char16_t *params;
    QStringList entries;
    const char16_t *hpv;
};

using EntryParams = EntryTable<ParamsCase>;

const ParamsCase paramsCases[] = {
    {"ThreeWords", u"A1 PROG Título", {"A1", "PROG", "Título"}, u""},
    {"QuotedWords", u"A1 PROG \"Asociación de Niveles\"", {"A1", "PROG", "Asociación de Niveles"}, u""},
    {"QuotedAndThenAndes",
     u"A1 PROG Título \"AND x = 1\" ANDES",
     {"A1", "PROG", "Título", "AND x = 1", "ANDES"},
     u"ANDES"},
    {"BlanksBetween", u"A1   PROG", {"A1", "PROG"}, u""},
    {"LeadingBlank", u" A1 PROG", {"", "A1", "PROG"}, u""},
    {"LeadingBlanks", u"   A1 PROG", {"", "A1", "PROG"}, u""},
    {"EmptyQuotes", u"A1 \"\" B", {"A1", "", "B"}, u""},
    {"UnclosedQuote", u"\"sin cierre", {"", "sin", "cierre"}, u""},
    {"QuotesInsideAWord", u"ab\"c d\"e f", {"abc d", "e", "f"}, u""},
    {"LowerCaseAndFirst", u"and x = 1", {"and", "x", "=", "1"}, u"and"},
    {"Tabs", u"\tA1\t PROG", {"A1", "PROG"}, u""},
    {"TabInsideAWord", u"A1\tB C", {"A1\tB", "C"}, u""},
    {"BlanksInsideQuotes", u"\"  dentro  \" x", {"dentro", "x"}, u""},
    {"QuoteAtTheEnd", u"abc\"", {"", "abc"}, u""},
    {"And1ThenAndes", u"AND1 x andes", {"AND1", "x", "andes"}, u"andes"},
    {"BlanksOnly", u"   ", {}, u"   "},
    {"Empty", u"", {}, u""},
};

}  // namespace

TEST_P(EntryParams, FreeParameterTextSplitsIntoTheList)
{
    const ParamsCase &c = textCase();
    const QString params = QString::fromUtf16(c.params);
    SCOPED_TRACE((kind() == Kind::Bstr ? "BSTR «" : "W «") + params.toStdString() + "»");
    startWith(kind(), params);
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ(gSlParams->Items(), c.entries);
    EXPECT_EQ(gStParHpv, QString::fromUtf16(c.hpv));
}

INSTANTIATE_TEST_SUITE_P(Entry, EntryParams, ::testing::Combine(kKinds, ::testing::ValuesIn(paramsCases)),
                         entryRowName<ParamsCase>);

namespace {

struct VersionCase {
    const char *name;
    const char *text, *version, *date;
};

using EntryVersion = EntryTable<VersionCase>;

const VersionCase versionCases[] = {
    {"VersionAndDate", "V;F", "V", "F"}, {"VersionOnly", "V", "V", ""}, {"DateOnly", ";F", "", "F"},
    {"EmptyDate", "V;", "V", ""},        {"Empty", "", "", ""},         {"SemicolonInTheDate", "V;F;G", "V", "F;G"},
};

}  // namespace

TEST_P(EntryVersion, VersionAndDateSplitAtTheFirstSemicolon)
{
    const VersionCase &c = textCase();
    SCOPED_TRACE(c.text);
    startWith(kind(), "A1 P T", QString::fromUtf8(c.text));
    EXPECT_EQ(gStVersionCliente, QString::fromUtf8(c.version));
    EXPECT_EQ(gStFechaCliente, QString::fromUtf8(c.date));
}

INSTANTIATE_TEST_SUITE_P(Entry, EntryVersion, ::testing::Combine(kKinds, ::testing::ValuesIn(versionCases)),
                         entryRowName<VersionCase>);

TEST_F(Entry, StartStoresTheSignOnAndTheIdentity)
{
    const ZHWND handle = startWith(Kind::Wide, "A1 P T", "1.0;hoy", 4242);
    EXPECT_EQ(gHandleTareas, WId(4242));
    EXPECT_EQ(Application.Handle, WId(4242));
    EXPECT_EQ(gStProtocolo, "SQLITE");
    EXPECT_EQ(gStAliasCnx, demoDatabase);
    EXPECT_EQ(gStParSrv, "localhost");
    EXPECT_EQ(gStParUsu, "ADMIN");
    EXPECT_EQ(gStParPas, kPassword);
    EXPECT_EQ(gStParEmp, "1");
    EXPECT_EQ(gStServerGUID, QString::fromUtf16(ZGNOSGAR_SERVER_GUID));
    EXPECT_EQ(gStServerName, "ZGnOsgar.ZGnOsgarDmr");
    EXPECT_EQ(gStServerNameNet, "ZGnOsgarBD.ZGnOsgar");
    EXPECT_EQ(gStServerGUIDNet.size(), 38);
    EXPECT_TRUE(
        QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(gStServerGUIDNet).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(gStPublicKeyToken).hasMatch());

    QWidget *form = mainForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(handle, ZHWND(form->winId()));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Entry, NullTextsAreEmpty)
{
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    // Stored as empty texts; with no database named, the sign-on fails.
    EXPECT_NE(lib().loadW(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ZHWND(0));
    EXPECT_EQ(gStProtocolo, QString());
    EXPECT_EQ(gStAliasCnx, QString());
    EXPECT_EQ(gStParHpv, QString());
    EXPECT_EQ(gSlParams->Count(), 0);
    lib().unload();
    EXPECT_NE(lib().load(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ZHWND(0));
    EXPECT_EQ(gStParPas, QString());
    EXPECT_EQ(gStVersionCliente, QString());
    EXPECT_EQ(presenter.Messages.size(), 2u);
}

namespace {

class EntryKind : public Entry, public ::testing::WithParamInterface<Kind> {};

}  // namespace

// The failing sign-on of the main form's creation is shown by the default
// handler; the start goes on and returns the main window.
TEST_P(EntryKind, AFailedSignOnIsShownWithoutThePasswordAndTheStartGoesOn)
{
    TRecordingPresenter presenter;
    TPresenterScope scope(presenter);
    const QString missing = databaseDir->filePath(QStringLiteral("no-existe.db"));
    const ZHWND handle = startWith(GetParam(), "A1 P T", "1.0;2026-12-27", 0, missing);
    ASSERT_EQ(presenter.Messages.size(), 1u);
    const TMessageRequest &shown = presenter.Messages[0];
    EXPECT_EQ(shown.kind, TMessageKind::Exception);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("Sign-on"))) << shown.text.toStdString();
    EXPECT_FALSE(shown.text.contains(kPassword)) << shown.text.toStdString();
    presenter.Clear();
    EXPECT_EQ(componentNames(), kCreationOrder);
    ASSERT_NE(mainForm(), nullptr);
    EXPECT_EQ(handle, ZHWND(mainForm()->winId()));
    lib().tamano(640, 480);
    EXPECT_EQ(mainForm()->size(), QSize(640, 480));
    EXPECT_FALSE(QFileInfo::exists(missing));
    lib().unload();
    EXPECT_EQ(Application.ComponentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Entry, EntryKind, kKinds,
                         [](const ::testing::TestParamInfo<Kind> &info) { return kindName(info.param); });

TEST_F(Entry, BlankParametersLeaveAnEmptyListNotAnEarlierOne)
{
    startWith(Kind::Wide, "A1 PROG Título");
    startWith(Kind::Wide, "  ");
    ASSERT_NE(gSlParams, nullptr);
    EXPECT_EQ(gSlParams->Count(), 0);
    EXPECT_EQ(gSlParams->Value(2), QString());
}

TEST_F(Entry, LongParameterTextSplitsWhole)
{
    QString params;
    QStringList expected;
    for (int i = 0; params.size() < 200000; ++i) {
        expected << QStringLiteral("p%1").arg(i);
        params += expected.back() + u' ';
    }
    params += QStringLiteral("\"AND final\"");
    expected << "AND final";
    startWith(Kind::Bstr, params);
    EXPECT_EQ(gSlParams->Items(), expected);
    EXPECT_EQ(gStParHpv, "AND final");
}

TEST_F(Entry, CreatesInOrderAndFreesInReverse)
{
    startWith(Kind::Wide, "A1 P T");
    EXPECT_EQ(componentNames(), kCreationOrder);

    QStringList freed;
    for (int i = 0; i < Application.ComponentCount(); ++i) {
        auto *obj = dynamic_cast<QObject *>(Application.Components(i));
        ASSERT_NE(obj, nullptr);
        const QString name = Application.Components(i)->Name();
        QObject::connect(obj, &QObject::destroyed, [&freed, name] { freed << name; });
    }
    lib().unload();
    QStringList reverse(kCreationOrder.rbegin(), kCreationOrder.rend());
    EXPECT_EQ(freed, reverse);
    EXPECT_EQ(Application.ComponentCount(), 0);
}

TEST_F(Entry, StopTwiceOrBeforeStartDoesNothing)
{
    lib().unload();
    lib().unload();
    startWith(Kind::Wide, "A1 P T");
    lib().unload();
    lib().unload();
    EXPECT_EQ(Application.ComponentCount(), 0);
    // The stop leaves the globals and the list alone.
    EXPECT_EQ(gSlParams->Items(), (QStringList{"A1", "P", "T"}));
}

TEST_F(Entry, StartWhileStartedKeepsOneSet)
{
    startWith(Kind::Wide, "A1 P T");
    QPointer<QWidget> first = mainForm();
    const ZHWND second = startWith(Kind::Bstr, "B2 Q U");
    EXPECT_EQ(componentNames(), kCreationOrder);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second, ZHWND(mainForm()->winId()));
    EXPECT_EQ(gSlParams->Items(), (QStringList{"B2", "Q", "U"}));
}

TEST_F(Entry, FailedCreationLeavesLaterInstancesUncreated)
{
    Application.BeforeCreateForm = [](const char *className) {
        if (QByteArray(className) == "TFrmBusqNivel")
            throw Exception("sin recursos");
    };
    EXPECT_THROW(startWith(Kind::Wide, "A1 P T"), Exception);
    EXPECT_EQ(componentNames(), (QStringList{"DtmGnOsgar", "frmGnOsgar"}));

    // The main form exists but the module is not started: sizing does nothing.
    QWidget *form = mainForm();
    const QSize before = form->size();
    lib().tamano(640, 480);
    lib().altura(300);
    EXPECT_EQ(form->size(), before);
}

TEST_F(Entry, SizingReachesTheMainFormOnlyWhileStarted)
{
    lib().tamano(640, 480);
    lib().altura(300);
    ZWideString abc = ZWideStringNew(u"abc", 3);
    EXPECT_NO_THROW(lib().tamanoW(abc, abc));

    startWith(Kind::Wide, "A1 P T");
    QWidget *form = mainForm();
    lib().tamano(640, 480);
    EXPECT_EQ(form->size(), QSize(640, 480));
    lib().altura(300);
    EXPECT_EQ(form->size(), QSize(640, 300));

    ZWideString w800 = ZWideStringNew(u"800", 3);
    ZWideString h600 = ZWideStringNew(u"0x258", 5);
    lib().tamanoW(w800, h600);
    EXPECT_EQ(form->size(), QSize(800, 600));
    // The caller's references stay valid.
    EXPECT_EQ(QString::fromUtf16(ZWideStringData(w800)), "800");

    for (auto [a, b] : {std::pair{w800, abc}, std::pair{abc, w800}}) {
        try {
            lib().tamanoW(a, b);
            ADD_FAILURE() << "no EConvertError";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
        }
        EXPECT_EQ(form->size(), QSize(800, 600));
    }

    lib().unload();
    lib().tamano(100, 100);
    lib().tamanoW(w800, w800);
    ZWideStringRelease(abc);
    ZWideStringRelease(w800);
    ZWideStringRelease(h600);
}

namespace {

struct IdentityCase {
    const char *name;
    decltype(&getServerGuidNet) Entries::*bstr;
    decltype(&getServerGuidNetW) Entries::*wide;
    const char16_t *expected;
};

class EntryIdentity : public Entry, public ::testing::WithParamInterface<IdentityCase> {};

}  // namespace

TEST_P(EntryIdentity, IsConstantStartedOrNot)
{
    const IdentityCase &c = GetParam();
    const auto bstr = lib().*c.bstr;
    const auto wide = lib().*c.wide;
    auto check = [&] {
        BSTR one = bstr();
        BSTR two = bstr();
        ASSERT_NE(one, nullptr);
        EXPECT_NE(one, two) << "each call returns a fresh copy";
        EXPECT_EQ(QString::fromUtf16(one, SysStringLen(one)), QString::fromUtf16(c.expected));
        SysFreeString(one);
        SysFreeString(two);

        const char16_t *first = nullptr, *again = nullptr;
        wide(&first);
        wide(&again);
        EXPECT_EQ(first, again);
        EXPECT_EQ(QString::fromUtf16(first), QString::fromUtf16(c.expected));
    };
    check();
    startWith(Kind::Bstr, "A1 P T");
    check();
    lib().unload();
    check();
}

INSTANTIATE_TEST_SUITE_P(
    Entry, EntryIdentity,
    ::testing::Values(IdentityCase{"GuidNet", &Entries::guidNet, &Entries::guidNetW, ZGNOSGAR_SERVER_GUID_NET},
                      IdentityCase{"NameNet", &Entries::nameNet, &Entries::nameNetW, u"ZGnOsgarBD.ZGnOsgar"},
                      IdentityCase{"PublicKeyToken", &Entries::publicT, &Entries::publicTW, ZGNOSGAR_PUBLIC_KEY_TOKEN}),
    [](const ::testing::TestParamInfo<IdentityCase> &info) { return std::string(info.param.name); });
