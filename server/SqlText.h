#pragma once
// The command texts that clients send: the one kind of statement the server
// runs for them, and their parameter markers turned into bound positions.

#include "data/AppServer.h"

#include <QString>
#include <QVariantList>

// Accepts a text holding exactly one statement that reads: SELECT, or WITH
// leading to a SELECT, with no INSERT, UPDATE, DELETE, MERGE or INTO in it
// (outside literals, quoted names and comments). A final semicolon, and
// blanks and comments after it, are dropped. Raises EDatabaseError otherwise;
// the message names the provider.
QString CheckReadingStatement(const QString &text, const QString &provider);

// A statement with each :name marker replaced by '?', and the values to bind
// to those positions in order: for every marker the request's parameter of
// that name (compared case-insensitively), converted to the parameter's type.
// A name used twice is bound twice. Raises EDatabaseError for a marker
// without a parameter, or a value that does not convert to its type.
struct BoundStatement {
    QString sql;
    QVariantList values;
};
BoundStatement BindParams(const QString &text, const QVector<ParamData> &params);
