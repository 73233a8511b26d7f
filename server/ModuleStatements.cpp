#include "ModuleStatements.h"

#include "rtl/Exceptions.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace {

// One statement as its dataset sends it: its lines, each followed by CR LF.
struct Statement {
    QString provider;
    QStringList lines;
};

// The level report's query of one depth; below the first, an empty last line.
// The texts as the module sends them, one SQL line each.
// clang-format off
QStringList nivelLines(int depth)
{
    QStringList lines{QStringLiteral("select a.cod_empr, a.rmt_osgar, a.cod_arbo, a.ide_arbo, a.num_nive, a.cod_nive,"),
                      QStringLiteral("       a.rmt_ante, b.nom_nive, a.act_usua, a.act_hora, a.act_esta"),
                      QStringLiteral("from gn_osgar a, gn_nivel b"),
                      QStringLiteral("where a.cod_empr = :CODEMPR"),
                      QStringLiteral("  and a.cod_arbo = :CODARBO"),
                      QStringLiteral("  and a.ide_arbo = :IDEARBO"),
                      QStringLiteral("  and a.num_nive = %1").arg(depth),
                      QStringLiteral("  and a.cod_empr = b.cod_empr"),
                      QStringLiteral("  and a.cod_arbo = b.cod_arbo"),
                      QStringLiteral("  and a.ide_arbo = b.ide_arbo"),
                      QStringLiteral("  and a.num_nive = b.num_nive"),
                      QStringLiteral("  and a.cod_nive = b.cod_nive")};
    if (depth > 1)
        lines << QString();
    return lines;
}
// clang-format on

Statement st(const char *provider, std::initializer_list<const char *> lines)
{
    Statement s{QString::fromUtf8(provider), {}};
    for (const char *line : lines)
        s.lines << QString::fromUtf8(line);
    return s;
}

// The texts as the module sends them, one SQL line each.
// clang-format off
std::vector<Statement> statements()
{
    std::vector<Statement> s = {
        // The data module's datasets.
        st("DtsPGnferul", {"SELECT *", "FROM  gn_osgar"}),
        st("DtsPUnNivel",
           {"select  cod_empr, cod_arbo,ide_arbo,num_nive,cod_nive,nom_nive", "from    gn_nivel",
            "where cod_empr = :cod_empr", "and     cod_arbo = :cod_arbo", "and     ide_arbo  = :ide_arbo",
            "and     cod_nive <> 0", ""}),
        st("DtsPGrafica",
           {"select   a.cod_empr,a.rmt_osgar,a.cod_arbo,a.ide_arbo,a.num_nive,a.cod_nive,a.rmt_ante, b.nom_nive ",
            "from      gn_osgar a, gn_nivel b", "where   a.cod_empr   =  b.cod_empr",
            "and       a.cod_arbo    =  b.cod_arbo ", "and       a.ide_arbo     =  b.ide_arbo",
            "and       a.num_nive   =  b.num_nive", "and       a.cod_nive    =  b.cod_nive",
            "and       a.cod_empr   = :cod_empr", "and       a.cod_arbo   =  :cod_arbo",
            "and       a.ide_arbo    =  :ide_arbo", ""}),
        st("DtsPDepen",
           {"select a.cod_empr,a.cod_arbo,a.ide_arbo,a.rmt_osgar,a.num_nive,a.cod_nive,b.nom_nive",
            " from gn_osgar a, gn_nivel b", " where a.cod_empr=b.cod_empr", " and a.cod_arbo=b.cod_arbo ",
            "and a.ide_arbo=b.ide_arbo", " and a.num_nive=b.num_nive", " and a.cod_nive=b.cod_nive ",
            "and a.cod_empr = :cod_empr", " and a.cod_arbo = :cod_arbo ", "and a.ide_arbo = :ide_arbo",
            " and a.rmt_ante = :rmt_osgar"}),
        st("DtsPMasNivel",
           {"select cod_empr,cod_arbo,ide_arbo,rmt_osgar,rmt_ante,cod_nive ", "from    gn_osgar",
            "where cod_empr  =   :cod_empr", "and     cod_arbo  =   :cod_arbo", "and     ide_arbo   =   :ide_arbo",
            "and     rmt_ante   =   :rmt_ante"}),
        // The main window's trees of a company.
        st("DtsPGnArbol", {" select * from gn_arbol  where cod_empr =:PCODEMPR1 and  ide_arbo =:PIDEARBO "}),
        // The scratch query: the next node number, a level definition's
        // identifier, the read-back of a new number, the node checks of
        // adding and deleting.
        st("DtsPTemporal", {" SELECT MAX(rmt_osgar) AS MAXIMO ", " FROM gn_osgar ", " WHERE cod_empr =:PCODEMPR5 "}),
        st("DtsPTemporal",
           {" select ide_nive from gn_nivel ", " where cod_empr = :pcodempr4 ", " and cod_arbo = :pcodarbo ",
            " and num_nive = :pnumnive ", " and cod_nive = :pcodnive "}),
        st("DtsPTemporal", {" select max(rmt_osgar) from gn_osgar ", " where cod_empr =:PCODEMPR3 "}),
        st("DtsPTemporal",
           {" select rmt_osgar from gn_osgar ", " where cod_empr = :PCODEMPR6 and rmt_osgar = :PVALOR "}),
        st("DtsPTemporal",
           {" select rmt_osgar from gn_osgar ", " where cod_empr = :PCODEMPR6 and rmt_ante = :PVALOR "}),
        // The host master form's companies.
        st("DtsPTemporal",
           {" SELECT COD_EMPR, NOM_EMPR, NIT_EMPR, EMP_DEFA ", " FROM GN_EMPRE ", " ORDER BY COD_EMPR "}),
        // The master report's header company and default company.
        st("DtsPTemporal", {" SELECT NOM_EMPR, NIT_EMPR, BMP_REPO  FROM GN_EMPRE  WHERE COD_EMPR = :CODEMPR "}),
        st("DtsPTemporal", {" SELECT COD_EMPR FROM GN_EMPRE WHERE EMP_DEFA = 'S' "}),
        // The level report's tree and its seven levels.
        st("DtsPArbol",
           {"select cod_empr, cod_arbo, ide_arbo, nom_arbo, act_usua, act_hora, act_esta", "from gn_arbol",
            "where cod_empr = :CODEMPR", "    and cod_arbo = :CODARBO", "    and ide_arbo = :IDEARBO"}),
    };
    for (int depth = 1; depth <= 7; ++depth)
        s.push_back({QStringLiteral("DtsPNivel%1").arg(depth), nivelLines(depth)});
    return s;
}
// clang-format on

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Each provider's statements, by their normalised text.
using Catalogue = QHash<QString, QHash<QString, QString>>;

const Catalogue &catalogue()
{
    static const Catalogue c = [] {
        Catalogue c;
        for (const Statement &s : statements()) {
            QString text;
            for (const QString &line : s.lines)
                text += line + QStringLiteral("\r\n");
            c[s.provider.toLower()].insert(NormalisedStatement(text), text);
        }
        return c;
    }();
    return c;
}

}  // namespace

QString NormalisedStatement(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

const QString &ModuleStatement(QStringView provider, const QString &text)
{
    const Catalogue &c = catalogue();
    const auto statements = c.constFind(provider.toString().toLower());
    if (statements != c.constEnd()) {
        const auto found = statements->constFind(NormalisedStatement(text));
        if (found != statements->constEnd())
            return *found;
    }
    throw EDatabaseError(QStringLiteral("Provider %1 runs only the statements of the level association module; "
                                        "the text sent is not one of them")
                             .arg(provider));
}
