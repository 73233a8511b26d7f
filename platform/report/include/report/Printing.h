#pragma once
// Pages of a page store on a printer (a real one, or a PDF file).
//
// Each page goes on paper of its own size, its top left corner on the
// paper's, drawn through the one paint path at the printer's resolution.

#include "report/PageStore.h"

#include <functional>

class QPrinter;

// The paper bins of a printer; First is the printer's own choice.
enum class TQRBin { First, Upper, Lower, Manual, Auto };

struct TQRPrinterSettings {
    int Copies = 1;
    TQRBin OutputBin = TQRBin::First;
    bool Duplex = false;
    // The pages to print, from 1; 0 and 0 print all of them.
    int FirstPage = 0;
    int LastPage = 0;
};

// Before each page, progress(page, count): page counts from 1 up to the
// number of pages to print; false stops the print there.
using TQRPrintProgress = std::function<bool(int page, int count)>;

// Prints the pages of the settings' range; returns how many were printed
// (fewer when progress stopped it). Raises EPrinter when the printer cannot
// start.
int PrintPageStore(const PageStore &store, QPrinter &printer, const TQRPrinterSettings &settings,
                   const TQRPrintProgress &progress = {});
