#include "PgStatement.h"

#include "AnswerColumn.h"
#include "SqlTypes.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Type identifiers of PostgreSQL (pg_type.oid).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

constexpr const char *kQueryCanceled = "57014";

struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The values as libpq takes them.
struct Params {
    std::vector<QByteArray> data;
    std::vector<const char *> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;

    explicit Params(const QVariantList &list)
    {
        const size_t n = size_t(list.size());
        data.resize(n);
        values.resize(n);
        lengths.resize(n);
        formats.resize(n);
        types.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant v = Bindable(list[qsizetype(i)]);
            if (BoundAsNull(v))
                continue;
            QByteArray &d = data[i];
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                d = v.toByteArray();
                formats[i] = 1;
                types[i] = kBytea;
                break;
            case QMetaType::Bool:
                d = QByteArray(v.toBool() ? "true" : "false");
                break;
            case QMetaType::Double:
            case QMetaType::Float: {
                const double x = v.toDouble();
                d = std::isnan(x)   ? QByteArray("NaN")
                    : std::isinf(x) ? QByteArray(x > 0 ? "Infinity" : "-Infinity")
                                    : QByteArray::number(x, 'g', 17);
                break;
            }
            case QMetaType::QDate:
                d = v.toDate().toString(Qt::ISODate).toLatin1();
                break;
            case QMetaType::QTime:
                d = v.toTime().toString(u"hh:mm:ss.zzz").toLatin1();
                break;
            default:
                d = v.toString().toUtf8();
                break;
            }
            values[i] = d.constData();
            lengths[i] = int(d.size());
        }
    }
    int count() const { return int(values.size()); }
};

