#pragma once
// The record loop of a report and its pagination, into a page store.
//
// The order of events:
// 1. The page header (on the first page only with FirstPageHeader) and the
//    column header open every page.
// 2. The master dataset from its first row to its last: for each row the
//    sub-detail bands of the report with PrintBefore, the detail band, then
//    the report's other sub-detail bands. With no row and PrintIfEmpty, the
//    detail band and the sub-detail bands run once; without, not at all.
// 3. A sub-detail band runs over its dataset's records: for each record its
//    own PrintBefore sub-details, the band, its other sub-details; with no
//    record and PrintIfEmpty, all of that once.
// 4. Every print attempt of an enabled band: BeforePrint (may veto), the
//    print, AfterPrint (printed or vetoed).
// 5. The summary after the last row; the page footer at the foot of every
//    page (the last only with LastPageFooter).
//
// A band that does not fit what is left of the page starts a new page first;
// a band with LinkBand asks for room for itself and its chain of linked bands.
// On a page that holds nothing but its header bands, a band prints even when
// it does not fit (cut at the page's foot), so a chain taller than a page
// starts a new page once and never loops.

#include "report/PageStore.h"

#include <memory>

class TQuickRep;

// Generates the pages of report; raises what its band events and datasets
// raise, and then leaves nothing behind.
std::shared_ptr<PageStore> GenerateReport(TQuickRep &report);
