#pragma once
// The parameter markers of a statement turned into bound positions.

#include "data/AppServer.h"

#include <QString>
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
BoundStatement BindParams(const QString &text, const QVector<ParamData> &params);
