/*
 * Compiles a filter expression into a tree of conditions over columns and picks the rows for which
 * it is true. Filter::Compile runs the Parser, which pulls tokens from the Lexer one at a time,
 * looks names up in Fields and turns each constant into the representation of its field.
 * Evaluation is three-valued, as in SQL, so a comparison with a null is neither true nor false.
 * Select answers from a column's equality index where a condition allows it and otherwise scans
 * the rows. Renumber replaces integer constants in the compiled tree when only the numbers in the
 * text have changed.
 */
#include "DBFilter.h"

#include <QLocale>
#include <QVarLengthArray>
#include <cmath>
#include <limits>

namespace dbfilter {

using dbstore::Column;
using dbvalues::Storage;

namespace {

// The outcome of a condition on one row. Unknown has to stay apart from False because NOT turns
// False into True but leaves Unknown as it is.
enum class Tri { False, True, Unknown };

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

enum class Tok { End, Name, Number, Text, LParen, RParen, Op, Minus, Plus, And, Or, Not, Is, Null };

struct Token {
    Tok kind = Tok::End;
    QStringView text;  // a name or a number as written
    QString literal;   // a quoted text, its quotes undone
    Cmp op = Cmp::Eq;
    // Counted from 0; error messages print it plus one.
    qsizetype pos = 0;
};

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// A keyword in any case, as the word upper-cased reads.
Tok keywordOf(QStringView word)
{
    // Upper-casing can turn a letter outside ASCII into an ASCII one: a dotless i becomes I, so a
    // word of it and "s" reads as IS. The quick comparison below would miss that, so such words
    // take this slower path.
    if (!isAscii(word)) {
        const QString upper = word.toString().toUpper();
        if (upper == u"AND")
            return Tok::And;
        if (upper == u"OR")
            return Tok::Or;
        if (upper == u"NOT")
            return Tok::Not;
        if (upper == u"IS")
            return Tok::Is;
        if (upper == u"NULL")
            return Tok::Null;
        return Tok::Name;
    }
    const auto is = [&](QLatin1StringView keyword) {
        return word.size() == keyword.size() && word.compare(keyword, Qt::CaseInsensitive) == 0;
    };
    switch (word.size()) {
    case 2:
        return is(QLatin1StringView("OR")) ? Tok::Or : is(QLatin1StringView("IS")) ? Tok::Is : Tok::Name;
    case 3:
        return is(QLatin1StringView("AND")) ? Tok::And : is(QLatin1StringView("NOT")) ? Tok::Not : Tok::Name;
    case 4:
        return is(QLatin1StringView("NULL")) ? Tok::Null : Tok::Name;
    default:
        return Tok::Name;
    }
}

// A constant in the representation of the field it is compared with. For an
// integer field the number is held exactly: it is i, or lies strictly between
// i and i + 1 (fraction), or beyond every 64-bit integer (beyond: -1 below
// them, +1 above them).
struct Constant {
    // For 2.5 this is 2 with fraction set; for -2.5 it is -3 with fraction set, since -2.5 lies
    // between -3 and -2.
    qint64 i = 0;
    bool fraction = false;
    int beyond = 0;
    double f = 0;
    QString s;
    QDateTime dt;
};

template <typename T>
int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer against a constant of an integer field, exactly.
int orderInt(qint64 v, const Constant &c)
{
    // A constant above every integer (beyond 1) makes each value smaller, hence the changed sign.
    if (c.beyond != 0)
        return -c.beyond;
    if (v != c.i)
        return v < c.i ? -1 : 1;
    // With a fraction the constant lies just above i, so v equal to i is still smaller. Against
    // 2.5, 2 gives -1 and 3 gives 1; no value gives 0.
    return c.fraction ? -1 : 0;
}

// Numbers in one total order, the one the equality index keeps: NaN equals
// NaN and follows every other number; 0 and -0 are equal.
int orderFloat(double a, double b)
{
    // NaN has to be settled first: both tests in order() are false for it, so it would come out
    // equal to every number.
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    return order(a, b);
}

// A number as the lexer reads it (digits, a point and digits), with its sign,
// held exactly in c as a constant of an integer field.
void setExactInteger(QStringView digits, bool negative, Constant &c)
{
    using Wide = __int128;
    // 128 bits leave room for one more digit after any value up to 2^64, so the multiplication
    // below cannot overflow before huge stops it.
    Wide whole = 0;
    bool huge = false;
    bool fraction = false;
    bool point = false;
    for (QChar ch : digits) {
        if (ch == u'.') {
            point = true;
            continue;
        }
        const int digit = ch.unicode() - u'0';
        if (point) {
            // Only a digit other than zero makes a fraction, so 5.00 is the whole number 5 and can
            // still equal an integer.
            fraction = fraction || digit != 0;
        } else if (!huge) {
            whole = whole * 10 + digit;
            // Past 2^64 the number is out of the 64-bit range with either sign, so the remaining
            // whole digits no longer matter and are skipped.
            huge = whole > (Wide(1) << 64);
        }
    }
    // Rounds down, not toward zero: 2.5 gives 2, and -2.5 gives -2 - 1 = -3. That keeps the
    // constant between i and i + 1 for both signs.
    const Wide floor = negative ? -whole - (fraction ? 1 : 0) : whole;
    // The sign is applied before the range check because the range is not symmetric:
    // -9223372036854775808 fits, while 9223372036854775808 goes beyond.
    if (huge || floor < Wide(std::numeric_limits<qint64>::min()) || floor > Wide(std::numeric_limits<qint64>::max())) {
        c.i = 0;
        c.fraction = false;
        c.beyond = negative ? -1 : 1;
        return;
    }
    c.i = qint64(floor);
    c.fraction = fraction;
    // Every field is written on both paths, because Renumber calls this on a constant that still
    // holds its former value.
    c.beyond = 0;
}

// Turns a three-way order of field value against constant into the answer for an operator; only
// the sign of c counts.
bool holds(Cmp op, int c)
{
    switch (op) {
    case Cmp::Eq:
        return c == 0;
    case Cmp::Ne:
        return c != 0;
    case Cmp::Lt:
        return c < 0;
    case Cmp::Le:
        return c <= 0;
    case Cmp::Gt:
        return c > 0;
    case Cmp::Ge:
        return c >= 0;
    }
    return false;
}

// The operator to use once the two sides are swapped, so that the field is on the left: 5 < F
// becomes F > 5. Eq and Ne read the same both ways.
Cmp mirrored(Cmp op)
{
    switch (op) {
    case Cmp::Lt:
        return Cmp::Gt;
    case Cmp::Le:
        return Cmp::Ge;
    case Cmp::Gt:
        return Cmp::Lt;
    case Cmp::Ge:
        return Cmp::Le;
    case Cmp::Eq:
    case Cmp::Ne:
        break;
    }
    return op;
}

// Splits the expression into tokens, one for each call of next(), and keeps returning End once the
// text is used up. It holds the text by reference and its tokens hold views into it, so the string
// must outlive both the lexer and the tokens.
class Lexer {
public:
    explicit Lexer(const QString &text) : t_(text) {}

