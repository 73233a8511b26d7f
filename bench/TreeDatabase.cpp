/*
 * Builds a SQLite file holding one company, one tree, its levels and its nodes, for benchmarks to
 * run over. The shape is computed in memory first, then the schema is created and the rows are
 * inserted in a single transaction. Node indices start at 0 in memory and keys at 1 in the tables,
 * so index and key always differ by one. Failures surface as exceptions, so a constructor that
 * returns has its database file in place.
 */
#include "TreeDatabase.h"

#include "server/ZGnOsgarDb.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

namespace bench {

std::vector<Node> TreeShape(int count)
{
    std::vector<Node> nodes;
    nodes.reserve(size_t(count));
    for (int k = 0; k < kRoots && k < count; ++k)
        nodes.push_back({-1, 1});
    // p walks the same vector that is being filled, which makes the order breadth-first. The child
    // counts cycle through 8, 10, 12, 9 and 11, so node 0 gets indices 5 to 12 and node 1 gets 13
    // to 22. The count can cut the last family short.
    for (int p = 0; int(nodes.size()) < count; ++p) {
        const int children = 8 + (p * 7) % 5;
        for (int c = 0; c < children && int(nodes.size()) < count; ++c)
            nodes.push_back({p, nodes[size_t(p)].depth + 1});
    }
    // Depth never decreases along the vector, so the last node is the deepest. Beyond kDepths a
    // node would have no gn_nivel row to refer to.
    if (!nodes.empty() && nodes.back().depth > kDepths)
        throw std::logic_error("tree deeper than its levels");
    return nodes;
}

void Fail(const QString &what, const QSqlError &error)
{
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

namespace {

// The node indices in their own order.
std::vector<int> inOrder(size_t count)
{
    std::vector<int> order(count);
    for (size_t k = 0; k < count; ++k)
        order[k] = int(k);
    return order;
}

}  // namespace

TreeDatabase::TreeDatabase(int count, const QString &file) : shape_(TreeShape(count))
{
    signOn_.protocol = QStringLiteral("SQLITE");
    if (file.isEmpty()) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            throw std::runtime_error("no temporary folder");
        signOn_.alias = dir_->filePath(QStringLiteral("zgnosgar.db"));
    } else {
        // An existing file is used as it stands while shape_ still comes from count, so pass the
        // count the file was made with.
        signOn_.alias = file;
        if (QFileInfo::exists(file))
            return;
    }
    CreateDatabase(signOn_, /*demo*/ false);
    fill(inOrder(shape_.size()));
}

// order is used to index shape without a check, so its entries must lie within shape.
TreeDatabase::TreeDatabase(std::vector<Node> shape, const std::vector<int> &order)
    : shape_(std::move(shape)), dir_(std::make_unique<QTemporaryDir>())
{
    if (!dir_->isValid())
        throw std::runtime_error("no temporary folder");
    signOn_.protocol = QStringLiteral("SQLITE");
    signOn_.alias = dir_->filePath(QStringLiteral("zgnosgar.db"));
    CreateDatabase(signOn_, /*demo*/ false);
    fill(order);
}

void TreeDatabase::fill(const std::vector<int> &order)
{
    const QString name = QStringLiteral("bench-fill");
    {
        // db and q stay inside this block because removeDatabase needs them destroyed first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(signOn_.alias);
        if (!db.open())
            Fail(QStringLiteral("open"), db.lastError());
        // One transaction for all rows; otherwise SQLite would commit each insert separately,
        // which is far slower.
        if (!db.transaction())
            Fail(QStringLiteral("begin"), db.lastError());
        QSqlQuery q(db);
        const auto run = [&](const char *what) {
            if (!q.exec())
                Fail(QString::fromUtf8(what), q.lastError());
        };
        const auto prepare = [&](const char *sql) {
            if (!q.prepare(QString::fromUtf8(sql)))
                Fail(QStringLiteral("prepare"), q.lastError());
        };
        const QString when = QStringLiteral("2024-06-01 09:00:00.000");

        prepare("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, emp_defa) VALUES (?, ?, ?, ?)");
        q.addBindValue(1);
        q.addBindValue(QStringLiteral("Empresa de Prueba S.A."));
        q.addBindValue(QStringLiteral("900100200-1"));
        q.addBindValue(QStringLiteral("S"));
        run("gn_empre");

        prepare("INSERT INTO gn_arbol (cod_empr, cod_arbo, nom_arbo, ide_arbo, can_nive, act_usua, act_hora, "
                "act_esta, cap_fija) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant &v : {QVariant(1), QVariant(1), QVariant(QStringLiteral("Centros de Costo")),
                                  QVariant(kIde), QVariant(kDepths), QVariant(QStringLiteral("BENCH")), QVariant(when),
                                  QVariant(QStringLiteral("A")), QVariant(QStringLiteral("N"))})
            q.addBindValue(v);
        run("gn_arbol");

        prepare("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, nom_nive, ide_nive) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int depth = 1; depth <= kDepths; ++depth)
            for (int code = 1; code <= kCodesPerDepth; ++code) {
                q.bindValue(0, 1);
                q.bindValue(1, 1);
                q.bindValue(2, kIde);
                q.bindValue(3, depth);
                q.bindValue(4, code);
                q.bindValue(5, QStringLiteral("Nivel %1.%2").arg(depth).arg(code));
                // Binding by position lets the statement prepared once run again for each row.
                q.bindValue(6, depth * 100 + code);
                run("gn_nivel");
            }

        prepare("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, cod_nive, ide_nive, "
                "rmt_ante, act_usua, act_hora, act_esta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const int k : order) {
            const Node &n = shape_[size_t(k)];
            const int code = k % kCodesPerDepth + 1;
            q.bindValue(0, 1);
            q.bindValue(1, k + 1);
            q.bindValue(2, 1);
            q.bindValue(3, kIde);
            q.bindValue(4, n.depth);
            q.bindValue(5, code);
            // Same formula as ide_nive in gn_nivel, which ties the node to its level: depth 2 with
            // code 4 gives 204.
            q.bindValue(6, n.depth * 100 + code);
            // A top node's parent of -1 becomes 0, which is no node's key. Node 13, a child of
            // node 1, is stored as key 14 with rmt_ante 2.
            q.bindValue(7, n.parent + 1);
            q.bindValue(8, QStringLiteral("BENCH"));
            q.bindValue(9, when);
            q.bindValue(10, QStringLiteral("A"));
            run("gn_osgar");
        }
        if (!db.commit())
            Fail(QStringLiteral("commit"), db.lastError());
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace bench
