#pragma once
// Writes a file whole or not at all.

#include <QString>
#include <functional>

class QIODevice;

// Runs write on a temporary file beside fileName, which then takes the file's
// place; until then an existing file stays as it was. Raises EReportError
// with the system's reason when the file cannot be written (a folder that
// does not exist, no permission, a full disk); an exception that write raises
// passes on, and the temporary file is removed either way.
void SaveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);
