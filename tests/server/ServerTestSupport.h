#pragma once
// What the server tests share: a database of the test's own on either engine,
// the texts as datasets send them, and a record of Qt's log messages.

#include "data/AppServer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

enum class Engine { SQLite, PostgreSQL };

std::string EngineName(Engine engine);

// The sign-on of the tests' PostgreSQL server, for its default database;
// raises std::runtime_error when the fixture gave none.
SignOn PgSignOn();

// A database for one test, made by CreateDatabase (with the demo data unless
// told otherwise) and removed when the test ends: a file in a temporary
// folder, or a PostgreSQL database of its own.
class TestDatabase {
public:
    explicit TestDatabase(Engine engine, bool demo = true);
    ~TestDatabase();

    Engine engine() const { return engine_; }
    const SignOn &signOn() const { return signOn_; }
    // A new server instance, activated by name as a connection does.
    std::unique_ptr<IAppServer> Server() const;
    // The number of rows of a table, asked through a session of its own.
    int Count(const QString &table) const;
    // Any reading statement with '?' placeholders, through a session of its
    // own (the providers run only the module's statements).
    DataPacket Select(const QString &sql, const QVariantList &values = {}) const;

private:
    Engine engine_;
    SignOn signOn_;
    QTemporaryDir dir_;
};

// Drops a PostgreSQL database of the tests' server (its connections closed).
void DropPgDatabase(const SignOn &signOn);

// A dataset's SQL list as it reaches the provider: each line followed by CR LF.
QString Lines(std::initializer_list<const char16_t *> lines);

ParamData Param(const char16_t *name, TFieldType type, const QVariant &value);

// Every value of an answer, a row a text of its cells joined by '|', sorted,
// for comparing whole answers: null as "<null>", bytes in hex, a date and time
// in ISO form with milliseconds; WithTypes leads any other value with its
// type's name ("int:5").
enum class CellText { Values, WithTypes };
QStringList SortedRows(const DataPacket &answer, CellText text = CellText::Values);

// Qt's log messages while it lives.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    QStringList messages() const;
    bool contains(const QString &text) const;
};
