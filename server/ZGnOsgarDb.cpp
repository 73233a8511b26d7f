/*
 * Creates a database from its engine's schema script, with demo rows on request, and tells whether
 * one exists. The engine's traits choose the route: a file is built under a temporary name and
 * then renamed, while a server database is created through the maintenance database if it is
 * missing. Both routes fill the tables in one transaction. An existing database is refused unless
 * force is set.
 */
#include "server/ZGnOsgarDb.h"

#include "SqlEngine.h"
#include "rtl/Exceptions.h"
#include "server/DemoData.h"
#include "server/SqlSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <optional>

namespace {

// Used both to detect an existing schema and to drop it, in this order. A table added to the
// schema script belongs here too, or a forced rebuild on a server leaves the old one standing.
const QStringList kTables = {QStringLiteral("gn_osgar"), QStringLiteral("gn_nivel"), QStringLiteral("gn_arbol"),
                             QStringLiteral("gn_empre"), QStringLiteral("gn_progr")};

QString script(SqlEngine engine)
{
    QFile file(SqlEngineTraitsOf(engine).schemaScript.toString());
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("The schema script %1 is missing from the library").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// The statements of a script: split at semicolons outside literals and
// comments; what holds only comments is left out.
QStringList statements(const QString &text)
{
    QStringList result;
    QString current;
    // Set by a literal or any visible character outside comments, so a stray semicolon or a lone
    // comment yields no empty statement.
    bool meaningful = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            const qsizetype eol = text.indexOf(u'\n', i);
            // Leaves i on the line's end, which the loop then steps over; a comment on the last
            // line ends the scan.
            i = eol < 0 ? n : eol;
            continue;
        }
        // Literals are copied whole, so a semicolon or "--" inside one has no effect. A doubled
        // quote needs no special case: 'it''s' is read as two adjacent literals and copied
        // unchanged.
        if (c == u'\'') {
            const qsizetype close = text.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            current += QStringView(text).mid(i, end - i);
            meaningful = true;
            i = end - 1;
            continue;
        }
        if (c == u';') {
            if (meaningful)
                result << current.trimmed();
            current.clear();
            meaningful = false;
            continue;
        }
        current += c;
        if (!c.isSpace())
            meaningful = true;
    }
    // The last statement may lack its semicolon.
    if (meaningful)
        result << current.trimmed();
    return result;
}

// With anyTable a single leftover table counts as a schema, which protects it from being
// overwritten unasked; otherwise gn_empre alone decides.
bool holdsSchema(SqlSession &session, bool anyTable)
{
    const QStringList names = anyTable ? kTables : QStringList{QStringLiteral("gn_empre")};
    QString marks;
    QVariantList values;
    for (const QString &name : names) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << name;
    }
    const QString sql = SqlEngineTraitsOf(session.Engine()).schemaTablesQuery.toString().arg(marks);
    const DataPacket answer = session.Select(sql, values);
    return answer.rowCount > 0 && answer.values[0].value(0).toInt() > 0;
}

void fill(SqlSession &session, bool demo, bool dropFirst)
{
    // Both engines can undo schema changes, so if the script or the demo rows fail, the dropped
    // tables come back with their data.
    SqlTransaction transaction(session);
    if (dropFirst)
        for (const QString &table : kTables)
            session.Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    for (const QString &statement : statements(script(session.Engine())))
        session.Execute(statement);
    if (demo)
        InsertDemoData(session);
    transaction.Commit();
}

// Works on its own copy; the caller's sign-on keeps its database name.
SignOn withDatabase(SignOn signOn, const QString &database)
{
    signOn.alias = database;
    return signOn;
}

