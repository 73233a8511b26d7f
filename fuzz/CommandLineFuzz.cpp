// The command line of zgnosgar-db and zembal-host (the input split at NUL
// bytes into arguments): reading it never fails but with a message naming
// what was typed; what it reads gives each option of the table once, every
// other argument as positional, in order; the database options either name
// a sign-on or say why not.

#include "FuzzSupport.h"

#include "tools/DatabaseOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList args;
    for (const QByteArray &arg : QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0'))
        args << QString::fromUtf8(arg);
    QList<OptionSpec> specs = DatabaseOptions();
    specs << OptionSpec{.name = QStringLiteral("force"), .help = QStringLiteral("A switch")}
          << OptionSpec{.name = QStringLiteral("help"), .help = QStringLiteral("Help")};
    CommandLine line;
    QString error;
    if (!line.Parse(args, specs, error)) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a message: %1").arg(args.join(u'|')));
        return 0;
    }
    FUZZ_CHECK(line.Positional().size() <= args.size(), args.join(u'|'));
    for (const QString &p : line.Positional())
        FUZZ_CHECK(args.contains(p), QStringLiteral("%1 is no argument of %2").arg(p, args.join(u'|')));
    for (const OptionSpec &s : specs)
        if (line.IsSet(s.name) && s.value.isEmpty())
            FUZZ_CHECK(line.Value(s.name).isEmpty(), QStringLiteral("the switch --%1 holds a value").arg(s.name));
    SignOn signOn;
    if (!ReadDatabaseOptions(line, signOn, error))
        FUZZ_CHECK(error.startsWith(u"--"), QStringLiteral("the message names no option: %1").arg(error));
    else
        FUZZ_CHECK(signOn.protocol == u"SQLITE" || signOn.protocol == u"POSTGRESQL", signOn.protocol);
    HelpText(QStringLiteral("Usage"), QStringLiteral("About"), specs);
    return 0;
}
