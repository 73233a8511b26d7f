#pragma once
// The printer object: the printer that printing goes to. It is the system's
// default printer unless the host chose another.

#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <memory>

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

    // The current printer with its set-up. Raises EPrinter when no printer is
    // installed and the host set none.
    QPrinter &Current();
    // True when Current would not raise.
    bool HasPrinter() const;
    QString PrinterName();

    TPrinterOrientation Orientation();
    void SetOrientation(TPrinterOrientation orientation);

    // The host's choice of printer, from now on; the object takes it over.
    void SetPrinter(std::unique_ptr<QPrinter> printer);
    // One of the installed printers, by its information.
    void SelectPrinter(const QPrinterInfo &info);
    // Back to the system's default printer, looked up again when next needed.
    void Reset();

private:
    std::unique_ptr<QPrinter> printer_;
};

// The one printer object of the process.
TPrinter &Printer();
