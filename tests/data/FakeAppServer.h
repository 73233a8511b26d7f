/*
 * Stands in for the application server: answers fetches from tables in memory, applies inserts,
 * updates and deletes to them, and logs what was asked. FakeTable stores rows as a test writes
 * them and turns them into columns when a packet is built. FakeAppServer looks tables up by
 * provider name, and a later fetch sees earlier updates because both work on the same map.
 * Requests are logged before anything can throw, so refused ones can be counted too.
 */
#pragma once
// An application server in memory for the dataset tests: one table of rows
// per provider, updates applied by key, and a record of every request.

#include "data/AppServer.h"
#include "rtl/Exceptions.h"

#include <QMap>
#include <functional>
#include <vector>

struct FakeTable {
    QVector<ColumnData> columns;
    QVector<QVariantList> rows;  // row by row

    // Compares names without regard to case and gives -1 for an unknown one.
    int column(const QString &name) const
    {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    DataPacket packet() const
    {
        // Turns rows into one list per column, as the packet wants them. A row shorter than the
        // column list is padded with invalid variants by value(), so the column lists all get the
        // length of rowCount.
        QVector<QVariantList> values(columns.size());
        for (const QVariantList &row : rows)
            for (int c = 0; c < columns.size(); ++c)
                values[c].append(row.value(c));
        DataPacket p;
        p.columns = columns;
        p.SetValues(values);
        p.rowCount = int(rows.size());
        return p;
    }

    // The row whose key fields hold the old values of the request, or -1.
    int find(const UpdateRequest &r) const
    {
        // Only fields flagged inKey are compared, and against their old values, since the request
        // may be changing the key itself. The first match wins; a request without key fields
        // therefore matches the first row.
        for (int i = 0; i < rows.size(); ++i) {
            bool all = true;
            for (const FieldUpdate &f : r.fields)
                if (f.inKey && rows[i].value(column(f.name)) != f.oldValue)
                    all = false;
            if (all)
                return i;
        }
        return -1;
    }
};

class FakeAppServer : public IAppServer {
public:
    QMap<QString, FakeTable> tables;  // by provider
    std::vector<FetchRequest> fetches;
    std::vector<UpdateRequest> updates;
    std::vector<std::pair<QString, QVariantList>> calls;
    // Throw from it to refuse an update.
    std::function<void(const UpdateRequest &)> refuse;
    // Answers a late-bound call; by default the method is unknown.
    std::function<void(const QString &, QVariantList &)> invoke;

    DataPacket GetRecords(const FetchRequest &request) override
    {
        fetches.push_back(request);
        if (!tables.contains(request.provider))
            throw EDatabaseError(QStringLiteral("Unknown provider %1").arg(request.provider));
        return tables[request.provider].packet();
    }

    void ApplyUpdate(const UpdateRequest &request) override
    {
        updates.push_back(request);
        // Runs after the logging and before the table is touched, so an exception thrown here
        // leaves the rows as they were.
        if (refuse)
            refuse(request);
        FakeTable &t = tables[request.provider];
        if (request.kind == UpdateKind::Insert) {
            // Columns that the request does not mention stay null in the new row.
            QVariantList row(t.columns.size());
            for (const FieldUpdate &f : request.fields)
                row[t.column(f.name)] = f.newValue;
            // Mimics a unique constraint over the key fields: an insert is refused when some row
            // already holds all of its new key values. The check comes before the append, so a
            // refused insert adds nothing.
            for (const QVariantList &other : t.rows) {
                bool same = true;
                for (const FieldUpdate &f : request.fields)
                    if (f.inKey && other.value(t.column(f.name)) != f.newValue)
                        same = false;
                if (same)
                    throw EDatabaseError(QStringLiteral("duplicate key value violates unique constraint"));
            }
            t.rows.append(row);
            return;
        }
        const int i = t.find(request);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("row not found"));
        if (request.kind == UpdateKind::Delete) {
            t.rows.removeAt(i);
            return;
        }
        // The row was found by its old key values, so writing the new ones here can also change
        // its key.
        for (const FieldUpdate &f : request.fields)
            t.rows[i][t.column(f.name)] = f.newValue;
    }

    void Invoke(const QString &method, QVariantList &args) override
    {
        // The log takes its own copy of the arguments before the handler runs, so it keeps them as
        // passed even if invoke writes results into args.
        calls.emplace_back(method, args);
        if (!invoke)
            throw EOleError(QStringLiteral("Unknown name: %1").arg(method));
        invoke(method, args);
    }
};