    Token next()
    {
        while (i_ < t_.size() && t_[i_].isSpace())
            ++i_;
        Token tok;
        tok.pos = i_;
        if (i_ >= t_.size())
            return tok;
        const QChar c = t_[i_];
        if (c == u'(' || c == u')') {
            tok.kind = c == u'(' ? Tok::LParen : Tok::RParen;
            ++i_;
            return tok;
        }
        if (c == u'-' || c == u'+') {
            tok.kind = c == u'-' ? Tok::Minus : Tok::Plus;
            ++i_;
            return tok;
        }
        if (c == u'=' || c == u'<' || c == u'>') {
            tok.kind = Tok::Op;
            // A null character stands in at the end of the text, so a final < or > is read as a
            // plain operator without reading past the end.
            const QChar n = i_ + 1 < t_.size() ? t_[i_ + 1] : QChar();
            if (c == u'=') {
                tok.op = Cmp::Eq;
                ++i_;
            } else if (c == u'<' && n == u'>') {
                tok.op = Cmp::Ne;
                i_ += 2;
            } else if (n == u'=') {
                tok.op = c == u'<' ? Cmp::Le : Cmp::Ge;
                i_ += 2;
            } else {
                tok.op = c == u'<' ? Cmp::Lt : Cmp::Gt;
                ++i_;
            }
            return tok;
        }
        if (c == u'\'') {
            ++i_;
            qsizetype from = i_;
            for (;;) {
                if (i_ >= t_.size())
                    throw FilterError{QStringLiteral("unterminated text at position %1").arg(tok.pos + 1)};
                if (t_[i_] == u'\'') {
                    // Each quote ends a run that is copied to the literal. In 'it''s' the run "it"
                    // is added, then one quote for the doubled pair, and a new run starts at "s";
                    // a single quote ends the text. An empty pair of quotes gives an empty
                    // literal.
                    tok.literal += QStringView(t_).mid(from, i_ - from);
                    if (i_ + 1 < t_.size() && t_[i_ + 1] == u'\'') {
                        tok.literal += u'\'';
                        i_ += 2;
                        from = i_;
                        continue;
                    }
                    ++i_;
                    break;
                }
                ++i_;
            }
            tok.kind = Tok::Text;
            return tok;
        }
        if (c == u'[') {
            const qsizetype close = t_.indexOf(u']', i_ + 1);
            if (close < 0 || close == i_ + 1)
                throw FilterError{QStringLiteral("bad field name at position %1").arg(tok.pos + 1)};
            // A bracketed name does not go through keywordOf, so [AND] is a field called AND. It
            // may hold spaces, but not a closing bracket.
            tok.kind = Tok::Name;
            tok.text = QStringView(t_).mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
            return tok;
        }
        // Accepts 5, 5. and .5. A sign is a token of its own and there is no exponent form: 1e5
        // stops at the letter and is refused below.
        if (c.isDigit() || (c == u'.' && i_ + 1 < t_.size() && t_[i_ + 1].isDigit())) {
            const qsizetype start = i_;
            while (i_ < t_.size() && t_[i_].isDigit())
                ++i_;
            if (i_ < t_.size() && t_[i_] == u'.') {
                ++i_;
                while (i_ < t_.size() && t_[i_].isDigit())
                    ++i_;
            }
            if (i_ < t_.size() && (t_[i_].isLetter() || t_[i_] == u'_'))
                throw FilterError{QStringLiteral("bad number at position %1").arg(start + 1)};
            tok.kind = Tok::Number;
            tok.text = QStringView(t_).mid(start, i_ - start);
            return tok;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = i_;
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_'))
                ++i_;
            tok.text = QStringView(t_).mid(start, i_ - start);
            tok.kind = keywordOf(tok.text);
            return tok;
        }
        throw FilterError{QStringLiteral("unexpected '%1' at position %2").arg(c).arg(tok.pos + 1)};
    }

private:
    const QString &t_;
    qsizetype i_ = 0;
};

}

// One condition of the compiled expression. Which members count depends on kind: And, Or and Not
// use parts, the null tests use field, and Compare uses field, op and c, where c must be in the
// representation of the field's storage.
struct Filter::Node {
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull };
    Kind kind = Compare;
    // And, Or: two or more conditions, none of the same kind; Not: one.
    std::vector<std::unique_ptr<Node>> parts;
    FieldRef field;
    Cmp op = Cmp::Eq;
    Constant c;

