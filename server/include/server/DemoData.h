#pragma once
// The demo database's rows: three companies, their trees of cost centres
// (identifier "CC") with their level definitions, and a few hundred nodes.
// The same rows on every run.

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVector>

class SqlSession;

struct DemoCompany {
    int code;
    QString name;
    QString nit;
    bool isDefault;
    QColor logoColor;  // invalid: the company has no logo
};

struct DemoTree {
    int company;
    int code;
    QString ide;
    QString name;
    int levels;
    QDateTime at;
};

struct DemoLevel {
    int company;
    int tree;
    QString ide;
    int depth;
    int code;
    QString name;
    int id;
};

struct DemoNode {
    int company;
    int number;
    int tree;
    QString ide;
    int depth;
    int code;
    int levelId;
    int parent;
    QDateTime at;
};

struct DemoData {
    QVector<DemoCompany> companies;
    QVector<DemoTree> trees;
    QVector<DemoLevel> levels;
    QVector<DemoNode> nodes;
};

const DemoData &Demo();

// A company logo: a PNG drawn in the company's colour.
QByteArray DemoLogo(const QColor &color);

// Inserts the demo rows; the caller holds the transaction.
void InsertDemoData(SqlSession &session);
