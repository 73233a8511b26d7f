/*
 * Reads a command line against a table of options and prints the help from that same table.
 * Program::Read drives it: it parses, then reports a mistake, prints the help or lets the program
 * go on. Parse keeps a copy of the table, because Value falls back on its defaults later; until
 * Parse has run, Value gives an empty text for every name.
 */
#include "tools/CommandLine.h"

#include <cstdio>

namespace {

// The result points into specs, so it is good only while that list lives unchanged. Names match
// exactly, case included.
const OptionSpec *find(const QList<OptionSpec> &specs, const QString &name)
{
    for (const OptionSpec &s : specs)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The words of text in lines of at most width characters.
QStringList wrap(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // The 1 is the space between words: at width 10, "abcd" and "efghi" just fit on one line.
        // A word longer than width is not cut but gets its own line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

}  // namespace

bool CommandLine::Parse(const QStringList &args, const QList<OptionSpec> &specs, QString &error)
{
    // Everything from an earlier Parse is dropped, so one object can read several command lines.
    specs_ = specs;
    values_.clear();
    positional_.clear();
    positionalFirst_ = true;
    bool optionSeen = false;
    bool onlyPositional = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (onlyPositional || !arg.startsWith(u'-') || arg == u"-") {
            positional_ << arg;
            // Once false it stays false: "create --demo" keeps it true, "--demo create" does not.
            // A bare "--" does not count as an option here.
            positionalFirst_ = positionalFirst_ && !optionSeen;
            continue;
        }
        if (arg == u"--") {
            onlyPositional = true;
            continue;
        }
        optionSeen = true;
        QString typed = arg;
        QString name;
        QString value;
        bool inlineValue = false;
        if (arg == u"-h" && find(specs, QStringLiteral("help"))) {
            name = QStringLiteral("help");
        } else if (arg.startsWith(u"--")) {
            name = arg.mid(2);
            const qsizetype equals = name.indexOf(u'=');
            if (equals >= 0) {
                value = name.mid(equals + 1);
                name.truncate(equals);
                // Errors show typed, so --port=99 is reported as --port, without its value.
                typed = QStringLiteral("--") + name;
                inlineValue = true;
            }
        }
        // A single-dash word other than an accepted -h leaves name empty and ends as an unknown
        // option.
        const OptionSpec *spec = name.isEmpty() ? nullptr : find(specs, name);
        if (!spec) {
            error = QStringLiteral("unknown option %1").arg(typed);
            return false;
        }
        if (values_.contains(name)) {
            error = QStringLiteral("%1 is given twice").arg(typed);
            return false;
        }
        if (spec->value.isEmpty()) {
            if (inlineValue) {
                error = QStringLiteral("%1 takes no value").arg(typed);
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value (%1 %2)").arg(typed, spec->value);
                return false;
            }
            // The next argument is taken whatever it looks like: "--database --demo" names a
            // database "--demo" and sets no switch.
            value = args[++i];
        }
        values_.insert(name, value);
    }
    return true;
}

QString CommandLine::Value(const QString &name) const
{
    // An empty value typed as --host= counts as typed and wins over the default.
    if (const auto it = values_.constFind(name); it != values_.constEnd())
        return *it;
    const OptionSpec *spec = find(specs_, name);
    return spec ? spec->defaultValue : QString();
}

QString HelpText(const QString &usage, const QString &about, const QList<OptionSpec> &specs)
{
    QString text = usage + QStringLiteral("\n\n");
    for (const QString &line : about.split(u'\n'))
        text += wrap(line, 78).join(u'\n') + u'\n';
    text += QStringLiteral("\nOptions:\n");
    constexpr int column = 28;
    for (const OptionSpec &s : specs) {
        QString head = QStringLiteral("  --") + s.name;
        if (!s.value.isEmpty())
            head += u' ' + s.value;
        QString help = s.help;
        if (!s.defaultValue.isEmpty())
            help += QStringLiteral(" (default %1)").arg(s.defaultValue);
        help += u'.';
        const QStringList lines = wrap(help, 78 - column);
        // "  --engine ENGINE" has 17 characters and is padded to 28. A head of 28 or more would
        // touch its help, so the help starts on the next line.
        if (head.size() >= column)
            text += head + u'\n' + QString(column, u' ');
        else
            text += head.leftJustified(column);
        text += lines.join(u'\n' + QString(column, u' ')) + u'\n';
    }
    return text;
}

int Program::Mistake(const QString &problem) const
{
    std::fprintf(stderr, "%s: %s\n%s\nTry '%s --help'.\n", qPrintable(name), qPrintable(problem), qPrintable(usage),
                 qPrintable(name));
    return 2;
}

int Program::Read(const QStringList &args, CommandLine &line) const
{
    QString problem;
    if (!line.Parse(args, options, problem))
        return Mistake(problem);
    // Help is looked for only after the whole line parses, so --help beside an unknown option
    // still returns 2.
    if (line.IsSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(HelpText(usage, about, options)), stdout);
        return 0;
    }
    return -1;
}
