#pragma once
// A small report over datasets at hand, shared by the report tests.

#include "data/DBClient.h"
#include "report/Bands.h"
#include "report/Printables.h"
#include "report/Report.h"
#include "report/SystemData.h"

#include <QStringList>
#include <memory>

// Customers, their orders and the orders' lines: a master dataset and a
// sub-detail chain of two levels with PrintIfEmpty. Each level is filtered
// from the AfterPrint of the line above and vetoes its print when it shows
// no record. On a page 80 mm long the last customer's order moves to page 2.
class OrdersReport {
public:
    explicit OrdersReport(double pageLength = 80);

    std::unique_ptr<TClientDataSet> customers, orders, lines;
    TComponent owner;
    TQuickRep *report;
    TQRBand *header, *columns, *detail, *summary, *footer;
    TQRSubDetail *orderBand, *lineBand;
    QStringList events;
    int vetoCustomer = 0;

private:
    void log(const char *band, bool printed, TDataSet *ds, const char *field);
};
