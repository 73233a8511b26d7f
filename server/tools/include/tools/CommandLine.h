#pragma once
// The command lines of the programs: each declares its options as one table,
// from which both the reading of the arguments and the help text come.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// An option typed as --name VALUE (or --name=VALUE), or --name alone when it
// takes no value.
struct OptionSpec {
    QString name{};
    // The placeholder of the value in the help ("FILE"); empty: a switch.
    QString value{};
    // One sentence or more, without the final full stop.
    QString help{};
    // What Value gives when the option is not typed; the help shows it.
    QString defaultValue{};
};

class CommandLine {
public:
    // Reads the arguments after the program name: the options of the table
    // and, in between, positional arguments; after "--" every argument is
    // positional. "-h" is --help when the table has it. False, with error
    // naming the option as typed, for an option not in the table, a value
    // missing or given to a switch, or an option typed twice.
    bool Parse(const QStringList &args, const QList<OptionSpec> &specs, QString &error);

    bool IsSet(const QString &name) const { return values_.contains(name); }
    // The value typed, else the option's default.
    QString Value(const QString &name) const;
    const QStringList &Positional() const { return positional_; }
    // Whether every positional argument comes before the first option.
    bool PositionalFirst() const { return positionalFirst_; }

private:
    QList<OptionSpec> specs_;
    QMap<QString, QString> values_;
    QStringList positional_;
    bool positionalFirst_ = true;
};

// "usage\n\nabout\n\nOptions:\n" and one entry per option, its help wrapped
// beside it, with its default.
QString HelpText(const QString &usage, const QString &about, const QList<OptionSpec> &specs);

// A program's command line as a person meets it: its name, its usage line,
// what it does and its options.
struct Program {
    QString name{};
    QString usage{};
    QString about{};
    QList<OptionSpec> options{};

    // Tells a mistake on the error output, once: "name: problem", the usage
    // and how to ask for help. Returns 2, the exit code of a mistake.
    int Mistake(const QString &problem) const;
    // Reads args into line: -1 to go on; 2 once a mistake is told; 0 once the
    // help is printed on the standard output (--help, -h).
    int Read(const QStringList &args, CommandLine &line) const;
};
