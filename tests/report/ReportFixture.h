#pragma once
// Page stores made by hand for the preview's tests and benchmarks: pages laid
// out as the level association report prints them (a landscape letter page,
// the company header with its logo, the column heads and rules, level lines
// in Courier 8, the footer).

#include "report/PageStore.h"

#include <QString>

namespace ReportFixture {

// `pages` pages of `lines` level lines each; the level lines of page p
// name "NIVEL <p>-<line>" so that a search can find any page.
PageStore LevelReport(int pages, int lines = 30);

}  // namespace ReportFixture
