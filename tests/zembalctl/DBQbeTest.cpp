/*
 * Checks a panel that offers one entry per searchable field of a dataset and narrows the dataset
 * by what is typed. Condicion turns the texts into a filter expression, Aplicar joins it to the
 * filter the dataset had of its own, and Limpiar empties the entries and puts that own filter
 * back. The fixture binds such a panel to five rows under a filter of their own, so the tests can
 * read both the filter text and the rows that get through. Much of what is checked is which filter
 * counts as the own one after several calls.
 */
#include "../forms/FormsTestSupport.h"

#include "ZembalCtl/Zdbqbe.h"
#include "data/DBClient.h"
#include "rtl/Exceptions.h"

#include <QStringList>

namespace {

// Levels of two companies; the dataset's own filter keeps codes above 0.
class DBQbeTest : public FormsTest {
protected:
    // The fifth row has cod_empr 0, so the filter set here leaves four of the five rows. It is
    // also a "Sur" weighing 1.5, and would turn up in the results below if narrowing lost the own
    // filter.
    DBQbeTest()
    {
        ds.setObjectName(QStringLiteral("qryGnferul"));
        ds.SetCommandText(QStringLiteral(" select * from gn_osgar "));
        ds.DefineFields({{.name = "cod_empr", .type = ftSmallint, .displayLabel = "Empresa"},
                         {.name = "nom_nive", .type = ftString, .size = 40, .displayLabel = "Nombre"},
                         {.name = "peso", .type = ftFloat},
                         {.name = "oculto", .type = ftInteger, .visible = false},
                         {.name = "calculado", .type = ftString, .size = 10, .kind = fkCalculated}});
        DataPacket p;
        p.columns = {
            {"cod_empr", ftSmallint, 0}, {"nom_nive", ftString, 40}, {"peso", ftFloat, 0}, {"oculto", ftInteger, 0}};
        p.SetValues(
            {{1, 1, 2, 2, 0}, {"Sur", "O'Brien", "Sur", "Norte", "Sur"}, {1.5, 2.0, -3.25, 1.5, 1.5}, {0, 0, 0, 0, 0}});
        p.rowCount = 5;
        ds.SetFilter(QStringLiteral("cod_empr > 0"));
        ds.SetFiltered(true);
        ds.SetData(p);
        qbe = new TZMDBQbe(&form);
        qbe->setGeometry(0, 0, 300, 200);
        qbe->SetDataset(&ds);
    }

    // The field must have an entry: Entry gives null for a hidden or calculated one, and the call
    // would go through it.
    void type(const char *field, const QString &text) { qbe->Entry(QString::fromUtf8(field))->SetText(text); }

    // Reads the rows that pass the current filter, in dataset order. It moves the cursor and
    // leaves it at the end.
    QStringList names()
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("nom_nive"))->AsString();
        return out;
    }

    // Members are destroyed in reverse order, so ds goes before form and the panel parented to it.
    // The panel therefore has to bear its dataset disappearing first.
    TTestForm form;
    TClientDataSet ds;
    TZMDBQbe *qbe = nullptr;
};

// Of the five fields, oculto is not visible and calculado is calculated, which leaves three.
// Entries are found whatever the case of the name, and a field without a display label, such as
// peso, is captioned with its name.
TEST_F(DBQbeTest, OneEntryPerVisibleDataFieldInFieldOrder)
{
    EXPECT_EQ(qbe->EntryCount(), 3);
    EXPECT_NE(qbe->Entry(QStringLiteral("COD_EMPR")), nullptr);
    EXPECT_NE(qbe->Entry(QStringLiteral("peso")), nullptr);
    EXPECT_EQ(qbe->Entry(QStringLiteral("oculto")), nullptr);
    EXPECT_EQ(qbe->Entry(QStringLiteral("calculado")), nullptr);
    const QList<QLabel *> labels = qbe->findChildren<QLabel *>();
    QStringList captions;
    for (const QLabel *l : labels)
        captions << l->text();
    EXPECT_EQ(captions, (QStringList{"Empresa", "Nombre", "peso"}));
}

