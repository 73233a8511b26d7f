#pragma once
// The pages as comma-separated values (RFC 4180): one record per printed line
// of the pages, in page order. The fields are the columns of the layout, found
// from where the texts of the whole report stand (a left-aligned text by its
// left edge, a right-aligned one by its right edge, a centred one by its
// centre), so a text lands in its column's field whatever else its line
// holds, and a line without a text of a column leaves that field empty.

#include "report/PageStore.h"

#include <QChar>
#include <QStringConverter>

class QIODevice;

void WriteCsv(const PageStore &pages, QIODevice &out, QChar separator, QStringConverter::Encoding encoding);
