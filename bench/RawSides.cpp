/*
 * Gives benchmarks plain counterparts to time against: a wait for the event loop to fall idle, two
 * ways of reading a query's rows, and two trees filled from such rows. The Qt SQL reader hands its
 * rows to a callback, and both the QTreeWidget and the compact item model are built through it.
 * The reader on SQLite's C interface stands apart and returns just a row count. In both trees a
 * parent key of 0 means a top node, and children may arrive before their parent.
 */
#include "RawSides.h"

#include "TreeDatabase.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace bench {

namespace {

// Installed on the application object, it sees events before their receivers do; returning false
// lets them go on to be handled as usual.
class EventCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

}  // namespace

// Returns the end of the last pass that handled events, not the moment of return, so the quiet
// wait stays out of a measurement: with the last event at 7 ms, the call returns at about 27 ms
// but reports 7 ms.
std::chrono::steady_clock::time_point SettleEvents()
{
    using Clock = std::chrono::steady_clock;
    // Installed once for the whole process, since a filter added on each call would count the same
    // event several times. The application object must exist by the first call.
    static EventCounter *counter = [] {
        auto *c = new EventCounter;
        QCoreApplication::instance()->installEventFilter(c);
        return c;
    }();
    // Timers that the work started (a window's update request, a view's
    // delayed layout) fire within a few milliseconds: the loop counts as
    // idle once a stretch of kQuiet has passed without an event.
    constexpr auto kQuiet = std::chrono::milliseconds(20);
    auto lastBusy = Clock::now();
    for (auto quietSince = lastBusy; Clock::now() - quietSince < kQuiet;) {
        counter->count = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (counter->count > 0)
            quietSince = lastBusy = Clock::now();
    }
    return lastBusy;
}

// --- Qt SQL

RawConnection::RawConnection(const QString &file)
{
    // Qt replaces an existing connection when a name is used again, so each object takes a new
    // number.
    static int serial = 0;
    name_ = QStringLiteral("bench-raw-%1").arg(++serial);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(file);
    if (!db.open())
        Fail(QStringLiteral("open"), db.lastError());
}

RawConnection::~RawConnection()
{
    // The temporary handle is gone by the end of this statement, as removeDatabase needs; false
    // keeps the lookup from reopening the connection.
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

// The same list is refilled for each row, so a callback must copy what it wants to keep. An empty
// callback is allowed: the values are then read and dropped.
int RawConnection::fetch(const QString &sql, const Binds &binds,
                         const std::function<void(const QVariantList &)> &row) const
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // Rows are read once in order, so Qt need not cache them for moving back.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        Fail(QStringLiteral("prepare"), q.lastError());
    for (const auto &[name, value] : binds)
        q.bindValue(name, value);
    if (!q.exec())
        Fail(QStringLiteral("exec"), q.lastError());
    const int columns = q.record().count();
    QVariantList values(columns);
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < columns; ++i)
            values[i] = q.value(i);
        if (row)
            row(values);
        else
            benchmark::DoNotOptimize(values.constData());
        ++rows;
    }
    return rows;
}

// --- SQLite's own loop

SqliteConnection::SqliteConnection(const QString &file)
{
    if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the database with SQLite");
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close(db_);
}

