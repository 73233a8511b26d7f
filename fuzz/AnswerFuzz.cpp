// A server's answer in any shape: a dataset opens on it only when every
// column holds rowCount values of the type it names, and then reads every
// value; any other answer is refused with an EDatabaseError that says why.
//
// The input, byte by byte: the count of columns (up to 4), the rows (-1 to 6),
// whether the dataset declares its fields; then for each column the type it
// names (past the last type, too), the type of its values, their count, for
// a declared field its type, and one byte per value (an odd byte is a null).

#include "FuzzSupport.h"

#include "data/DBClient.h"
#include "rtl/Exceptions.h"

#include <QDateTime>

namespace {

class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    int next(int count) { return at_ < size_ ? data_[at_++] % count : 0; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// A value of the column's storage made from a byte.
void appendValue(dbstore::Column &column, int byte)
{
    if (byte % 2) {
        column.appendNull();
        return;
    }
    const int n = byte / 2;
    switch (column.storage()) {
    case dbvalues::Storage::Int:
        column.appendInt(column.type() == ftBoolean ? n % 2 : n - 32);
        break;
    case dbvalues::Storage::Float:
        column.appendFloat(n / 3.0);
        break;
    case dbvalues::Storage::Text:
        column.appendText(n % 4 == 0 ? QString() : QString::number(n - 60));
        break;
    case dbvalues::Storage::DateTime:
        column.appendDateTime(QDateTime(QDate(2024, 6, 1), QTime(9, 0)).addSecs(n * 3600));
        break;
    case dbvalues::Storage::Bytes:
        column.appendBytes(QByteArray(n % 3, char(n)));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    DataPacket packet;
    const int columns = in.next(5);
    packet.rowCount = in.next(8) - 1;
    const bool declared = in.next(2) != 0;
    bool wellFormed = packet.rowCount >= 0;
    QVector<TFieldDef> fields;
    for (int c = 0; c < columns; ++c) {
        const auto type = TFieldType(in.next(kLastFieldType + 3));
        const auto valuesType = TFieldType(in.next(kLastFieldType + 1));
        const int count = in.next(8);
        const QString name = QStringLiteral("c%1").arg(c);
        packet.columns.append({name, type, 0});
        if (declared)
            fields.append({.name = name, .type = TFieldType(in.next(kLastFieldType + 1))});
        dbstore::Column values(valuesType);
        for (int r = 0; r < count; ++r)
            appendValue(values, in.next(256));
        packet.values.push_back(std::move(values));
        wellFormed =
            wellFormed && type > ftUnknown && type <= kLastFieldType && valuesType == type && count == packet.rowCount;
    }
    // Now and then the values of the last column are missing.
    if (!packet.values.empty() && in.next(4) == 3) {
        packet.values.pop_back();
        wellFormed = false;
    }

    TClientDataSet ds;
    ds.setObjectName(QStringLiteral("cdsRespuesta"));
    if (declared)
        ds.DefineFields(fields);
    const int rowCount = packet.rowCount;
    const QString shape = QStringLiteral("%1 columns, %2 rows").arg(columns).arg(rowCount);
    try {
        ds.SetData(std::move(packet));
    } catch (const EDatabaseError &e) {
        FUZZ_CHECK(!wellFormed || declared, shape + QStringLiteral(": refused: ") + e.Message());
        FUZZ_CHECK(e.Message().contains(QStringLiteral("answer")) || e.Message().contains(QStringLiteral("Field '")),
                   e.Message());
        return 0;
    }
    FUZZ_CHECK(wellFormed, shape + QStringLiteral(": a malformed answer was taken"));
    int rows = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (int f = 0; f < ds.FieldCount(); ++f)
            (void)ds.Fields()[f]->AsString();
        ++rows;
    }
    FUZZ_CHECK(rows == rowCount && ds.RecordCount() == rowCount, shape);
    return 0;
}
