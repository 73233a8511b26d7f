#pragma once
// Reading statements on SQLite, run on the engine itself through the Qt
// driver's handle, each value read straight into its column's type.
// Everything else the Qt driver would do is done as it does it: the same
// values bound, the same values read (integers as 64-bit, reals as doubles,
// texts, blobs as bytes), the same errors. A reading statement is prepared
// once per text and kept; a text left after its one statement is refused, and
// so is a statement that may write.

#include "SqlEngine.h"

// SQLite's statements on db, once the first statement has found that the
// file is a database at all; no single text or bytes may then be longer than
// an answer may be. Time limit: a progress handler with a deadline.
std::unique_ptr<EngineConnection> ConnectSqlite(const QSqlDatabase &db, const SqlLimits &limits, QString &failure);