    // Recurses as deep as the expression nests, which the parser bounds.
    Tri eval(const std::vector<Column> &cols, int row) const
    {
        switch (kind) {
        case And: {
            Tri result = Tri::True;
            for (const auto &p : parts) {
                const Tri x = p->eval(cols, row);
                // A False decides an AND whatever the rest gives, so it returns at once. An
                // Unknown is only remembered, as a later part may still be False.
                if (x == Tri::False)
                    return Tri::False;
                if (x == Tri::Unknown)
                    result = Tri::Unknown;
            }
            return result;
        }
        case Or: {
            Tri result = Tri::False;
            for (const auto &p : parts) {
                const Tri x = p->eval(cols, row);
                // The mirror of And: one True decides, and an Unknown stands only if no later part
                // is True.
                if (x == Tri::True)
                    return Tri::True;
                if (x == Tri::Unknown)
                    result = Tri::Unknown;
            }
            return result;
        }
        case Not: {
            const Tri x = parts.front()->eval(cols, row);
            // Unknown stays Unknown, so a row whose A is null passes neither A = 1 nor NOT A = 1.
            return x == Tri::Unknown ? x : (x == Tri::True ? Tri::False : Tri::True);
        }
        case IsNull:
        case IsNotNull: {
            // The null tests never give Unknown, which makes them the only conditions that can be
            // True for a null field.
            const bool null = cols[size_t(field.column)].isNull(row);
            return (null == (kind == IsNull)) ? Tri::True : Tri::False;
        }
        case Compare:
            break;
        }
        const Column &col = cols[size_t(field.column)];
        if (col.isNull(row))
            return Tri::Unknown;
        int r = 0;
        switch (col.storage()) {
        case Storage::Int:
            r = orderInt(col.intAt(row), c);
            break;
        case Storage::Float:
            r = orderFloat(col.floatAt(row), c.f);
            break;
        case Storage::Text:
            // Text is compared with regard to case, unlike field names and keywords.
            r = col.textAt(row).compare(c.s);
            r = r < 0 ? -1 : (r > 0 ? 1 : 0);
            break;
        case Storage::DateTime:
            r = order(col.dateAt(row), c.dt);
            break;
        case Storage::Bytes:
            return Tri::Unknown;
        }
        return holds(op, r) ? Tri::True : Tri::False;
    }

