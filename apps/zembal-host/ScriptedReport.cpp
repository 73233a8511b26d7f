#include "ScriptedReport.h"

#include "data/DB.h"
#include "forms/Application.h"
#include "forms/Buttons.h"
#include "forms/DBCtrls.h"
#include "forms/Printers.h"

#include <QFileInfo>
#include <QPrinter>
#include <memory>

bool ChooseTree(QWidget *form, int code, QString &error)
{
    auto *list = form->findChild<TDBLookupComboBox *>(QStringLiteral("dblcArbol"));
    TDataSet *trees = list && list->ListSource() ? list->ListSource()->DataSet() : nullptr;
    if (!trees || !trees->Active()) {
        error = QStringLiteral("the window has no list of trees");
        return false;
    }
    const TField *key = trees->FieldByName(list->KeyField());
    for (int row = 0; row < trees->RowCount(); ++row)
        if (trees->RowValue(row, key).toInt() == code && !trees->RowValue(row, key).isNull()) {
            list->setCurrentIndex(row);
            emit list->activated(row);
            return true;
        }
    error = QStringLiteral("the company has no tree %1 of the module's tree identifier").arg(code);
    return false;
}

bool PrintReportTo(QWidget *form, const QString &fileName, QString &error)
{
    auto *print = form->findChild<TSpeedButton *>(QStringLiteral("spbReporte"));
    if (!print) {
        error = QStringLiteral("the window has no print button");
        return false;
    }
    auto pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf->setOutputFormat(QPrinter::PdfFormat);
    pdf->setOutputFileName(QFileInfo(fileName).absoluteFilePath());
    Printer().SetPrinter(std::move(pdf));

    // The launch's failure reaches the default handler, which hands it here.
    QString failure;
    bool failed = false;
    const auto shown = Application.ShowExceptionMessage;
    Application.ShowExceptionMessage = [&](const QString &message) {
        failure = message;
        failed = true;
    };
    print->click();
    Application.ShowExceptionMessage = shown;
    Printer().Reset();
    if (failed)
        error = failure;
    return !failed;
}
