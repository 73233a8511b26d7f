#include "report/SaveFile.h"

#include "rtl/Exceptions.h"

#include <QDir>
#include <QSaveFile>

void SaveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    const auto refuse = [&](const QString &reason) {
        throw EReportError(
            QStringLiteral("The file \"%1\" could not be saved: %2").arg(QDir::toNativeSeparators(fileName), reason));
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        refuse(file.errorString());
    write(file);
    if (file.error() != QFileDevice::NoError)
        refuse(file.errorString());
    if (!file.commit())
        refuse(file.errorString());
}
