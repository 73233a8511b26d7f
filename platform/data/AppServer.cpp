#include "data/AppServer.h"

#include "data/DBValues.h"
#include "rtl/Exceptions.h"

#include <QHash>
#include <mutex>

DataPacket::DataPacket(QVector<ColumnData> columnsGiven, const QVector<QVariantList> &columnValues, int rows)
    : columns(std::move(columnsGiven))
{
    SetValues(columnValues);
    rowCount = rows;
}

void DataPacket::SetValues(const QVector<QVariantList> &columnValues)
{
    values.clear();
    for (qsizetype c = 0; c < columnValues.size(); ++c) {
        const QVariantList &list = columnValues[c];
        TFieldType type = c < columns.size() ? columns[c].type : ftUnknown;
        if (type == ftUnknown) {
            type = dbvalues::InferType(list);
            if (c < columns.size())
                columns[c].type = type;
        }
        dbstore::Column column(type);
        for (const QVariant &v : list)
            column.append(dbvalues::Coerce(v, type));
        values.push_back(std::move(column));
    }
    rowCount = columnValues.isEmpty() ? 0 : int(columnValues.first().size());
}

namespace {
struct Entry {
    QString progId;
    QString classId;
    ServerRegistry::Factory factory;
};

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

QVector<Entry> &entries()
{
    static QVector<Entry> e;
    return e;
}

const Entry *find(const QString &name)
{
    for (const Entry &e : entries())
        if (e.progId.compare(name, Qt::CaseInsensitive) == 0 || e.classId.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}
}

void ServerRegistry::Register(const QString &progId, const QString &classId, Factory factory)
{
    std::lock_guard lock(registryMutex());
    for (Entry &e : entries())
        if (e.progId.compare(progId, Qt::CaseInsensitive) == 0) {
            e = {progId, classId, std::move(factory)};
            return;
        }
    entries().append({progId, classId, std::move(factory)});
}

bool ServerRegistry::IsRegistered(const QString &name)
{
    std::lock_guard lock(registryMutex());
    return find(name) != nullptr;
}

std::unique_ptr<IAppServer> ServerRegistry::Activate(const QString &name, const SignOn &signOn)
{
    Factory factory;
    {
        std::lock_guard lock(registryMutex());
        const Entry *e = find(name);
        if (!e)
            throw EConnectionError(QStringLiteral("Server class not registered: %1").arg(name));
        factory = e->factory;
    }
    return factory(signOn);
}
