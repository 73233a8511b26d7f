#pragma once
// Parameter markers in a command text: a colon followed by a name of letters,
// digits and underscores. A doubled colon (a cast) and colons inside quoted
// literals ('...' or "...") mark nothing.

#include <QString>
#include <QVector>

struct SqlParamMarker {
    QString name;      // as written, without the colon
    qsizetype start;   // index of the colon
    qsizetype length;  // the colon and the name
};

// Every marker in order of appearance; a name may appear more than once.
QVector<SqlParamMarker> FindSqlParams(const QString &text);
// The distinct names in order of first appearance, compared case-insensitively.
QStringList SqlParamNames(const QString &text);
// A name as names are compared: two names are the same parameter when their
// keys are equal.
QString SqlParamKey(const QString &name);
