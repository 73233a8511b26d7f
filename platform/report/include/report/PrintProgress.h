#pragma once
// The window that shows how far printing has come, with a button that
// cancels it. It appears once printing takes longer than a moment.

#include <QProgressDialog>

class TQRProgressForm : public QProgressDialog {
    Q_OBJECT
public:
    explicit TQRProgressForm(const QString &title, QWidget *parent = nullptr);
    ~TQRProgressForm() override;

    // Page page of count is about to print: shows it and lets the window's
    // events run. False once the user has cancelled.
    bool Step(int page, int count);
};
