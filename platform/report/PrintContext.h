#pragma once
// What a printable reads and writes while its band prints: the page being
// built, the measure of its texts, and the state of the run (page number,
// detail count, title, the moment the run began).

#include "report/PageStore.h"
#include "report/ReportFonts.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TQRPrintable;

class QRPrintContext {
public:
    QRPrintContext(PageStore &store, QString reportTitle, QDateTime startedAt);

    PageStore &Store() { return store_; }
    TextMeasure &Measure() { return measure_; }
    const QString &ReportTitle() const { return reportTitle_; }
    const QDateTime &StartedAt() const { return startedAt_; }
    // The date and the time the run began in the system locale's short
    // formats, written once a run.
    const QString &StartedDate();
    const QString &StartedTime();
    // This run's number, which no other run of the process shares.
    uint64_t Run() const { return run_; }

    int PageNumber = 0;
    // The detail band's prints in the master record loop so far.
    int DetailCount = 0;

    // The store's index of the style a printable prints in, kept for the
    // printable while its style stays the same.
    uint32_t StyleOf(const TQRPrintable *printable, const TextStyle &style);
    // The store's picture of an image file's bytes, decoded once per
    // distinct bytes; -1 when they hold no picture.
    int64_t PictureOf(const QByteArray &bytes);

private:
    struct KnownStyle {
        TextStyle style;
        uint32_t index;
    };
    struct KnownPicture {
        QByteArray bytes;
        int64_t index;
    };

    PageStore &store_;
    TextMeasure measure_;
    QString reportTitle_;
    QDateTime startedAt_;
    QString startedDate_;
    QString startedTime_;
    uint64_t run_;
    std::unordered_map<const TQRPrintable *, KnownStyle> styles_;
    std::vector<KnownPicture> pictures_;
};
