#include "OrdersReport.h"

#include "ReportTestSupport.h"

namespace {

const TQRFont kArial10{"Arial", 10};
const TQRFont kCourier8{"Courier New", 8};

}  // namespace

OrdersReport::OrdersReport(double pageLength)
{
    customers = MemoryDataSet("customers", {{"id", ftInteger}, {"name", ftString, 20}},
                              {{1, "Ana"}, {2, "Beto"}, {3, "Carla"}});
    orders = MemoryDataSet("orders", {{"customer", ftInteger}, {"number", ftInteger}}, {{1, 100}, {1, 101}, {3, 300}});
    lines = MemoryDataSet("lines", {{"order_no", ftInteger}, {"item", ftString, 20}},
                          {{100, "tornillo"}, {100, "tuerca"}, {300, "arandela"}});
    orders->SetFiltered(true);
    lines->SetFiltered(true);

    report = new TQuickRep(&owner);
    report->Page().PaperWidth = 120;
    report->Page().PaperLength = pageLength;
    report->SetOptions(FirstPageHeader | LastPageFooter);
    report->SetPrintIfEmpty(false);
    report->SetDataSet(customers.get());
    report->SetReportTitle("Pedidos");

    header = new TQRBand(&owner, report, {.name = "header", .bandType = rbPageHeader, .height = 10});
    new TQRLabel(&owner, header,
                 {.left = 0, .top = 1, .width = 30, .height = 5, .font = {"Arial", 10, fsBold}, .caption = "Clientes"});
    new TQRSysData(&owner, header,
                   {.left = 70,
                    .top = 1,
                    .width = 20,
                    .height = 5,
                    .font = kArial10,
                    .alignment = taRightJustify,
                    .data = qrsPageNumber});
    columns = new TQRBand(&owner, report, {.name = "columns", .bandType = rbColumnHeader, .height = 5});
    new TQRLabel(&owner, columns, {.left = 0, .top = 0.5, .width = 20, .height = 4, .caption = "Nombre"});
    new TQRLabel(&owner, columns,
                 {.left = 60,
                  .top = 0.5,
                  .width = 20,
                  .height = 4,
                  .alignment = taRightJustify,
                  .autoSize = false,
                  .caption = "Código"});
    detail = new TQRBand(&owner, report, {.name = "detail", .bandType = rbDetail, .height = 6});
    new TQRDBText(&owner, detail,
                  {.left = 0, .top = 0.5, .width = 40, .height = 5, .dataSet = customers.get(), .dataField = "name"});
    new TQRDBText(&owner, detail,
                  {.left = 60,
                   .top = 0.5,
                   .width = 20,
                   .height = 5,
                   .alignment = taRightJustify,
                   .dataSet = customers.get(),
                   .dataField = "id"});
    orderBand = new TQRSubDetail(
        &owner, report,
        {.name = "orders", .height = 5, .master = report, .dataSet = orders.get(), .printIfEmpty = true});
    new TQRDBText(&owner, orderBand,
                  {.left = 5,
                   .top = 0.5,
                   .width = 20,
                   .height = 4,
                   .font = kCourier8,
                   .dataSet = orders.get(),
                   .dataField = "number"});
    lineBand = new TQRSubDetail(
        &owner, report,
        {.name = "lines", .height = 4, .master = orderBand, .dataSet = lines.get(), .printIfEmpty = true});
    new TQRDBText(&owner, lineBand,
                  {.left = 10,
                   .top = 0.5,
                   .width = 30,
                   .height = 3.5,
                   .font = kCourier8,
                   .dataSet = lines.get(),
                   .dataField = "item"});
    summary = new TQRBand(&owner, report, {.name = "summary", .bandType = rbSummary, .height = 6});
    new TQRLabel(&owner, summary, {.left = 0, .top = 1, .width = 40, .height = 5, .caption = "Clientes impresos:"});
    new TQRSysData(&owner, summary, {.left = 50, .top = 1, .width = 10, .height = 5, .data = qrsDetailCount});
    footer = new TQRBand(&owner, report, {.name = "footer", .bandType = rbPageFooter, .height = 8});
    new TQRLabel(&owner, footer, {.left = 0, .top = 1, .width = 10, .height = 4, .caption = "Pie"});
    new TQRSysData(&owner, footer, {.left = 20, .top = 1, .width = 10, .height = 4, .data = qrsPageNumber});

    detail->AfterPrint = [this](TQRCustomBand *, bool printed) {
        log("detail", printed, customers.get(), "name");
        orders->SetFilter(QStringLiteral("customer = %1").arg(customers->FieldByName("id")->AsInteger()));
    };
    orderBand->BeforePrint = [this](TQRCustomBand *, bool &print) {
        events << ">orders";
        print = orders->RecordCount() > 0;
    };
    orderBand->AfterPrint = [this](TQRCustomBand *, bool printed) {
        log("orders", printed, orders.get(), "number");
        const TField *number = orders->FieldByName("number");
        lines->SetFilter(number->IsNull() ? QStringLiteral("order_no < 0")
                                          : QStringLiteral("order_no = %1").arg(number->AsInteger()));
    };
    lineBand->BeforePrint = [this](TQRCustomBand *, bool &print) {
        events << ">lines";
        print = lines->RecordCount() > 0;
    };
    lineBand->AfterPrint = [this](TQRCustomBand *, bool printed) { log("lines", printed, lines.get(), "item"); };
    detail->BeforePrint = [this](TQRCustomBand *, bool &print) {
        events << ">detail";
        if (vetoCustomer && customers->FieldByName("id")->AsInteger() == vetoCustomer)
            print = false;
    };
}

void OrdersReport::log(const char *band, bool printed, TDataSet *ds, const char *field)
{
    events << QString::fromUtf8(band) + (printed ? "+" : "-") + ds->FieldByName(field)->AsString();
}
