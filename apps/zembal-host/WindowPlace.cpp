#include "zembal-host/WindowPlace.h"

#include <QSettings>
#include <QWidget>

namespace {

const char kKey[] = "window/geometry";

}  // namespace

void RestoreWindowPlace(QWidget &window, const QSettings &settings)
{
    const QByteArray saved = settings.value(QLatin1String(kKey)).toByteArray();
    if (!saved.isEmpty())
        window.restoreGeometry(saved);
}

void SaveWindowPlace(const QWidget &window, QSettings &settings)
{
    settings.setValue(QLatin1String(kKey), window.saveGeometry());
}
