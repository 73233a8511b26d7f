#pragma once
// Creating the server's database: the schema (gn_empre, gn_arbol, gn_nivel,
// gn_osgar, the program entries of gn_progr and the indexes) and, on request,
// the demo data. The command zgnosgar-db and the host program's first run both
// come here.

#include "data/AppServer.h"
#include "rtl/Exceptions.h"

// Creates the database that the sign-on names and fills it.
// - SQLite: the file (its folder is made when missing) is built beside its
//   place and moved there only once complete.
// - PostgreSQL: a database that does not exist is created first (the role
//   needs the right to); the schema and data go in in one transaction.
// An existing database (the SQLite file; a PostgreSQL database that holds any
// table of the schema) is refused unless force is set: then the file is
// replaced, or the schema's tables are dropped and made anew. A PostgreSQL
// database that exists but holds none of them is filled as it is.
// Raises EConnectionError when the database cannot be reached,
// EDatabaseExists for an existing database kept, EDatabaseError for another
// refusal; no message holds the password.
void CreateDatabase(const SignOn &signOn, bool demo, bool force = false);

ZEMBAL_EXCEPTION(EDatabaseExists, EDatabaseError);

// Whether the database exists: the SQLite file, or a PostgreSQL database that
// holds the table gn_empre. Raises EConnectionError when a PostgreSQL server
// cannot be reached or refuses the sign-on.
bool DatabaseExists(const SignOn &signOn);

// The demo data, as the report of the command shows it.
struct DemoSummary {
    int companies = 0;
    int trees = 0;
    int levelDefinitions = 0;
    int nodes = 0;
};
DemoSummary DemoDataSummary();
