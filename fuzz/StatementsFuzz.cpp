// The statements that the reading providers run: a text is taken only when,
// with its blanks and line ends normalised, it is one of the provider's own
// statements; what runs is the server's copy. The first byte of the input
// chooses the provider, the rest is the text.

#include "FuzzSupport.h"

#include "ModuleStatements.h"
#include "rtl/Exceptions.h"

namespace {

const char16_t *const kProviders[] = {u"DtsPGnferul",  u"DtsPGnArbol",  u"DtsPUnNivel", u"DtsPGrafica", u"DtsPDepen",
                                      u"DtsPMasNivel", u"DtsPTemporal", u"DtsPArbol",   u"DtsPNivel1",  u"DtsPNivel4",
                                      u"DtsPNivel7",   u"dtsptemporal", u"DtsPNiveles", u"Query1"};

bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString provider = QString::fromUtf16(kProviders[data[0] % std::size(kProviders)]);
    const QString text = FuzzText(data + 1, size - 1);

    const QString normal = NormalisedStatement(text);
    FUZZ_CHECK(NormalisedStatement(normal) == normal, normal);
    FUZZ_CHECK(normal.isEmpty() || (!blank(normal.front()) && !blank(normal.back())), normal);
    for (qsizetype i = 0; i < normal.size(); ++i)
        FUZZ_CHECK(normal[i] == u' ' ? i + 1 < normal.size() && normal[i + 1] != u' ' : !blank(normal[i]), normal);
    QString kept;
    for (QChar c : text)
        if (!blank(c))
            kept += c;
    FUZZ_CHECK(QString(normal).remove(u' ') == kept, normal);

    try {
        const QString &own = ModuleStatement(provider, text);
        FUZZ_CHECK(NormalisedStatement(own) == normal,
                   QStringLiteral("%1 took \"%2\" for \"%3\"").arg(provider, text, own));
        // The same text in other blanks is the same statement.
        QString spaced = normal;
        spaced.replace(u' ', QStringLiteral("\r\n\t "));
        FUZZ_CHECK(&ModuleStatement(provider, spaced) == &own, spaced);
    } catch (const EDatabaseError &e) {
        FUZZ_CHECK(e.Message().contains(provider), e.Message());
    }
    return 0;
}
