#pragma once
// The border between client datasets and an application server: what a
// dataset sends (a provider name, a command text, parameters), what it gets
// back (columns and their values), how it applies one posted or deleted row,
// and late-bound method calls. The transport sits behind IAppServer, so an
// in-process server and a remote one look the same to a dataset.

#include "data/DBStore.h"
#include "data/FieldType.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

// A parameter as it travels: a null QVariant is SQL NULL.
struct ParamData {
    QString name;
    TFieldType type = ftUnknown;
    QVariant value;
};

struct ColumnData {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;  // characters of a text column; 0 otherwise
};

// A provider's answer: its columns and, for each, its values in the
// representation of its type (values[column].value(row)), as the dataset
// keeps them; the dataset takes a column over as it is. Every column holds
// rowCount values of the column's type.
struct DataPacket {
    QVector<ColumnData> columns;
    std::vector<dbstore::Column> values;
    int rowCount = 0;

    DataPacket() = default;
    // The columns with the values given (SetValues), and rows rows.
    DataPacket(QVector<ColumnData> columnsGiven, const QVector<QVariantList> &columnValues, int rows);

    // The values given column by column, each converted to its column's type
    // (dbvalues::Coerce; a null QVariant is SQL NULL); a column of type
    // ftUnknown takes the type its values show. rowCount becomes the length
    // of the first column. Raises EConvertError for a value that does not
    // convert.
    void SetValues(const QVector<QVariantList> &columnValues);
};

struct FetchRequest {
    QString provider;
    QString commandText;  // the dataset's SQL lines, each followed by CR LF
    QVector<ParamData> params;
};

enum class UpdateKind { Insert, Modify, Delete };

struct FieldUpdate {
    QString name;
    TFieldType type = ftUnknown;
    QVariant oldValue;     // the value the row was read with (Modify, Delete)
    QVariant newValue;     // the value to write (Insert, Modify)
    bool inKey = false;    // pfInKey
    bool inWhere = true;   // pfInWhere
    bool inUpdate = true;  // pfInUpdate
};

// One row posted or deleted through a provider. The server decides the table
// from the provider; mainTable is the client's name for it and must agree.
struct UpdateRequest {
    QString provider;
    QString mainTable;
    UpdateKind kind = UpdateKind::Insert;
    QVector<FieldUpdate> fields;
};

class IAppServer {
public:
    virtual ~IAppServer() = default;
    // All rows of the provider's answer. Raises EDatabaseError on failure.
    virtual DataPacket GetRecords(const FetchRequest &request) = 0;
    // Applies one change before returning. Raises EDatabaseError with the
    // server's reason when it is refused; nothing is changed then.
    virtual void ApplyUpdate(const UpdateRequest &request) = 0;
    // A late-bound method call with positional arguments; the server writes
    // by-reference arguments back into args. Raises EOleError for a method it
    // does not have.
    virtual void Invoke(const QString &method, QVariantList &args) = 0;
};

// How a connection signs on to its server.
struct SignOn {
    QString protocol;  // picks the engine: "SQLITE" or "POSTGRESQL" (any case)
    QString alias;     // the database: a file for SQLite, a database name for PostgreSQL
    QString server;    // host[:port] for PostgreSQL; unused for SQLite
    QString user;
    QString password;  // never logged, shown or written to a file
    QString company;
};

// Server classes by program identifier and class identifier, filled by the
// server libraries as they load; connections activate servers through it.
class ServerRegistry {
public:
    using Factory = std::function<std::unique_ptr<IAppServer>(const SignOn &)>;
    static void Register(const QString &progId, const QString &classId, Factory factory);
    static bool IsRegistered(const QString &progIdOrClassId);
    // Raises EConnectionError for an unknown name or a failed sign-on; the
    // message never holds the password.
    static std::unique_ptr<IAppServer> Activate(const QString &progIdOrClassId, const SignOn &signOn);
};
