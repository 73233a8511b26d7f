/*
 * Gives the dataset tests a client dataset wired to an in-memory server, known rows to read, and
 * short ways to check results. FakeConnection owns the FakeAppServer and hands it out while its
 * flag says it is connected. attach names a dataset, binds it to the connection and seeds the
 * provider's table, but leaves opening to the test, which can first set filters, fields or
 * handlers. column and walk read one field as integers by two different routes, so a test can
 * compare what a grid sees with what the cursor visits.
 */
#pragma once
// A connection over FakeAppServer and a small fixture of tree nodes.

#include "FakeAppServer.h"
#include "data/DBClient.h"

#include <gtest/gtest.h>

class FakeConnection : public TCustomRemoteServer {
public:
    FakeAppServer server;
    // Set it to false to make GetServer throw EConnectionError on its next call.
    bool connected = true;

    bool Connected() const override { return connected; }
    IAppServer &GetServer() override
    {
        if (!connected)
            throw EConnectionError(QStringLiteral("not connected"));
        return server;
    }
};

// Nodes of two companies, some values typed loosely as SQLite answers them.
inline FakeTable nodesTable()
{
    FakeTable t;
    t.columns = {{"cod_empr", ftSmallint, 0},  {"rmt_osgar", ftInteger, 0}, {"num_nive", ftSmallint, 0},
                 {"cod_nive", ftSmallint, 0},  {"rmt_ante", ftInteger, 0},  {"nom_nive", ftString, 40},
                 {"ide_arbo", ftFixedChar, 2}, {"act_hora", ftDateTime, 0}};
    const QVariant null;
    const QDateTime january(QDate(2024, 1, 15), QTime(10, 0));
    // Expected lists all over the tests depend on the order and values of these rows. Node 61 is
    // text in an integer column, company 0.0 is a double, and one date is a string, so conversions
    // are exercised as well. Nodes 60 and 61 are children of 57, and node 60 has no name.
    t.rows = {
        {1, 10, 1, 5, 0, "Norte", "A1", january},
        {1, 11, 1, 6, 0, "Sur", "A1", null},
        {1, 57, 2, 7, 10, "O'Brien", "A1", "2024-03-02 08:30:00"},
        {1, 60, 3, -2, 57, null, "A1", null},
        {1, QString("61"), 3, 8, 57, "Centro", "B2", null},
        {2, 70, 1, 0, 0, "Este", "A1", null},
        {0.0, 71, 2, 9, 70, "Oeste", "A1", null},
        {2, 72, 2, 3, -1, "norte", "A1", null},
    };
    return t;
}

// A client dataset named name over provider "DtsPNodos" of the connection.
inline void attach(TClientDataSet &ds, FakeConnection &conn, const QString &name = "qryNodos")
{
    ds.setObjectName(name);
    ds.SetRemoteServer(&conn);
    ds.SetProviderName("DtsPNodos");
    // A table put there beforehand is kept, and a second dataset attached to the same connection
    // shares the rows with the first, with any updates already applied.
    if (!conn.server.tables.contains("DtsPNodos"))
        conn.server.tables["DtsPNodos"] = nodesTable();
}

// The values of a field over the visible rows, read without moving the cursor.
inline QList<int> column(TDataSet &ds, const QString &field)
{
    QList<int> out;
    const TField *f = ds.FieldByName(field);
    for (int r = 0; r < ds.RowCount(); ++r)
        out << ds.RowValue(r, f).toInt();
    return out;
}

// The same values walked with the cursor.
inline QList<int> walk(TDataSet &ds, const QString &field)
{
    QList<int> out;
    // Leaves the cursor at the end, so a test that cares about the position must check it before.
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName(field)->AsInteger();
    return out;
}

// Passes only if the statement throws the given type and its message contains every listed part;
// with no parts, the type alone is checked. An exception of another type is not caught here and
// goes on to the test framework.
#define EXPECT_RAISES(statement, type, ...)                                                                            \
    do {                                                                                                               \
        try {                                                                                                          \
            statement;                                                                                                 \
            ADD_FAILURE() << "no exception from " #statement;                                                          \
        } catch (const type &e_) {                                                                                     \
            for (const QString &part_ : QStringList{__VA_ARGS__})                                                      \
                EXPECT_TRUE(e_.Message().contains(part_))                                                              \
                    << e_.Message().toStdString() << " lacks " << part_.toStdString();                                 \
        }                                                                                                              \
    } while (0)
