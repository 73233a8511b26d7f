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

QString okText()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
}

} // namespace

// Message boxes answer in the user's language: "Aceptar" for a Spanish user,
// "OK" for an English one.
TEST(HostParts, MessageBoxButtonsSpeakTheUsersLanguage)
{
    const struct {
        QLocale locale;
        const char *ok;
    } cases[] = {
        {QLocale(QLocale::Spanish, QLocale::Colombia), "Aceptar"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "OK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QTranslator *translator = LoadQtTranslations(c.locale);
        EXPECT_EQ(okText().remove(u'&'), QString::fromUtf8(c.ok));
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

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

    settings.setValue(QStringLiteral("window/geometry"), QByteArray("no es una geometría"));
    QWidget unread;
    unread.resize(640, 480);
    RestoreWindowPlace(unread, settings);
    EXPECT_EQ(unread.size(), QSize(640, 480));
}
