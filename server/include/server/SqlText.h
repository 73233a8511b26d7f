#pragma once
// The parameter markers of a statement turned into bound positions.

#include "data/AppServer.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// A statement with each :name marker replaced by '?', and the values to bind
// to those positions in order: for every marker the request's parameter of
// that name (compared case-insensitively), converted to the parameter's type.
// A name used twice is bound twice. Raises EDatabaseError for a marker
// without a parameter, or a value that does not convert to its type.
struct BoundStatement {
    QString sql;
    QVariantList values;
};

// A statement's markers, found once for every request that sends it.
struct MarkedStatement {
    QString sql;        // with '?' in place of each marker
    QStringList names;  // the marker at each position, as written
};
MarkedStatement MarkStatement(const QString &text);

BoundStatement BindParams(const MarkedStatement &statement, const QVector<ParamData> &params);
BoundStatement BindParams(const QString &text, const QVector<ParamData> &params);
