// The filter language: any text either compiles or is refused with a reason,
// and a filter that compiles selects the same rows through Select (an
// equality at the top served by its column's index) as row by row.

#include "FuzzSupport.h"

#include "DBFilter.h"

#include <cmath>
#include <limits>

namespace {

using dbstore::Column;

struct Table {
    std::vector<Column> columns;
    dbfilter::Fields fields;
    int rows = 0;
};

Table &table()
{
    static Table t = [] {
        Table t;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const qlonglong big = qlonglong(1) << 53;
        const QDateTime day(QDate(2024, 6, 1), QTime(9, 0));
        struct Def {
            const char *name;
            TFieldType type;
            QVariantList values;
        };
        const Def defs[] = {
            {"n", ftSmallint, {1, 2, 3, -1, QVariant(), 0, 2, 7, 32767, -32768}},
            {"i", ftInteger, {10, 57, 57, 0, 2147483647, QVariant(), -2147483647 - 1, 61, 60, 10}},
            {"g",
             ftLargeint,
             {big, big + 1, std::numeric_limits<qlonglong>::max(), std::numeric_limits<qlonglong>::min(), QVariant(), 7,
              -big, big - 1, 0, big + 1}},
            {"f", ftFloat, {1.5, nan, -0.0, 0.0, inf, -inf, QVariant(), 2.5, -nan, 1e300}},
            {"b", ftBoolean, {true, false, QVariant(), true, false, true, true, false, QVariant(), false}},
            {"s", ftString, {"a", "B", "", QVariant(), "O'Brien", "ñandú", "a", "nan", "1", "Sur"}},
            {"d",
             ftDateTime,
             {day, day.addSecs(3600), QVariant(), day, day.addDays(-400), day.addMSecs(1), day, day.addSecs(-1),
              day.addYears(30), day}},
            {"x",
             ftBlob,
             {QByteArray("a"), QVariant(), QByteArray(), QByteArray("\0", 1), QByteArray("a"), QByteArray("b"),
              QVariant(), QByteArray("a"), QByteArray("c"), QByteArray("")}},
        };
        for (const Def &d : defs) {
            Column c(d.type);
            FUZZ_CHECK(c.appendConverted(d.values) < 0, QString::fromLatin1(d.name));
            t.fields.addData(QString::fromLatin1(d.name), dbfilter::FieldRef{int(t.columns.size()), d.type});
            t.columns.push_back(std::move(c));
            t.rows = int(d.values.size());
        }
        t.fields.addOther(QStringLiteral("calc"));
        return t;
    }();
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Table &t = table();
    const QString text = FuzzText(data, size);
    std::unique_ptr<dbfilter::Filter> filter;
    try {
        filter = dbfilter::Filter::Compile(text, t.fields);
    } catch (const dbfilter::FilterError &e) {
        FUZZ_CHECK(!e.reason.trimmed().isEmpty(), text);
        return 0;
    }
    std::vector<int> scanned;
    for (int r = 0; r < t.rows; ++r)
        if (filter->Passes(t.columns, r))
            scanned.push_back(r);
    const std::vector<int> selected = filter->Select(t.columns, t.rows);
    if (selected != scanned) {
        QStringList a, b;
        for (int r : selected)
            a << QString::number(r);
        for (int r : scanned)
            b << QString::number(r);
        FUZZ_CHECK(false,
                   QStringLiteral("\"%1\": Select gives {%2}, row by row {%3}").arg(text, a.join(u','), b.join(u',')));
    }
    return 0;
}