// A PostgreSQL database name that may stand in a statement as a quoted name.
QString quotedDatabaseName(const QString &name)
{
    // A database name cannot be bound as a value, so it goes into the statement's text. No quote
    // passes this pattern, and 1 + 62 characters is PostgreSQL's usual limit of 63.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw EDatabaseError(
            QStringLiteral("Invalid database name \"%1\": use letters, digits and underscores").arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Whether the PostgreSQL server holds a database of that name, asked in its
// maintenance database; empty when that cannot be asked either.
std::optional<bool> pgDatabaseListed(const SignOn &signOn)
{
    try {
        SqlSession maintenance(withDatabase(signOn, QStringLiteral("postgres")), SqlSession::Open::Existing);
        const DataPacket answer = maintenance.Select(
            QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {signOn.alias.trimmed()});
        // count(*) gives one row even when nothing matches, so the first value is there to read.
        return answer.values[0].value(0).toInt() > 0;
    } catch (const EDatabaseError &) {
        return std::nullopt;
    }
}

void createOnServer(const SignOn &signOn, bool demo, bool force)
{
    std::unique_ptr<SqlSession> session;
    try {
        session = std::make_unique<SqlSession>(signOn, SqlSession::Open::Existing);
    } catch (const EConnectionError &) {
        // Only a definite "not listed" leads to creation. When the list cannot be read,
        // value_or(true) lets the original connection error through.
        if (pgDatabaseListed(signOn).value_or(true))
            throw;
        const QString name = quotedDatabaseName(signOn.alias.trimmed());
        {
            SqlSession maintenance(withDatabase(signOn, QStringLiteral("postgres")), SqlSession::Open::Existing);
            try {
                // PostgreSQL refuses CREATE DATABASE inside a transaction block, so none is opened
                // here.
                maintenance.Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
            } catch (const EDatabaseError &e) {
                throw EDatabaseError(
                    QStringLiteral("Cannot create the database %1: %2").arg(signOn.alias.trimmed(), e.Message()));
            }
        }
        session = std::make_unique<SqlSession>(signOn, SqlSession::Open::Existing);
    }
    const bool exists = holdsSchema(*session, true);
    if (exists && !force)
        throw EDatabaseExists(
            QStringLiteral("The database %1 already holds the ZGnOsgar tables").arg(signOn.alias.trimmed()));
    // Tables are dropped only if some were found, which here implies force. If filling a newly
    // created database fails, it stays behind empty and a later run can fill it.
    fill(*session, demo, exists);
}

void createFile(const SignOn &signOn, bool demo, bool force)
{
    const QString target = QFileInfo(signOn.alias.trimmed()).absoluteFilePath();
    if (QFileInfo::exists(target) && !force)
        throw EDatabaseExists(QStringLiteral("The database %1 already exists").arg(target));
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        throw EDatabaseError(QStringLiteral("Cannot create the folder %1").arg(info.absolutePath()));

    // The temporary file lies in the target's folder, so the rename stays on one file system. The
    // random number is padded to eight hex digits: 0x1a2b gives "00001a2b".
    const QString part =
        QStringLiteral("%1.part-%2").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Deletes the unfinished file when an exception leaves the function; an empty path disarms it.
    struct RemovePart {
        QString path;
        ~RemovePart()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removePart{part};
    {
        // The inner block closes the session before the file is renamed or, after an error,
        // removed.
        SqlSession session(withDatabase(signOn, part), SqlSession::Open::MayCreate);
        fill(session, demo, false);
    }
    // Asked again because the target may have appeared during the build. With force, the old file
    // stays untouched until the new one is complete.
    if (QFileInfo::exists(target) && !force)
        throw EDatabaseExists(QStringLiteral("The database %1 already exists").arg(target));
    // rename() puts the finished file in place at once, replacing an old one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        throw EDatabaseError(QStringLiteral("Cannot move the new database to %1").arg(target));
    removePart.path.clear();
}

}  // namespace

// Force replaces a file as a whole, but on a server it drops just the tables listed in kTables.
void CreateDatabase(const SignOn &signOn, bool demo, bool force)
{
    if (SqlEngineTraitsOf(SqlEngineOf(signOn)).databaseIsFile)
        createFile(signOn, demo, force);
    else
        createOnServer(signOn, demo, force);
}

// For a file, its presence is enough; a server database must also hold gn_empre, so an empty one
// counts as missing.
bool DatabaseExists(const SignOn &signOn)
{
    if (SqlEngineTraitsOf(SqlEngineOf(signOn)).databaseIsFile)
        return QFileInfo::exists(signOn.alias.trimmed());
    try {
        SqlSession session(signOn, SqlSession::Open::Existing);
        return holdsSchema(session, false);
    } catch (const EConnectionError &) {
        // An unknown answer does not equal false, so the connection error is then raised again.
        if (pgDatabaseListed(signOn) == false)
            return false;
        throw;
    }
}

DemoSummary DemoDataSummary()
{
    const DemoData &d = Demo();
    // Counted from the demo rows in memory, without a database. The casts are needed because
    // braces forbid narrowing Qt's sizes to int.
    return {int(d.companies.size()), int(d.trees.size()), int(d.levels.size()), int(d.nodes.size())};
}