QString messageOf(const PGresult *r, PGconn *conn)
{
    QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

[[noreturn]] void failed(PGconn *conn, const QString &message)
{
    throw SqlFailure{message, false, PQstatus(conn) == CONNECTION_BAD};
}

// A statement's text with its placeholders, checked against its values.
QByteArray prepared(PGconn *conn, const QString &sql, const Params &params)
{
    int count = 0;
    const QByteArray text = PgPlaceholders(sql, count);
    if (count != params.count())
        failed(conn, QStringLiteral("The statement has %1 placeholders for %2 values").arg(count).arg(params.count()));
    return text;
}

// A value of the text form as the Qt driver reads it.
QVariant valueOf(const char *text, int length, Oid type)
{
    switch (type) {
    case kBool:
        return QVariant(text[0] == 't');
    case kInt2:
    case kInt4:
        return QVariant(int(std::strtol(text, nullptr, 10)));
    case kInt8:
    case kOid:
        return QVariant(qlonglong(std::strtoll(text, nullptr, 10)));
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        const QByteArray t = QByteArray::fromRawData(text, length);
        if (t == "NaN")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        if (t == "Infinity")
            return QVariant(std::numeric_limits<double>::infinity());
        if (t == "-Infinity")
            return QVariant(-std::numeric_limits<double>::infinity());
        return QVariant(t.toDouble());
    }
    case kDate:
        return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case kTime:
        return QVariant(QTime::fromString(QString::fromLatin1(text, length), Qt::ISODateWithMs));
    case kTimestamp:
    case kTimestampTz: {
        QString t = QString::fromLatin1(text, length);
        // An offset of whole hours comes as +HH.
        if (type == kTimestampTz && t.size() > 3 && (t[t.size() - 3] == u'+' || t[t.size() - 3] == u'-'))
            t += QStringLiteral(":00");
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (type == kTimestampTz)
            dt = dt.toLocalTime();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case kBytea: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray b(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// How a column of the answer reads one value's text form.
struct Target {
    Oid oid = 0;
    // The last timestamp's text and what it became: often the same one row
    // after row.
    QByteArray lastText;
    QVariant lastValue;
};

// One value of the text form, read as the Qt driver reads it, into its column.
void appendValue(AnswerColumn &column, Target &target, const char *text, int length)
{
    switch (target.oid) {
    case kInt2:
    case kInt4:
        column.appendInteger(int(std::strtol(text, nullptr, 10)));
        return;
    case kInt8:
    case kOid:
        column.appendInteger(std::strtoll(text, nullptr, 10));
        return;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        column.appendReal(valueOf(text, length, target.oid).toDouble());
        return;
    case kTimestamp:
    case kTimestampTz: {
        const QByteArrayView raw(text, length);
        if (target.lastText.isNull() || target.lastText != raw) {
            target.lastText = raw.toByteArray();
            target.lastValue = valueOf(text, length, target.oid);
        }
        if (target.lastValue.isNull())
            column.appendNull();
        else
            column.appendDateTime(*static_cast<const QDateTime *>(target.lastValue.constData()));
        return;
    }
    case kBool:
    case kDate:
    case kTime:
    case kBytea:
        column.appendValue(valueOf(text, length, target.oid));
        return;
    default:
        column.appendUtf8(text, length);
        return;
    }
}

}  // namespace

QByteArray PgPlaceholders(const QString &sql, int &count)
{
    QString out;
    out.reserve(sql.size() + 16);
    count = 0;
    QChar quote;
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

DataPacket PgSelect(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits)
{
    const Params params(values);
    const QByteArray text = prepared(conn, sql, params);
    if (!PQsendQueryParams(conn, text.constData(), params.count(), params.types.data(), params.values.data(),
                           params.lengths.data(), params.formats.data(), 0))
        failed(conn, messageOf(nullptr, conn));
    // Rows one at a time: the answer is measured as it comes, and never held
    // twice.
    if (!PQsetSingleRowMode(conn)) {
        while (Result r{PQgetResult(conn)}) {
        }
        failed(conn, QStringLiteral("The statement's rows cannot be read one at a time"));
    }

    AnswerBuilder answer(limits);
    std::vector<Target> targets;
    const auto describe = [&](const PGresult *r) {
        const int columnCount = PQnfields(r);
        QVector<ColumnData> columns;
        columns.reserve(columnCount);
        targets.resize(size_t(columnCount));
        for (int i = 0; i < columnCount; ++i) {
            // The length as the Qt driver gives it: the size of a fixed-size
            // type, the declared length of a character type.
            int length = PQfsize(r, i);
            const int modifier = PQfmod(r, i);
            if (length < 0 && modifier >= 4)
                length = modifier - 4;
            columns << ColumnFromPgType(QString::fromUtf8(PQfname(r, i)), int(PQftype(r, i)), length);
            targets[size_t(i)].oid = PQftype(r, i);
        }
        answer.Describe(columns);
    };

    bool tooLarge = false;
    QString error;
    QByteArray state;
    while (Result r{PQgetResult(conn)}) {
        switch (PQresultStatus(r.get())) {
        case PGRES_SINGLE_TUPLE: {
            if (!answer.Described())
                describe(r.get());
            if (tooLarge)
                break;
            for (int i = 0; i < answer.ColumnCount(); ++i) {
                AnswerColumn &column = answer[i];
                if (PQgetisnull(r.get(), 0, i)) {
                    column.appendNull();
                    answer.Count(0);
                    continue;
                }
                const char *text = PQgetvalue(r.get(), 0, i);
                const int length = PQgetlength(r.get(), 0, i);
                answer.Count(length);
                appendValue(column, targets[size_t(i)], text, length);
            }
            answer.EndRow();
            if (answer.PastLimit()) {
                // The rest is not wanted: the server stops, what it sent
                // meanwhile is read and dropped.
                tooLarge = true;
                if (PGcancel *cancel = PQgetCancel(conn)) {
                    char reason[256];
                    PQcancel(cancel, reason, sizeof reason);
                    PQfreeCancel(cancel);
                }
            }
            break;
        }
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            if (!answer.Described())
                describe(r.get());
            break;
        default:
            if (error.isNull()) {
                error = messageOf(r.get(), conn);
                state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            }
            break;
        }
    }
    if (tooLarge)
        failed(conn, limits.AnswerExceeded());
    if (!error.isNull())
        failed(conn, state == kQueryCanceled ? limits.TimeExceeded() : error);
    return answer.Finish();
}

int PgExecute(PGconn *conn, const QString &sql, const QVariantList &values, const SqlLimits &limits)
{
    const Params params(values);
    const QByteArray text = prepared(conn, sql, params);
    const Result r{PQexecParams(conn, text.constData(), params.count(), params.types.data(), params.values.data(),
                                params.lengths.data(), params.formats.data(), 0)};
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char *state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        failed(conn, state && qstrcmp(state, kQueryCanceled) == 0 ? limits.TimeExceeded() : messageOf(r.get(), conn));
    }
    return std::atoi(PQcmdTuples(r.get()));
}

namespace {

PGconn *pgHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The driver names the type of its handle as libpq declares it.
    if (handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(handle.constData());
    return nullptr;
}

class PgConnection : public EngineConnection {
public:
    PgConnection(const QSqlDatabase &db, const SqlLimits &limits) : db_(db), limits_(limits) {}

    DataPacket Select(const QString &sql, const QVariantList &values) override
    {
        return PgSelect(pgHandle(db_), sql, values, limits_);
    }

    std::optional<int> Execute(const QString &sql, const QVariantList &values) override
    {
        if (values.isEmpty())
            return std::nullopt;
        return PgExecute(pgHandle(db_), sql, values, limits_);
    }

    bool Lost() const override
    {
        PGconn *conn = pgHandle(db_);
        return conn && PQstatus(conn) == CONNECTION_BAD;
    }

private:
    const QSqlDatabase &db_;
    const SqlLimits limits_;
};

}  // namespace

std::unique_ptr<EngineConnection> ConnectPg(const QSqlDatabase &db, const SqlLimits &limits, QString &failure)
{
    if (!pgHandle(db)) {
        failure = QStringLiteral("the PostgreSQL connection cannot be inspected");
        return nullptr;
    }
    QSqlQuery setting(db);
    if (!setting.exec(QStringLiteral("SET statement_timeout = %1").arg(qint64(limits.statementSeconds) * 1000))) {
        failure = SqlErrorReason(setting.lastError());
        return nullptr;
    }
    setting.exec(QStringLiteral("SET client_connection_check_interval = 1000"));
    return std::make_unique<PgConnection>(db, limits);
}
