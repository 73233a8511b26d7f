#pragma once
// The bands of a report: page header, column header, detail, sub-detail,
// summary and page footer. A band prints its printables at its place on the
// page; its events run around every print attempt:
// - BeforePrint(Sender, PrintBand): PrintBand is true on entry; the value the
//   handler leaves decides whether the band prints.
// - AfterPrint(Sender, BandPrinted): after every attempt, printed or vetoed.
// An exception raised by a handler ends the generation and reaches the caller.
//
// Bands are declared as data, one TQRBandDef each:
//   {.name = "PageHeaderBand1", .bandType = rbPageHeader, .height = 24.61}
//   {.name = "QRBndNiv2", .height = 4.50, .master = QRBndNiv1,
//    .dataSet = QryNivel2, .linkBand = QRBndNiv1, .printIfEmpty = true}

#include "data/DB.h"
#include "forms/Application.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class TQRPrintable;
class TQuickRep;
class TQRCustomBand;

enum TQRBandType { rbPageHeader, rbColumnHeader, rbDetail, rbSubDetail, rbSummary, rbPageFooter };

struct TQRBandDef {
    QString name{};
    TQRBandType bandType = rbDetail;
    double height = 0;  // millimetres
    bool enabled = true;
    // Asks, before the band prints, for room for itself and the chain of
    // bands it links to (each band's LinkBand in turn); a new page starts
    // when the page has less.
    TQRCustomBand *linkBand = nullptr;
    // Sub-detail bands: their records follow each record of master (the
    // report or another band).
    TComponent *master = nullptr;
    TDataSet *dataSet = nullptr;
    bool printBefore = false;   // before the master's band instead of after it
    bool printIfEmpty = false;  // once when the dataset shows no record
};

class TQRCustomBand : public TComponent {
public:
    // Owned by owner (the report form), printed by report.
    TQRCustomBand(TComponent *owner, TQuickRep *report, const TQRBandDef &def);
    ~TQRCustomBand() override;

    TQuickRep *ParentReport() const { return report_; }
    TQRBandType BandType() const { return bandType_; }
    double Height() const { return height_; }
    void SetHeight(double mm) { height_ = mm; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    TQRCustomBand *LinkBand() const { return linkBand_; }
    void SetLinkBand(TQRCustomBand *band) { linkBand_ = band; }

    // Its printables in the order they were created, which is the order they
    // paint in.
    const std::vector<TQRPrintable *> &Printables() const { return printables_; }

    std::function<void(TQRCustomBand *Sender, bool &PrintBand)> BeforePrint;
    std::function<void(TQRCustomBand *Sender, bool BandPrinted)> AfterPrint;

protected:
    TQRBandType bandType_;

private:
    friend class TQRPrintable;
    friend class TQuickRep;
    TQuickRep *report_;
    double height_;
    bool enabled_;
    TQRCustomBand *linkBand_;
    std::vector<TQRPrintable *> printables_;
};

class TQRBand : public TQRCustomBand {
public:
    TQRBand(TComponent *owner, TQuickRep *report, const TQRBandDef &def);
    void SetBandType(TQRBandType type) { bandType_ = type; }
};

// A band over the records of its own dataset, printed for each record of its
// master: its dataset from the first record to the last, each record followed
// by the sub-detail bands whose master it is; with PrintIfEmpty, once when the
// dataset is missing, closed or shows no record.
class TQRSubDetail : public TQRCustomBand {
public:
    TQRSubDetail(TComponent *owner, TQuickRep *report, const TQRBandDef &def);

    TComponent *Master() const { return master_; }
    void SetMaster(TComponent *master) { master_ = master; }
    TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet *dataSet) { dataSet_ = dataSet; }
    bool PrintBefore() const { return printBefore_; }
    void SetPrintBefore(bool on) { printBefore_ = on; }
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool on) { printIfEmpty_ = on; }

private:
    friend class TQuickRep;
    TComponent *master_;
    QPointer<TDataSet> dataSet_;
    bool printBefore_;
    bool printIfEmpty_;
};