    // The key of an equality served by an index, in the column's representation.
    QVariant key() const
    {
        // For IS NULL an invalid QVariant is the key that Select hands to rowsEqual.
        if (kind == IsNull)
            return QVariant();
        switch (dbvalues::StorageOf(field.type)) {
        case Storage::Int:
            return QVariant(qlonglong(c.i));
        case Storage::Float:
            return QVariant(c.f);
        case Storage::Text:
            return QVariant(c.s);
        case Storage::DateTime:
            return QVariant(c.dt);
        case Storage::Bytes:
            break;
        }
        return QVariant();
    }
    // An equality of an integer field with a number that no integer equals.
    bool matchesNothing() const { return kind == Compare && op == Cmp::Eq && (c.fraction || c.beyond != 0); }
    // A constant that matches nothing must be kept from the index: key() passes on c.i alone, so F
    // = 2.5 would find the rows holding 2.
    bool indexable() const { return kind == IsNull || (kind == Compare && op == Cmp::Eq && !matchesNothing()); }
};

namespace {

using Node = Filter::Node;

// The constant of a comparison with the field (named as the expression names
// it): a number as written, or a quoted text with its quotes undone.
Constant constantFor(QStringView fieldName, TFieldType type, bool isNumber, QStringView text)
{
    Constant c;
    const auto mismatch = [&]() {
        return FilterError{QStringLiteral("field '%1' cannot be compared with %2")
                               .arg(fieldName, isNumber ? text.toString() : u'\'' + text.toString() + u'\'')};
    };
    QVariant v;
    switch (dbvalues::StorageOf(type)) {
    case Storage::Int:
        // A number goes from its digits straight to an exact integer, never through a double,
        // which cannot tell neighbouring integers apart above 2^53.
        if (isNumber) {
            const bool negative = text.startsWith(u'-');
            setExactInteger(negative ? text.mid(1) : text, negative, c);
            return c;
        }
        // Quoted text is allowed for an integer field if it converts; a boolean field uses the
        // boolean conversion instead. The fraction and beyond marks keep their defaults here.
        if (!dbvalues::TryCoerce(QVariant(text.toString()), type == ftBoolean ? ftBoolean : ftLargeint, v))
            throw mismatch();
        c.i = v.toLongLong();
        return c;
    case Storage::Float:
        if (!dbvalues::TryCoerce(QVariant(text.toString()), ftFloat, v))
            throw mismatch();
        c.f = v.toDouble();
        return c;
    case Storage::Text:
        // A number compared with a text field stays as written: F = 007 looks for "007", not "7".
        // A minus sign is kept and a plus sign is dropped.
        c.s = text.toString();
        return c;
    case Storage::DateTime:
        // An unquoted number is refused for a date field; the constant has to be a quoted text
        // that parses.
        if (isNumber || !dbvalues::ParseDateTime(text.toString(), c.dt))
            throw mismatch();
        return c;
    case Storage::Bytes:
        break;
    }
    throw mismatch();
}

// A recursive descent parser that looks one token ahead, in cur_. OR binds loosest, then AND, then
// NOT, each level calling the next tighter one. Any error throws FilterError and ends the parse;
// nothing is resumed, so an instance is used for one text.
class Parser {
public:
    // Loads the first token, so a bad first character already throws here, before parse() is
    // called.
    Parser(const QString &text, const Fields &fields) : lex_(text), fields_(fields) { advance(); }

    // The numbers of the expression, in the order they are written.
    std::vector<Filter::Number> numbers;

    std::unique_ptr<Node> parse()
    {
        if (cur_.kind == Tok::End)
            throw FilterError{QStringLiteral("the expression is empty")};
        auto n = parseOr();
        // A complete condition may be followed by more text, such as a stray ")", which must not
        // be silently dropped.
        if (cur_.kind != Tok::End)
            fail("unexpected text");
        return n;
    }

private:
    void advance() { cur_ = lex_.next(); }