// The three texts go into the entries for cod_empr, nom_nive and peso, and condition is the whole
// expression expected from them.
struct ConditionCase {
    const char *name;
    QString empresa, nombre, peso;
    QString condition;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConditionCase. Failures then show the case's name.
void PrintTo(const ConditionCase &c, std::ostream *os)
{
    *os << c.name;
}

class DBQbeCondition : public DBQbeTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(DBQbeCondition, FromTheValuesTyped)
{
    const ConditionCase &c = GetParam();
    type("cod_empr", c.empresa);
    type("nom_nive", c.nombre);
    type("peso", c.peso);
    EXPECT_EQ(qbe->Condicion(), c.condition);
}

// Numbers are trimmed and a decimal comma becomes a point, so "-3,25" gives -3.25, while ".5"
// passes as typed. Text is put in single quotes with inner ones doubled, and empty or blank
// entries add no term.
INSTANTIATE_TEST_SUITE_P(Values, DBQbeCondition,
                         ::testing::Values(ConditionCase{"AllEmpty", "", "", "", ""},
                                           ConditionCase{"BlanksAreEmpty", "  ", " ", "", ""},
                                           ConditionCase{"Number", " 2 ", "", "", "[cod_empr] = 2"},
                                           ConditionCase{"NegativeDecimalWithComma", "", "", "-3,25", "[peso] = -3.25"},
                                           ConditionCase{"TextQuoted", "", "Sur", "", "[nom_nive] = 'Sur'"},
                                           ConditionCase{"QuoteDoubled", "", "O'Brien", "", "[nom_nive] = 'O''Brien'"},
                                           ConditionCase{"SeveralJoinedByAnd", "1", "Sur", ".5",
                                                         "[cod_empr] = 1 AND [nom_nive] = 'Sur' AND [peso] = .5"}),
                         [](const ::testing::TestParamInfo<ConditionCase> &info) {
                             return std::string(info.param.name);
                         });

// Numbers go into the expression unquoted, so a text that is not wholly a number has to raise.
// Aplicar raises before touching the filter.
TEST_F(DBQbeTest, ANumericEntryThatIsNoNumberRaises)
{
    type("cod_empr", QStringLiteral("2 OR 1=1"));
    EXPECT_THROW(qbe->Condicion(), EConvertError);
    EXPECT_THROW(qbe->Aplicar(), EConvertError);
    EXPECT_EQ(ds.Filter(), "cod_empr > 0");
}

// "Sur" is in three rows, but the own filter drops the one with cod_empr 0, hence two names.
// Limpiar must restore the filter text and the Filtered state without changing the command text.
TEST_F(DBQbeTest, ValuesNarrowWithinTheOwnFilterAndLimpiarGivesItBack)
{
    type("nom_nive", QStringLiteral("Sur"));
    qbe->Aplicar();
    EXPECT_EQ(ds.Filter(), "(cod_empr > 0) AND ([nom_nive] = 'Sur')");
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(names(), (QStringList{"Sur", "Sur"}));

    // Applying again starts from the own filter, not from the last result.
    type("nom_nive", QString());
    type("peso", QStringLiteral("1.5"));
    qbe->Aplicar();
    EXPECT_EQ(ds.Filter(), "(cod_empr > 0) AND ([peso] = 1.5)");
    EXPECT_EQ(names(), (QStringList{"Sur", "Norte"}));

    qbe->Limpiar();
    EXPECT_EQ(qbe->Entry(QStringLiteral("peso"))->Text(), "");
    EXPECT_EQ(ds.Filter(), "cod_empr > 0");
    EXPECT_TRUE(ds.Filtered());
    EXPECT_EQ(names().size(), 4);
    EXPECT_EQ(ds.CommandText(), " select * from gn_osgar ");
}

// With no own filter the condition stands without parentheses or AND. Applying empty entries then
// has to switch Filtered off again, which brings back all five rows.
TEST_F(DBQbeTest, WithoutAnOwnFilterTheValuesAloneNarrow)
{
    ds.SetFiltered(false);
    ds.SetFilter(QString());
    type("cod_empr", QStringLiteral("0"));
    qbe->Aplicar();
    EXPECT_EQ(ds.Filter(), "[cod_empr] = 0");
    EXPECT_EQ(names(), QStringList{"Sur"});
    // Every entry emptied and applied: the own state again.
    type("cod_empr", QString());
    qbe->Aplicar();
    EXPECT_EQ(ds.Filter(), "");
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(names().size(), 5);
}

// The typed quotes are doubled, so the whole text is compared as one value and matches no row.
// Were they left single, the OR would become part of the expression and the "Sur" rows would
// appear.
TEST_F(DBQbeTest, AQuoteInATypedTextStaysInsideTheText)
{
    type("nom_nive", QStringLiteral("x' OR nom_nive = 'Sur"));
    qbe->Aplicar();
    EXPECT_TRUE(names().isEmpty());
    type("nom_nive", QStringLiteral("O'Brien"));
    qbe->Aplicar();
    EXPECT_EQ(names(), QStringList{"O'Brien"});
}

// A filter that differs from the one last applied is taken as the new own filter. With "peso > 0"
// and cod_empr 2, the row weighing -3.25 falls out and "Norte" remains.
TEST_F(DBQbeTest, AFilterSetByOthersWhileNarrowedBecomesTheOwnOne)
{
    type("cod_empr", QStringLiteral("2"));
    qbe->Aplicar();
    ds.SetFilter(QStringLiteral("peso > 0"));
    qbe->Aplicar();
    EXPECT_EQ(ds.Filter(), "(peso > 0) AND ([cod_empr] = 2)");
    EXPECT_EQ(names(), QStringList{"Norte"});
    qbe->Limpiar();
    EXPECT_EQ(ds.Filter(), "peso > 0");

    // Replaced while narrowed and then cleared: the new filter stays.
    type("cod_empr", QStringLiteral("1"));
    qbe->Aplicar();
    ds.SetFilter(QStringLiteral("cod_empr = 2"));
    qbe->Limpiar();
    EXPECT_EQ(ds.Filter(), "cod_empr = 2");
}

// In an event handler there is no caller to catch the exception, so the message is shown instead.
// The filter of the last successful Aplicar stays in force until the clear button is clicked.
TEST_F(DBQbeTest, EnterInAnEntryAppliesAndShowsAnError)
{
    ASSERT_TRUE(ShowActive(form));
    TEdit *nombre = qbe->Entry(QStringLiteral("nom_nive"));
    nombre->SetText(QStringLiteral("Norte"));
    QTest::keyClick(nombre, Qt::Key_Return);
    EXPECT_EQ(names(), QStringList{"Norte"});

    TEdit *empresa = qbe->Entry(QStringLiteral("cod_empr"));
    empresa->SetText(QStringLiteral("dos"));
    QTest::keyClick(empresa, Qt::Key_Return);
    EXPECT_EQ(presenter.Texts(), QStringList{"'dos' is not a valid number"});
    EXPECT_EQ(ds.Filter(), "(cod_empr > 0) AND ([nom_nive] = 'Norte')");

    QTest::mouseClick(qbe->BotonLimpiar(), Qt::LeftButton);
    EXPECT_EQ(ds.Filter(), "cod_empr > 0");
    EXPECT_EQ(empresa->Text(), "");
}

// plain has no fields until data arrives, so entries come with opening and go with closing. After
// reopening nothing is typed again, yet Aplicar must still leave one row of the two.
TEST_F(DBQbeTest, EntriesFollowFieldsMadeByOpening)
{
    TClientDataSet plain;
    TZMDBQbe panel;
    panel.SetDataset(&plain);
    EXPECT_EQ(panel.EntryCount(), 0);
    DataPacket p;
    p.columns = {{"codigo", ftInteger, 0}, {"nombre", ftString, 10}};
    p.SetValues({{1, 2}, {"uno", "dos"}});
    p.rowCount = 2;
    plain.SetData(p);
    ASSERT_EQ(panel.EntryCount(), 2);
    panel.Entry(QStringLiteral("nombre"))->SetText(QStringLiteral("dos"));
    panel.Aplicar();
    EXPECT_EQ(plain.RecordCount(), 1);
    plain.Close();
    EXPECT_EQ(panel.EntryCount(), 0);

    // Bound to another dataset, the first one gets its own filter back.
    plain.SetData(p);
    panel.Aplicar();
    EXPECT_EQ(plain.RecordCount(), 1);
    panel.SetDataset(&ds);
    EXPECT_EQ(plain.Filter(), "");
    EXPECT_FALSE(plain.Filtered());
    EXPECT_EQ(panel.EntryCount(), 3);
}

}  // namespace
