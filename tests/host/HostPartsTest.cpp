// The host's parts that work in the test's own process: Qt's translations
// and the window's place between runs.

#include "zembal-host/QtTranslations.h"
#include "zembal-host/WindowPlace.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A button gets its text when it is created, so a new box is built on each call to pick up the
// translations installed at that moment.
QString okText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
}

}  // namespace

namespace {

struct LanguageCase {
    const char *name;
    QLocale locale;
    const char *ok;
};

class HostPartsLanguage : public ::testing::TestWithParam<LanguageCase> {};

}  // namespace

// Message boxes answer in the user's language: "Aceptar" for a Spanish user,
// "OK" for an English one.
TEST_P(HostPartsLanguage, MessageBoxButtonsSpeakTheUsersLanguage)
{
    const LanguageCase &c = GetParam();
    QTranslator *translator = LoadQtTranslations(c.locale);
    EXPECT_EQ(okText().remove(u'&'), QString::fromUtf8(c.ok));
    // The loader may return null, and the test accepts that as long as the button's text is right.
    // A translator that was installed is removed from the application before it is deleted, so the
    // next language starts without it.
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostParts, HostPartsLanguage,
    ::testing::Values(LanguageCase{"Spanish", QLocale(QLocale::Spanish, QLocale::Colombia), "Aceptar"},
                      LanguageCase{"English", QLocale(QLocale::English, QLocale::UnitedStates), "OK"}),
    [](const ::testing::TestParamInfo<LanguageCase> &info) { return std::string(info.param.name); });

// Three states of the settings are tried in turn: no saved place, a saved one, and bytes that are
// not a geometry. The first and the last leave the widget at its own size.
TEST(HostParts, TheWindowComesBackWithItsSizeAndPlace)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("zembal-host.conf")), QSettings::IniFormat);
    QWidget fresh;
    fresh.resize(640, 480);
    RestoreWindowPlace(fresh, settings);
    EXPECT_EQ(fresh.size(), QSize(640, 480)) << "never saved: its own size";

    QWidget window;
    window.setGeometry(120, 90, 900, 650);
    SaveWindowPlace(window, settings);
    QWidget again;
    RestoreWindowPlace(again, settings);
    EXPECT_EQ(again.geometry(), window.geometry());

    // Overwrites the good value saved above. If the restore read another key, it would find 900 x
    // 650 there and the size check would fail.
    settings.setValue(QStringLiteral("window/geometry"), QByteArray("no es una geometría"));
    QWidget unread;
    unread.resize(640, 480);
    RestoreWindowPlace(unread, settings);
    EXPECT_EQ(unread.size(), QSize(640, 480));
}