    [[noreturn]] void fail(const char *what) const
    {
        throw FilterError{QStringLiteral("%1 at position %2").arg(QLatin1String(what)).arg(cur_.pos + 1)};
    }

    // A chain of conditions joined by AND or OR as one node; a part of the
    // same kind (in parentheses) gives its own parts.
    template <typename Next>
    std::unique_ptr<Node> parseChain(Node::Kind kind, Tok joiner, Next next)
    {
        auto first = (this->*next)();
        // A condition without a joiner is returned as it is, which is why an And or Or node has at
        // least two parts.
        if (cur_.kind != joiner)
            return first;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        // Flattens a part of the same kind, so A AND (B AND C) becomes one node with three parts.
        // One level is enough, because the inner chain was flattened when it was built. The nodes
        // themselves stay where they are, so the pointers held in numbers remain valid.
        const auto add = [&](std::unique_ptr<Node> part) {
            if (part->kind != kind) {
                n->parts.push_back(std::move(part));
                return;
            }
            for (auto &p : part->parts)
                n->parts.push_back(std::move(p));
        };
        add(std::move(first));
        while (cur_.kind == joiner) {
            advance();
            add((this->*next)());
        }
        return n;
    }

    std::unique_ptr<Node> parseOr() { return parseChain(Node::Or, Tok::Or, &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return parseChain(Node::And, Tok::And, &Parser::parseNot); }

    // NOT and parentheses nest; the depth is bounded so that neither parsing
    // nor evaluating can run out of stack.
    static constexpr int kMaxDepth = 100;

    // NOT applies to the next comparison or parenthesis only: NOT A = 1 AND B = 2 means (NOT A =
    // 1) AND B = 2.
    std::unique_ptr<Node> parseNot()
    {
        if (cur_.kind != Tok::Not && cur_.kind != Tok::LParen)
            return parseComparison();
        // Each NOT and each opening parenthesis counts as a level until its operand is parsed.
        // Conditions side by side add no depth, so a long flat chain is not limited.
        if (++depth_ > kMaxDepth)
            throw FilterError{QStringLiteral("the expression nests more than %1 levels deep at position %2")
                                  .arg(kMaxDepth)
                                  .arg(cur_.pos + 1)};
        std::unique_ptr<Node> n;
        if (cur_.kind == Tok::Not) {
            advance();
            n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->parts.push_back(parseNot());
        } else {
            advance();
            n = parseOr();
            if (cur_.kind != Tok::RParen)
                fail("expected ')'");
            advance();
        }
        --depth_;
        return n;
    }

    // One side of a comparison: a field name, a number or a quoted text, the last when both flags
    // are false.
    struct Operand {
        bool isField = false;
        QStringView name;
        bool isNumber = false;
        bool negative = false;
        qsizetype at = 0;  // where a number's digits are written, and how many characters
        qsizetype size = 0;
        QStringView text;  // the number as written, or the quoted text
        // text may be a view into this string, so it must not be changed once text is set.
        QString own;       // what text shows when it is not in the expression
    };

    Operand parseOperand()
    {
        Operand o;
        if (cur_.kind == Tok::Name) {
            o.isField = true;
            o.name = cur_.text;
            advance();
            return o;
        }
        bool negative = false;
        if (cur_.kind == Tok::Minus || cur_.kind == Tok::Plus) {
            negative = cur_.kind == Tok::Minus;
            advance();
            if (cur_.kind != Tok::Number)
                fail("expected a number");
        }
        if (cur_.kind == Tok::Number) {
            o.isNumber = true;
            o.negative = negative;
            // The place of the digits, without the sign: in "F = -12" the minus is at 4 and at is
            // 5. Renumber relies on this to replace the digits and leave the sign alone.
            o.at = cur_.pos;
            o.size = cur_.text.size();
            if (negative) {
                o.own = u'-' + cur_.text.toString();
                o.text = o.own;
            } else {
                o.text = cur_.text;
            }
            advance();
            return o;
        }
        if (cur_.kind == Tok::Text) {
            o.own = std::move(cur_.literal);
            o.text = o.own;
            advance();
            return o;
        }
        fail("expected a field, a number or a quoted text");
    }

    std::unique_ptr<Node> parseComparison()
    {
        const qsizetype at = cur_.pos;
        Operand left = parseOperand();
        auto n = std::make_unique<Node>();
        if (cur_.kind == Tok::Is) {
            if (!left.isField)
                fail("IS NULL needs a field");
            advance();
            n->kind = Node::IsNull;
            if (cur_.kind == Tok::Not) {
                n->kind = Node::IsNotNull;
                advance();
            }
            if (cur_.kind != Tok::Null)
                fail("expected NULL");
            advance();
            n->field = fields_.Resolve(left.name);
            return n;
        }
        if (cur_.kind != Tok::Op)
            fail("expected a comparison");
        Cmp op = cur_.op;
        advance();
        Operand right = parseOperand();
        // Both sides being fields or both being constants is refused, since a Compare node has
        // room for one of each.
        if (left.isField == right.isField)
            throw FilterError{
                QStringLiteral("a comparison needs one field and one constant at position %1").arg(at + 1)};
        const Operand &field = left.isField ? left : right;
        const Operand &value = left.isField ? right : left;
        n->kind = Node::Compare;
        // The node always has the field on the left, so eval, key and indexable need not care how
        // it was written.
        n->op = left.isField ? op : mirrored(op);
        n->field = fields_.Resolve(field.name);
        // The field must be resolved first, because its type decides how the constant is read.
        n->c = constantFor(field.name, n->field.type, value.isNumber, value.text);
        // Remembers the node that holds this number so Renumber can rewrite its constant. The raw
        // pointer stays good because only ownership of the node moves as the tree is built.
        if (value.isNumber)
            numbers.push_back({value.at, value.size, value.negative, n.get()});
        return n;
    }

    Lexer lex_;
    const Fields &fields_;
    Token cur_;
    int depth_ = 0;
};

using Conjuncts = QVarLengthArray<const Node *, 8>;

// Lists the conditions that must all be true: the parts of a top-level And, or the node alone. No
// recursion is needed, since parseChain leaves no And directly inside an And.
void conjuncts(const Node *n, Conjuncts &out)
{
    if (n->kind != Node::And) {
        out.push_back(n);
        return;
    }
    for (const auto &p : n->parts)
        out.push_back(p.get());
}

}

Filter::Filter(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here, where Node is a complete type, because the unique_ptr in root_ has to be able to
// delete it.
Filter::~Filter() = default;

void Fields::addData(const QString &name, FieldRef field)
{
    // The folded form stays empty for a name outside ASCII, and find() takes that as the sign to
    // compare the original name instead.
    entries_.push_back({name, isAscii(name) ? name.toLower() : QString(), true, field});
}

void Fields::addOther(const QString &name)
{
    // Such a name is listed only so that Resolve can tell a field that holds no data from one that
    // does not exist.
    entries_.push_back({name, isAscii(name) ? name.toLower() : QString(), false, {}});
}

// Returns the index of the first entry that matches, so with duplicate names the one added first
// wins, or -1 if there is none. Names longer than 64 characters skip the fixed buffer and take the
// slower comparison.
int Fields::find(QStringView name) const
{
    // An ASCII name is compared folded; any other as QString compares
    // without regard to case.
    constexpr qsizetype kShort = 64;
    char16_t folded[kShort];
    const bool ascii = name.size() <= kShort && isAscii(name);
    if (ascii)
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
    const QStringView key(folded, ascii ? name.size() : 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &e = entries_[i];
        if (ascii && !e.folded.isEmpty() ? QStringView(e.folded) == key
                                         : QStringView(e.name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

FieldRef Fields::Resolve(QStringView name) const
{
    const int i = find(name);
    if (i >= 0 && entries_[size_t(i)].data)
        return entries_[size_t(i)].field;
    if (i >= 0)
        throw FilterError{QStringLiteral("field '%1' is not a data field").arg(name)};
    throw FilterError{QStringLiteral("field '%1' not found").arg(name)};
}

// Builds a filter or throws FilterError, in which case no filter is left behind. The text is
// stored with the numbers because their positions refer to it.
std::unique_ptr<Filter> Filter::Compile(const QString &text, const Fields &fields)
{
    Parser p(text, fields);
    std::unique_ptr<Filter> f(new Filter(p.parse()));
    f->text_ = text;
    f->numbers_ = std::move(p.numbers);
    return f;
}

// Adapts the compiled filter to a text that differs only in the numbers compared with integer
// fields, sparing a new parse. From "ID = 12" to "ID = 345" the first 5 characters match, the
// digits at 5 to 7 are taken as the new number, and both tails are empty. False means the text
// does not fit and the filter is unchanged.
bool Filter::Renumber(const QString &text)
{
    if (text == text_)
        return true;
    // The text between the numbers is the same; each number is read as the
    // lexer reads one. What follows a number in a text that compiled is none
    // of its characters, so the numbers end where they would in a parse.
    const QStringView from(text_), to(text);
    QVarLengthArray<qsizetype, 8> spans;  // where each number of the text starts, and its length
    qsizetype i = 0, j = 0;
    for (const Number &n : numbers_) {
        // Only integer constants can be rewritten by setExactInteger; other storages get theirs
        // through constantFor, so they need a full compile.
        if (dbvalues::StorageOf(n.node->field.type) != Storage::Int)
            return false;
        // The text between numbers includes any sign, so a sign that was added or removed makes
        // this comparison fail.
        const qsizetype same = n.at - i;
        if (to.size() - j < same || from.mid(i, same) != to.mid(j, same))
            return false;
        i = n.at + n.size;
        j += same;
        const qsizetype start = j;
        if (j >= to.size() || !(to[j].isDigit() || (to[j] == u'.' && j + 1 < to.size() && to[j + 1].isDigit())))
            return false;
        while (j < to.size() && to[j].isDigit())
            ++j;
        if (j < to.size() && to[j] == u'.') {
            ++j;
            while (j < to.size() && to[j].isDigit())
                ++j;
        }
        // Positions are only collected here. Nothing in the filter is written until the whole text
        // has matched, so each return of false leaves it usable with its former text.
        spans.append(start);
        spans.append(j - start);
    }
    if (from.mid(i) != to.mid(j))
        return false;
    for (size_t k = 0; k < numbers_.size(); ++k) {
        Number &n = numbers_[k];
        n.at = spans[qsizetype(2 * k)];
        n.size = spans[qsizetype(2 * k + 1)];
        // The sign comes from the first parse, since the span covers the digits alone.
        setExactInteger(to.mid(n.at, n.size), n.negative, n.node->c);
    }
    text_ = text;
    return true;
}

// Unknown counts as not passing, just like False.
bool Filter::Passes(const std::vector<Column> &columns, int row) const
{
    return root_->eval(columns, row) == Tri::True;
}

std::vector<int> Filter::Select(std::vector<Column> &columns, int rowCount) const
{
    std::vector<int> out;
    Select(columns, rowCount, out);
    return out;
}

// Fills out with the passing rows, dropping what it held. A scan gives them in ascending order;
// rows from an index come in the order rowsEqual returns them. rowCount matters to the scan alone.
void Filter::Select(std::vector<Column> &columns, int rowCount, std::vector<int> &out) const
{
    out.clear();
    if (root_->kind != Node::And && root_->indexable()) {
        const std::span<const int> rows = columns[size_t(root_->field.column)].rowsEqual(root_->key());
        out.assign(rows.begin(), rows.end());
        return;
    }
    Conjuncts parts;
    conjuncts(root_.get(), parts);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        // One condition that no row can meet, such as ID = 2.5 on an integer field, empties the
        // whole AND, so no row is looked at.
        if (parts[k]->matchesNothing())
            return;
    }
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const Node *p = parts[k];
        if (!p->indexable())
            continue;
        // The first condition with an index narrows the candidates; later ones that could use an
        // index are merely evaluated on those rows.
        const std::span<const int> rows = columns[size_t(p->field.column)].rowsEqual(p->key());
        if (parts.size() == 1) {
            out.assign(rows.begin(), rows.end());
            return;
        }
        out.reserve(rows.size());
        for (int r : rows) {
            bool pass = true;
            // The condition at k is skipped because the index has already answered it. Each of the
            // others must be True, which is just when the And itself would be True.
            for (qsizetype j = 0; j < parts.size() && pass; ++j)
                pass = j == k || parts[j]->eval(columns, r) == Tri::True;
            if (pass)
                out.push_back(r);
        }
        return;
    }
    // Reached when no condition can use an index: an OR, a NOT, IS NOT NULL, or an AND made only
    // of such conditions and of comparisons other than =.
    for (int r = 0; r < rowCount; ++r)
        if (root_->eval(columns, r) == Tri::True)
            out.push_back(r);
}

}
