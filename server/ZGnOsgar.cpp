/*
 * Serves a client's reads, row changes and one named method over a single SQL session that the
 * constructor opens. A read looks its provider up, takes the marked statement from a cache kept in
 * the object, binds the request's parameters and selects. A change is turned into an INSERT,
 * UPDATE or DELETE built from a fixed column table, with the client's values bound, and is
 * committed when exactly one row changed. The constant at the end registers the server during
 * static initialisation.
 */
#include "server/ZGnOsgar.h"

#include "ModuleStatements.h"
#include "SqlTypes.h"
#include "ZGnOsgarIdentity.h"
#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "server/SqlSession.h"
#include "server/SqlText.h"

#include <limits>

namespace {

// With both flags false a provider runs the client's command text, passed through ModuleStatement,
// and takes no changes.
struct Provider {
    QStringView name;
    bool ownQuery = false;  // runs its own text rather than the client's
    bool takesChanges = false;
};

const Provider kProviders[] = {
    {u"DtsPGnferul", false, true},
    {u"DtsPGnArbol"},
    {u"DtsPUnNivel"},
    {u"DtsPGrafica"},
    {u"DtsPDepen"},
    {u"DtsPMasNivel"},
    {u"DtsPNiveles", true},
    {u"DtsPTemporal"},
    {u"DtsPArbol"},
    {u"DtsPNivel1"},
    {u"DtsPNivel2"},
    {u"DtsPNivel3"},
    {u"DtsPNivel4"},
    {u"DtsPNivel5"},
    {u"DtsPNivel6"},
    {u"DtsPNivel7"},
};

// Ignores case and surrounding spaces. Callers go on with the table's spelling, so " dtsparbol"
// and "DtsPArbol" share one cache entry.
const Provider &findProvider(const QString &name)
{
    for (const Provider &p : kProviders)
        if (p.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return p;
    throw EDatabaseError(QStringLiteral("Unknown provider: %1").arg(name));
}

// The level definition of one node, for the name of its level.
const QString kNivelesQuery = QStringLiteral("SELECT COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, NOM_NIVE\r\n"
                                             "FROM gn_nivel\r\n"
                                             "WHERE cod_empr = :PCODEMPR\r\n"
                                             "  AND cod_arbo = :PCODARBO\r\n"
                                             "  AND ide_arbo = :PIDEARBO\r\n"
                                             "  AND cod_nive = :PCODNIVE\r\n"
                                             "  AND num_nive = :PNUMNIVE\r\n");

// The table that DtsPGnferul changes, as the server knows it: only these
// names ever reach the statements it builds.
struct TableColumn {
    QStringView name;
    TFieldType type;
    // The longest text in characters, checked for the two text types alone; the 0 of the other
    // types is no limit.
    int size;
    // Key columns make up the WHERE clause of updates and deletes, in the order of the table
    // below.
    bool key;
};

const QStringView kChangedTable = u"gn_osgar";
const TableColumn kGnOsgar[] = {
    {u"cod_empr", ftSmallint, 0, true},   {u"rmt_osgar", ftInteger, 0, true},  {u"cod_arbo", ftSmallint, 0, false},
    {u"ide_arbo", ftFixedChar, 2, false}, {u"num_nive", ftSmallint, 0, false}, {u"cod_nive", ftSmallint, 0, false},
    {u"ide_nive", ftInteger, 0, false},   {u"rmt_ante", ftInteger, 0, false},  {u"act_usua", ftString, 8, false},
    {u"act_hora", ftDateTime, 0, false},  {u"act_esta", ftString, 1, false},
};

// Returns the table's own entry, never a copy: ApplyUpdate compares addresses to see that
// "COD_EMPR" and "cod_empr" are the same column.
const TableColumn &findColumn(const QString &name)
{
    for (const TableColumn &c : kGnOsgar)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    throw EDatabaseError(QStringLiteral("Table %1 has no field %2").arg(kChangedTable, name));
}

// A field's value as its column stores it; refuses what the column cannot hold.
QVariant columnValue(const TableColumn &column, const QVariant &value)
{
    bool ok = true;
    const QVariant v = ToFieldValue(value, column.type, &ok);
    // Throws every time, so the code after each call to it can rely on the check having passed.
    const auto refuse = [&](const QString &why) {
        throw EDatabaseError(QStringLiteral("Field %1: %2").arg(column.name, why));
    };
    if (!ok)
        refuse(QStringLiteral("\"%1\" is not a valid value").arg(value.toString()));
    // A null passes for any column; ApplyUpdate itself refuses one as the old value of a key.
    if (v.isNull())
        return v;
    // 32767 passes and 32768 is refused here, before the database sees it.
    if (column.type == ftSmallint
        && (v.toInt() < std::numeric_limits<qint16>::min() || v.toInt() > std::numeric_limits<qint16>::max()))
        refuse(QStringLiteral("%1 is outside the range of a 16-bit integer").arg(v.toInt()));
    // Size counts UTF-16 units: for ide_arbo, with size 2, "CC" passes and "CCC" does not.
    if ((column.type == ftString || column.type == ftFixedChar) && v.toString().size() > column.size)
        refuse(QStringLiteral("\"%1\" is longer than %2 characters").arg(v.toString()).arg(column.size));
    return v;
}

const QString kNotFound = QStringLiteral("Record not found or changed by another user");

}  // namespace

// The database must already exist. Read-only mode is set before any request can arrive, which
// leaves the transaction in ApplyUpdate as the one place here that writes.
ZGnOsgarDmr::ZGnOsgarDmr(const SignOn &signOn)
    : session_(std::make_unique<SqlSession>(signOn, SqlSession::Open::Existing))
{
    // Nothing writes outside the transactions that apply changes.
    session_->ReadOnlyOutsideTransactions();
}

ZGnOsgarDmr::~ZGnOsgarDmr() = default;

// The reference points into the cache and holds until the next call, which may clear it;
// GetRecords binds from it at once. A text that raises an error is never cached, because the
// exception leaves before the insertion.
const MarkedStatement &ZGnOsgarDmr::statementOf(const QString &provider, bool ownQuery, const QString &commandText)
{
    // Provider names hold no line break, so the first one in the key ends the name and two
    // different pairs cannot give the same key.
    const QString key = provider + u'\n' + commandText;
    if (const auto it = statements_.constFind(key); it != statements_.constEnd())
        return *it;
    QString text;
    if (ownQuery) {
        if (!Trim(commandText).isEmpty())
            throw EDatabaseError(QStringLiteral("Provider %1 takes no command text").arg(provider));
        text = kNivelesQuery;
    } else {
        text = ModuleStatement(provider, commandText);
    }
    // The module sends a few dozen texts; anything beyond is not kept long.
    if (statements_.size() >= 64)
        statements_.clear();
    // Inserted after the possible clearing, so the returned entry survives it: with 64 entries
    // held, the next new text empties the cache and becomes its sole entry.
    return *statements_.insert(key, MarkStatement(text));
}

DataPacket ZGnOsgarDmr::GetRecords(const FetchRequest &request)
{
    const Provider &provider = findProvider(request.provider);
    const MarkedStatement &marked = statementOf(provider.name.toString(), provider.ownQuery, request.commandText);
    const BoundStatement statement = BindParams(marked, request.params);
    return session_->Select(statement.sql, statement.values);
}

// All checks and the building of the statement come before the transaction, so a refused request
// does not touch the database.
void ZGnOsgarDmr::ApplyUpdate(const UpdateRequest &request)
{
    const Provider &provider = findProvider(request.provider);
    if (!provider.takesChanges)
        throw EDatabaseError(QStringLiteral("Provider %1 takes no changes").arg(provider.name));
    // An empty table name stands for the provider's own table; any other must match it.
    const QString hint = request.mainTable.trimmed();
    if (!hint.isEmpty() && hint.compare(kChangedTable, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(
            QStringLiteral("Provider %1 changes table %2, not %3").arg(provider.name, kChangedTable, hint));

    // Pairs pointers into the column table and into the request, both of which outlive this call.
    struct Value {
        const TableColumn *column;
        const FieldUpdate *field;
    };
    QVector<Value> fields;
    for (const FieldUpdate &f : request.fields) {
        const TableColumn &column = findColumn(f.name);
        for (const Value &seen : fields)
            if (seen.column == &column)
                throw EDatabaseError(QStringLiteral("Field %1 is sent twice").arg(column.name));
        fields.append({&column, &f});
    }

    // The row is the one the server's key names, with the values it was read with.
    QString where;
    QVariantList keyValues;
    // For cod_empr 1 and rmt_osgar 25 this gives " WHERE cod_empr = ? AND rmt_osgar = ?" with the
    // values 1 and 25. An insert has no row to find and skips it.
    if (request.kind != UpdateKind::Insert) {
        for (const TableColumn &column : kGnOsgar) {
            if (!column.key)
                continue;
            const FieldUpdate *field = nullptr;
            for (const Value &v : fields)
                if (v.column == &column)
                    field = v.field;
            // The old value is used, so a change to the key itself still finds the row. A null is
            // refused below because "= NULL" matches no row in SQL.
            const QVariant value = field ? columnValue(column, field->oldValue) : QVariant();
            if (value.isNull())
                throw EDatabaseError(QStringLiteral("The change names no value for key field %1").arg(column.name));
            where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
            where += column.name.toString() + QStringLiteral(" = ?");
            keyValues << value;
        }
    }

    QString sql;
    QVariantList values;
    switch (request.kind) {
    case UpdateKind::Insert: {
        QStringList names;
        QStringList marks;
        for (const Value &v : fields) {
            // Fields not marked for update are left out of the statement, so the database fills
            // those columns with their defaults.
            if (!v.field->inUpdate)
                continue;
            names << v.column->name.toString();
            marks << QStringLiteral("?");
            values << columnValue(*v.column, v.field->newValue);
        }
        if (names.isEmpty())
            throw EDatabaseError(QStringLiteral("The new row holds no field"));
        sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kChangedTable, names.join(u", "), marks.join(u", "));
        break;
    }
    case UpdateKind::Modify: {
        QStringList sets;
        for (const Value &v : fields) {
            if (!v.field->inUpdate)
                continue;
            sets << v.column->name.toString() + QStringLiteral(" = ?");
            values << columnValue(*v.column, v.field->newValue);
        }
        if (sets.isEmpty())
            throw EDatabaseError(QStringLiteral("The change holds no field"));
        sql = QStringLiteral("UPDATE %1 SET %2").arg(kChangedTable, sets.join(u", ")) + where;
        // The key values go last because the WHERE marks follow the SET marks: setting num_nive to
        // 3 on row 1, 25 binds 3, 1, 25.
        values << keyValues;
        break;
    }
    case UpdateKind::Delete:
        sql = QStringLiteral("DELETE FROM %1").arg(kChangedTable) + where;
        values = keyValues;
        break;
    }

    // An exception before Commit makes the destructor roll back, so a count other than 1 leaves
    // the table unchanged.
    SqlTransaction transaction(*session_);
    const int changed = session_->Execute(sql, values);
    if (changed != 1)
        throw EDatabaseError(kNotFound);
    transaction.Commit();
}

// Arguments serve both ways: the program comes in through args[0], and the answer replaces args[4]
// as a list of one text. The count is checked before any index is used.
void ZGnOsgarDmr::Invoke(const QString &method, QVariantList &args)
{
    // args[1] carries the user's password: it is read by nothing here and
    // goes into no message.
    if (method.trimmed().compare(u"BuscarPathProgramaArreglo", Qt::CaseInsensitive) != 0)
        throw EOleError(QStringLiteral("The server object has no method %1").arg(method));
    if (args.size() != 5)
        throw EOleError(QStringLiteral("BuscarPathProgramaArreglo takes 5 arguments, not %1").arg(args.size()));

    QString program;
    // The program may come as an array, of which the first item counts, or as a plain value.
    if (args[0].metaType().id() == QMetaType::QVariantList || args[0].metaType().id() == QMetaType::QStringList) {
        const QVariantList items = args[0].toList();
        if (items.isEmpty())
            throw EOleError(QStringLiteral("BuscarPathProgramaArreglo: the program array is empty"));
        program = items.first().toString();
    } else {
        program = args[0].toString();
    }
    program = Trim(program);
    // Removes one pair of quotes and trims again. The length check keeps a lone quote from
    // counting as both ends.
    if (program.size() >= 2 && program.startsWith(u'"') && program.endsWith(u'"'))
        program = Trim(program.mid(1, program.size() - 2));

    const DataPacket path = session_->Select(
        QStringLiteral("SELECT nom_menu FROM gn_progr WHERE cod_prog = ? ORDER BY ord_menu"), {program});
    TStringList steps;
    // Values are held by column, then by row: column 0 is nom_menu. An unknown program yields no
    // rows and no error.
    for (int r = 0; r < path.rowCount; ++r)
        steps.Add(path.values[0].value(r).toString());
    args[4] = QVariantList{steps.CommaText()};
}

// The factory builds a new object, and so a new session, for each sign-on it is called with.
void RegisterZGnOsgarServer()
{
    ServerRegistry::Register(
        QString::fromUtf16(ZGNOSGAR_SERVER_NAME), QString::fromUtf16(ZGNOSGAR_SERVER_GUID),
        [](const SignOn &signOn) -> std::unique_ptr<IAppServer> { return std::make_unique<ZGnOsgarDmr>(signOn); });
}

namespace {
// The comma operator turns the void call into a bool that can initialise a constant.
[[maybe_unused]] const bool kRegistered = (RegisterZGnOsgarServer(), true);
}
