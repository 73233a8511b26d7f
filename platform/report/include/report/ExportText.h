#pragma once
// The pages as plain text. Each printed line of a page is one line of text;
// each text stands at the character column of its position on the page, on
// one fixed pitch for the page (the characters' most common width), and a
// right-aligned text ends at its right edge's column. Pages are separated by
// a form feed.

#include "report/PageStore.h"

#include <QStringConverter>

class QIODevice;

void WriteText(const PageStore &pages, QIODevice &out, QStringConverter::Encoding encoding);

// The text of one page, its lines ended by line feeds.
QString PageText(const PageStore &pages, int page);
