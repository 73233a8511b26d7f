#pragma once
// The printed lines of a page: its texts grouped by their vertical ranges and
// read top to bottom, left to right. The text and comma-separated exports
// write these lines; the HTML export and the search read texts in this order.

#include "report/PageStore.h"

#include <cstdint>
#include <vector>

struct TextLine {
    Micro top = 0;  // the vertical range of the line's first text
    Micro bottom = 0;
    std::vector<uint32_t> items;  // indexes into the page's items, left to right
};

// Where a text's characters start and end on the page, by its alignment in
// its box.
Micro TextStart(const PageItem &item);
Micro TextEnd(const PageItem &item);

// The lines of a page of the store. A text's vertical range is that of its
// characters (its style's ascent and descent from the top of its box, or the
// box when the style has no metrics); texts whose ranges overlap by more than
// half of the shorter one share a line; texts of blanks only belong to none.
std::vector<TextLine> TextLinesOf(const PageStore &pages, int page);