int SqliteConnection::fetch(const QString &sql, const Binds &binds) const
{
    sqlite3_stmt *stmt = nullptr;
    // The length is in bytes, two for each UTF-16 unit: 10 units give 20.
    if (sqlite3_prepare16_v2(db_, sql.constData(), int(sql.size() * sizeof(QChar)), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    for (const auto &[name, value] : binds) {
        const int at = sqlite3_bind_parameter_index(stmt, name.toUtf8().constData());
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is destroyed at the end of this
            // block, before the first step.
            sqlite3_bind_text16(stmt, at, text.constData(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, at, value.toLongLong());
        }
    }
    const int columns = sqlite3_column_count(stmt);
    int rows = 0;
    // Folding what is read into one sum that is used at the end keeps the compiler from dropping
    // the reads.
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                sum += qint64(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text16(stmt, i));
                sum += sqlite3_column_bytes16(stmt, i);
                break;
            case SQLITE_BLOB:
                benchmark::DoNotOptimize(sqlite3_column_blob(stmt, i));
                sum += sqlite3_column_bytes(stmt, i);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// --- QTreeWidget

int WidgetTree(const RawConnection &raw, const QString &sql, const Binds &binds, QTreeWidget &tree,
               QHash<int, QTreeWidgetItem *> &items)
{
    tree.clear();
    items.clear();
    QList<QTreeWidgetItem *> tops;
    // Children read before their parent, by the parent's key: key 5 under parent 2 waits in
    // waiting[2] until the row of key 2 takes it over.
    QHash<int, QList<QTreeWidgetItem *>> waiting;
    const int rows = raw.fetch(sql, binds, [&](const QVariantList &v) {
        const int key = v[kKeyColumn].toInt();
        const int parentKey = v[kParentColumn].toInt();
        auto *item = new QTreeWidgetItem(QStringList{v[kCaptionColumn].toString()});
        items.insert(key, item);
        if (parentKey == 0)
            tops.append(item);
        else if (QTreeWidgetItem *parent = items.value(parentKey))
            parent->addChild(item);
        else
            waiting[parentKey].append(item);
        if (!waiting.isEmpty())
            if (const auto it = waiting.find(key); it != waiting.end()) {
                item->addChildren(*it);
                waiting.erase(it);
            }
    });
    // Adding the finished branches in one call spares the widget an update for each item.
    tree.addTopLevelItems(tops);
    if (!tops.isEmpty())
        tree.setCurrentItem(tops.first());
    return rows;
}

// --- The lean model

int LeanTree::build(const RawConnection &raw, const QString &sql, const Binds &binds)
{
    // Indexes carry positions in nodes_, which mean nothing after a rebuild; the reset makes
    // attached views drop theirs.
    beginResetModel();
    nodes_.clear();
    children_.clear();
    tops_.clear();
    byKey_.clear();
    std::vector<int> parentKeys;
    raw.fetch(sql, binds, [&](const QVariantList &v) {
        byKey_.insert(v[kKeyColumn].toInt(), int(nodes_.size()));
        parentKeys.push_back(v[kParentColumn].toInt());
        nodes_.push_back({v[kCaptionColumn].toString(), -1, 0, 0, 0});
    });
    // Parents, then each node's run of children in row order.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        // Resolved only after all rows are read, so a parent may follow its children. Key 0 and a
        // key not found both make the node a top one.
        const auto it = parentKeys[i] == 0 ? byKey_.cend() : byKey_.constFind(parentKeys[i]);
        Node &n = nodes_[i];
        if (it == byKey_.cend()) {
            n.row = int(tops_.size());
            tops_.push_back(int(i));
        } else {
            n.parent = *it;
            // The count before the increment is the child's row: a third child gets row 2 and
            // leaves a count of 3.
            n.row = nodes_[size_t(n.parent)].childCount++;
        }
    }
    // Running totals give each node its slice of children_: child counts 2, 0, 3 give starts 0, 2,
    // 2 and a size of 5.
    int next = 0;
    for (Node &n : nodes_) {
        n.firstChild = next;
        next += n.childCount;
    }
    children_.resize(size_t(next));
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (const int p = nodes_[i].parent; p >= 0)
            children_[size_t(nodes_[size_t(p)].firstChild + nodes_[i].row)] = int(i);
    endResetModel();
    return int(nodes_.size());
}

QModelIndex LeanTree::indexOfKey(int key) const
{
    const auto it = byKey_.constFind(key);
    return it == byKey_.cend() ? QModelIndex() : createIndex(nodes_[size_t(*it)].row, 0, quintptr(*it));
}

// Points into the stored arrays without copying, so the result holds until the next build, and
// only count entries may be read.
const int *LeanTree::childrenOf(const QModelIndex &parent, int &count) const
{
    if (!parent.isValid()) {
        count = int(tops_.size());
        return tops_.data();
    }
    const Node &n = nodes_[size_t(parent.internalId())];
    count = n.childCount;
    return children_.data() + n.firstChild;
}

QModelIndex LeanTree::index(int row, int column, const QModelIndex &parent) const
{
    int count = 0;
    const int *list = childrenOf(parent, count);
    if (column != 0 || row < 0 || row >= count)
        return {};
    return createIndex(row, 0, quintptr(list[row]));
}

// The index needs the parent's own row among its siblings, which build stored, so no search is
// needed.
QModelIndex LeanTree::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int p = nodes_[size_t(child.internalId())].parent;
    return p < 0 ? QModelIndex() : createIndex(nodes_[size_t(p)].row, 0, quintptr(p));
}

int LeanTree::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    int count = 0;
    childrenOf(parent, count);
    return count;
}

QVariant LeanTree::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return nodes_[size_t(index.internalId())].caption;
}

}  // namespace bench
