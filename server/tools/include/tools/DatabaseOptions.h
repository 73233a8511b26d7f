#pragma once
// The options that name a database, the same for every program: the engine,
// the database, the PostgreSQL host, port and role. The role's password never
// comes from the command line: ZEMBAL_DB_PASSWORD holds it.

#include "data/AppServer.h"
#include "tools/CommandLine.h"

QList<OptionSpec> DatabaseOptions();

// A program of the database: its options are the database options, then its
// own (those it is given), then --help.
Program DatabaseProgram(Program program);

// The sign-on that the options name: the engine (SQLITE or POSTGRESQL), the
// database as typed (empty when not given), the server as host:port
// ([host]:port for an IPv6 address), the role, and the password of
// ZEMBAL_DB_PASSWORD. False, with error naming the option as typed, for an
// engine not known or a port that is not a number from 1 to 65535.
bool ReadDatabaseOptions(const CommandLine &line, SignOn &signOn, QString &error);
