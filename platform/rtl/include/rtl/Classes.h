#pragma once
// The platform's plain string list: not sorted, duplicates allowed.

#include <QString>
#include <QStringList>

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(QStringList items) : items_(std::move(items)) {}

    int Count() const { return int(items_.size()); }
    // Raises EListError outside 0..Count-1.
    const QString &operator[](int index) const;
    QString &operator[](int index);
    // The entry at index, or an empty text when the list holds none there.
    QString Value(int index) const;
    void Add(const QString &s) { items_.append(s); }
    void Insert(int index, const QString &s);
    void Delete(int index);
    void Clear() { items_.clear(); }
    int IndexOf(const QString &s) const { return int(items_.indexOf(s)); }

    // Comma text: items separated by commas; outside double quotes a blank or a
    // control character also ends an item and runs of them around a separator
    // are skipped; a quoted item may hold commas and blanks, "" inside stands for
    // one quote; two commas give an empty item, and so does a final comma.
    QString CommaText() const;
    void SetCommaText(const QString &text);

    const QStringList &Items() const { return items_; }

private:
    void check(int index) const;
    QStringList items_;
};
