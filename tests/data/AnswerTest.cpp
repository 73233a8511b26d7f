/*
 * Checks how TClientDataSet takes a DataPacket handed straight to SetData, with no connection
 * involved. The parameterised test spoils one good packet in a different way for each case and
 * expects a refusal that leaves the dataset closed. The other tests build sound packets and check
 * whether their columns are taken over as they are, keep their nulls or are converted to the
 * defined field types.
 */
#include "DataTestSupport.h"

namespace {

// Two columns of two rows, well formed.
DataPacket answer()
{
    DataPacket p;
    p.columns = {{"rmt_osgar", ftInteger, 0}, {"nom_nive", ftString, 40}};
    // SetValues takes one list per column, not per row: the first row is 10 and "Norte".
    p.SetValues({{10, 11}, {"Norte", "Sur"}});
    return p;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. The spoil function gets a fresh packet for each case, and error is the text
// expected in the message.
struct Malformed {
    const char *name;
    std::function<void(DataPacket &)> spoil;
    const char *error;
};

class MalformedAnswer : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedAnswer, IsRefusedAndTheDatasetStaysClosed)
{
    TClientDataSet ds;
    ds.setObjectName("cdsRespuesta");
    DataPacket p = answer();
    GetParam().spoil(p);
    EXPECT_RAISES(ds.SetData(std::move(p)), EDatabaseError, "cdsRespuesta", GetParam().error);
    EXPECT_FALSE(ds.Active());
}

// Each case breaks one rule and leaves the rest sound, so the message can only come from that
// rule. With rowCount raised to 3, both columns are too short and the first one is reported.
// ValuesOfAnotherType changes just the declared type; the values stay integers.
INSTANTIATE_TEST_SUITE_P(
    Answers, MalformedAnswer,
    ::testing::Values(Malformed{"ValuesOfAColumnMissing", [](DataPacket &p) { p.values.pop_back(); },
                                "The answer has 2 columns and values for 1"},
                      Malformed{"AColumnTooShort", [](DataPacket &p) { p.values[1] = dbstore::Column(ftString); },
                                "Column 'nom_nive' of the answer has 0 values for 2 rows"},
                      Malformed{"MoreRowsThanValues", [](DataPacket &p) { p.rowCount = 3; },
                                "Column 'rmt_osgar' of the answer has 2 values for 3 rows"},
                      Malformed{"ANegativeRowCount", [](DataPacket &p) { p.rowCount = -1; }, "The answer has -1 rows"},
                      Malformed{"AColumnWithoutType", [](DataPacket &p) { p.columns[0].type = ftUnknown; },
                                "Column 'rmt_osgar' of the answer has an unknown type (0)"},
                      Malformed{"ATypeBeyondTheLast",
                                [](DataPacket &p) { p.columns[1].type = TFieldType(kLastFieldType + 1); },
                                "Column 'nom_nive' of the answer has an unknown type (11)"},
                      Malformed{"ValuesOfAnotherType", [](DataPacket &p) { p.columns[0].type = ftLargeint; },
                                "Column 'rmt_osgar' of the answer holds values of another type than its own"}),
    [](const ::testing::TestParamInfo<Malformed> &info) { return info.param.name; });

// A field whose values are held as the column's is served by the column
// itself: its texts are those of the answer, not copies.
TEST(AnswerColumns, AreTakenOverByFieldsThatHoldThemAlike)
{
    DataPacket p;
    p.columns = {{"ide_arbo", ftFixedChar, 2}, {"num_nive", ftSmallint, 0}};
    p.SetValues({{"A1", "B2"}, {1, 2}});
    // This copy shares its characters with the packet's text, so it must be taken before the
    // packet is moved away.
    const QString sent = p.values[0].textAt(1);
    TClientDataSet ds;
    ds.DefineFields({{.name = "ide_arbo", .type = ftString, .size = 2}, {.name = "num_nive", .type = ftInteger}});
    ds.SetData(std::move(p));
    ds.Last();
    // Comparing the pointers, not the texts, is what tells a column taken over from one copied.
    // Index 1 above is the second row, hence the move to the last row.
    EXPECT_EQ(ds.FieldByName("ide_arbo")->AsString().constData(), sent.constData());
    EXPECT_EQ(ds.FieldByName("num_nive")->AsInteger(), 2);
    // A smallint column and an integer field both hold their values as int, so this column needs
    // no conversion either.
    EXPECT_EQ(ds.FieldByName("num_nive")->Value().typeId(), QMetaType::Int);
}

TEST(AnswerColumns, KeepANullOfTheFirstRow)
{
    DataPacket p;
    p.columns = {{"rmt_ante", ftInteger, 0}, {"nom_nive", ftString, 40}};
    // The first column starts with a null and the second holds nothing else, so neither its type
    // nor its later values may be judged from the first row.
    p.SetValues({{QVariant(), 7}, {QVariant(), QVariant()}});
    TClientDataSet ds;
    ds.SetData(std::move(p));
    EXPECT_TRUE(ds.FieldByName("rmt_ante")->IsNull());
    EXPECT_TRUE(ds.FieldByName("nom_nive")->IsNull());
    ds.Next();
    EXPECT_EQ(ds.FieldByName("rmt_ante")->Value(), QVariant(7));
    EXPECT_TRUE(ds.FieldByName("nom_nive")->IsNull());
}

// Other fields convert each value, and a value that does not convert is
// refused naming its field.
TEST(AnswerColumns, AreConvertedForFieldsThatHoldThemOtherwise)
{
    // Builds a packet whose columns are both texts, so that the integer and date fields defined
    // below have to convert them. The caller's list must have two values, to match the two of
    // act_hora.
    const auto texts = [](const QVariantList &values) {
        DataPacket p;
        p.columns = {{"rmt_osgar", ftString, 5}, {"act_hora", ftString, 20}};
        p.SetValues({values, {"2024-03-02 08:30:00", QVariant()}});
        return p;
    };
    TClientDataSet ds;
    ds.setObjectName("cdsTextos");
    ds.DefineFields({{.name = "rmt_osgar", .type = ftLargeint}, {.name = "act_hora", .type = ftDateTime}});
    ds.SetData(texts({"61", QVariant()}));
    EXPECT_EQ(ds.FieldByName("rmt_osgar")->Value(), QVariant(qlonglong(61)));
    EXPECT_EQ(ds.FieldByName("act_hora")->AsDateTime(), QDateTime(QDate(2024, 3, 2), QTime(8, 30)));
    ds.Next();
    EXPECT_TRUE(ds.FieldByName("rmt_osgar")->IsNull());
    EXPECT_TRUE(ds.FieldByName("act_hora")->IsNull());

    // The dataset is still open with the earlier answer. The first row converts and the second
    // does not, and the dataset ends closed instead of keeping either the old rows or half of the
    // new ones.
    EXPECT_RAISES(ds.SetData(texts({"61", "sesenta"})), EDatabaseError, "cdsTextos",
                  "Field 'rmt_osgar': 'sesenta' is not a valid integer value");
    EXPECT_FALSE(ds.Active());
}

}  // namespace
