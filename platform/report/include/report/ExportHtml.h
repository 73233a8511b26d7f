#pragma once
// The pages as one HTML document: each page a block of its size in which the
// texts stand at their places in millimetres, in reading order, every text
// escaped. The document declares its encoding and is well-formed XML too.

#include "report/PageStore.h"

#include <QStringConverter>

class QIODevice;

void WriteHtml(const PageStore &pages, QIODevice &out, QStringConverter::Encoding encoding);
