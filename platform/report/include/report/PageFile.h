#pragma once
// The report's own page file (extension QRP): the pages of a page store as
// they are (texts with their styles and boxes, lines, rectangles, pictures,
// the page sizes), to be shown again by the preview. A store read back and
// written again gives the same bytes.
//
// The file is a versioned binary format, big-endian through QDataStream: a
// header (magic "ZQRP", format version, reserved flags), the title, the
// styles, the pictures (PNG), then the pages with their characters and
// items. A reader refuses a file of a newer format. Every count is checked
// against the bytes that remain before anything is allocated for it, and every
// value against its range, so a damaged file gives a clear error and never a
// crash or an unbounded allocation.

#include "report/PageStore.h"

#include <QString>
#include <QtGlobal>

class QIODevice;

// The format this program writes and the newest it reads.
constexpr quint16 kPageFileVersion = 1;
// The extension of page files, without the dot.
inline constexpr char16_t kPageFileExtension[] = u"QRP";

void WritePageFile(const PageStore &pages, QIODevice &out);
// Raises EReportError saying what is wrong with the file.
PageStore ReadPageFile(QIODevice &in);
// The same, in memory.
QByteArray PageFileBytes(const PageStore &pages);
PageStore PageStoreFromBytes(const QByteArray &bytes);

// The file replaced whole or not at all; raises EReportError with the
// system's reason.
void SavePageFile(const PageStore &pages, const QString &fileName);
// Raises EReportError naming the file and what is wrong with it.
PageStore LoadPageFile(const QString &fileName);
