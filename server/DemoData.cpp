/*
 * Builds a fixed set of companies, trees, level definitions and nodes in memory and inserts it
 * through a session. The plans table gives the definitions; build numbers them and grows each
 * tree's nodes with a seeded generator, so the same table gives the same rows on each run. Demo
 * keeps one built copy for the whole process, and InsertDemoData writes it table by table, drawing
 * the company logos on the way.
 */
#include "server/DemoData.h"

#include "server/SqlSession.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>

namespace {

struct Level {
    int code;
    const char16_t *name;
};

// One tree's definitions, depth by depth.
struct TreePlan {
    // Company, code and ide together identify a tree: company 1 has a code 1 under both CC and PR.
    int company;
    int code;
    const char16_t *ide;
    const char16_t *name;
    // Index 0 holds depth 1. Within one depth the codes must be distinct and below 100000, because
    // build makes its lookup key from depth and code.
    QVector<QVector<Level>> depths;
    // When false, the tree gets its definitions but no nodes.
    bool withNodes;
};

// A small linear congruential generator: the same numbers everywhere.
class Sequence {
public:
    explicit Sequence(uint32_t seed) : state_(seed) {}
    int below(int n)
    {
        // The unsigned arithmetic wraps modulo 2^32 by design. The low bits of such a generator
        // repeat after short periods, so the shift drops eight of them before the remainder is
        // taken. From seed 7919 the state becomes 1310375810, shifted 5118655, and below(4) gives
        // 3. n must be positive.
        state_ = state_ * 1664525u + 1013904223u;
        return int((state_ >> 8) % uint32_t(n));
    }
    // Both ends are included: between(1, 4) is 1 + below(4).
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

private:
    uint32_t state_;
};

// The plans as a table, one tree each.
// clang-format off
QVector<TreePlan> plans()
{
    // The order of the rows matters: a tree's position sets its seed and its dates, and the level
    // ids and node numbers run on from the trees before it. A row added in the middle changes the
    // data of those after it.
    return {
        {1, 0, u"CC", u"Plantilla de Centros de Costo",
         {{{10, u"Área"}}, {{1, u"Departamento"}}, {{1, u"Sección"}}}, true},
        {1, 1, u"CC", u"Centros de Costo Administrativos",
         {{{0, u"Sin Clasificar"}, {10, u"Gerencia General"}, {20, u"Administración y Finanzas"},
           {30, u"Talento Humano"}, {40, u"Tecnología"}},
          {{110, u"Contabilidad"}, {120, u"Tesorería"}, {130, u"Presupuesto"}, {140, u"Nómina"},
           {150, u"Selección"}, {160, u"Infraestructura"}, {170, u"Desarrollo de Software"}, {180, u"Jurídica"}},
          {{1101, u"Cuentas por Pagar"}, {1102, u"Cuentas por Cobrar"}, {1103, u"Impuestos"}, {1104, u"Costos"},
           {1105, u"Activos Fijos"}, {1106, u"Caja y Bancos"}, {1107, u"Bienestar"}, {1108, u"Capacitación"}},
          {{1, u"Sede Bogotá"}, {2, u"Sede Medellín"}, {3, u"Sede Cali"}, {4, u"Sede Barranquilla"},
           {5, u"Sede Bucaramanga"}}},
         true},
        {1, 2, u"CC", u"Centros de Costo de Producción",
         {{{10, u"Planta Principal"}, {20, u"Planta Norte"}},
          {{210, u"Molienda"}, {220, u"Mezclado"}, {230, u"Empaque"}, {240, u"Mantenimiento"},
           {250, u"Control de Calidad"}},
          {{2101, u"Línea 1"}, {2102, u"Línea 2"}, {2103, u"Línea 3"}, {2104, u"Línea 4"}},
          {{1, u"Turno Mañana"}, {2, u"Turno Tarde"}, {3, u"Turno Noche"}},
          {{11, u"Operación"}, {12, u"Supervisión"}, {13, u"Apoyo Técnico"}}},
         true},
        {1, 3, u"CC", u"Centros de Costo Comerciales",
         {{{10, u"Ventas Nacionales"}, {20, u"Exportaciones"}, {30, u"Mercadeo"}, {40, u"Servicio al Cliente"}},
          {{310, u"Zona Centro"}, {320, u"Zona Norte"}, {330, u"Zona Sur"}, {340, u"Zona Occidente"},
           {350, u"Canal Digital"}},
          {{1, u"Mayoristas"}, {2, u"Minoristas"}, {3, u"Grandes Superficies"}, {4, u"Institucional"}}},
         true},
        {1, 4, u"CC", u"Proyectos de Inversión",
         {{{10, u"Ampliación de Planta"}, {20, u"Renovación Tecnológica"}},
          {{1, u"Estudios"}, {2, u"Obras Civiles"}, {3, u"Equipos"}},
          {{1, u"Fase I"}, {2, u"Fase II"}}},
         false},
        {1, 1, u"PR", u"Rubros Presupuestales",
         {{{1, u"Ingresos"}, {2, u"Gastos de Funcionamiento"}, {3, u"Inversión"}},
          {{11, u"Operacionales"}, {12, u"No Operacionales"}, {21, u"Gastos de Personal"}, {22, u"Gastos Generales"}},
          {{1, u"Vigencia Actual"}, {2, u"Reservas"}}},
         true},
        {2, 1, u"CC", u"Centros de Costo",
         {{{10, u"Dirección General"}, {20, u"Logística"}, {30, u"Ventas"}},
          {{410, u"Bodega Central"}, {420, u"Transporte"}, {430, u"Inventarios"}, {440, u"Televentas"},
           {450, u"Fuerza de Ventas"}},
          {{4101, u"Recepción"}, {4102, u"Despacho"}, {4103, u"Devoluciones"}},
          {{1, u"Cartagena"}, {2, u"Santa Marta"}, {3, u"Barranquilla"}}},
         true},
        {2, 2, u"CC", u"Sucursales",
         {{{1, u"Región Caribe"}, {2, u"Región Andina"}},
          {{11, u"Cartagena"}, {12, u"Santa Marta"}, {13, u"Montería"}, {21, u"Bogotá"}, {22, u"Tunja"}},
          {{1, u"Almacén"}, {2, u"Oficina"}}},
         true},
        {3, 1, u"CC", u"Centros de Costo Agrícolas",
         {{{10, u"Cultivos"}, {20, u"Poscosecha"}, {30, u"Administración de Finca"}},
          {{510, u"Caña"}, {520, u"Café"}, {530, u"Aguacate"}, {540, u"Cítricos"}},
          {{1, u"Siembra"}, {2, u"Fertilización"}, {3, u"Cosecha"}, {4, u"Riego"}}},
         true},
        {3, 2, u"CC", u"Fincas y Lotes",
         {{{1, u"Finca La Esperanza"}, {2, u"Finca Santa Rosa"}},
          {{11, u"Lote Alto"}, {12, u"Lote Bajo"}, {13, u"Lote Río"}},
          {{1, u"Sector A"}, {2, u"Sector B"}},
          {{1, u"Bloque 1"}, {2, u"Bloque 2"}, {3, u"Bloque 3"}}},
         true},
    };
}
// clang-format on

// Picks count distinct codes of a depth (never code 0), in the order of the
// definitions.
QVector<Level> pick(const QVector<Level> &pool, int count, Sequence &seq)
{
    QVector<Level> usable;
    for (const Level &l : pool)
        if (l.code != 0)
            usable << l;
    // Removing at random, rather than drawing at random, keeps the codes distinct and in order. A
    // pool no larger than count is returned whole and uses up no random numbers.
    while (usable.size() > count)
        usable.removeAt(seq.below(int(usable.size())));
    return usable;
}

DemoData build()
{
    DemoData d;
    // Company 1 is the only default one, and company 3 has an invalid colour, which later means no
    // logo.
    d.companies = {
        {1, QStringLiteral("Comercializadora Andina S.A.S."), QStringLiteral("900.245.781-3"), true,
         QColor(0x1f, 0x5f, 0x8b)},
        {2, QStringLiteral("Distribuciones El Puerto Ltda."), QStringLiteral("800.316.442-9"), false,
         QColor(0xc8, 0x6b, 0x1e)},
        {3, QStringLiteral("Agroindustrial Santa Rosa S.A."), QStringLiteral("891.102.557-1"), false, QColor()},
    };

    // A fixed date instead of the current time keeps the timestamps the same on each run.
    const QDateTime start(QDate(2024, 1, 15), QTime(9, 0));
    // Runs on across all trees and companies, so each definition has its own id.
    int levelId = 0;
    QHash<int, int> lastNumber;  // by company
    // Not reset between trees: each node is stamped one minute further from its own tree's
    // creation time than the node before it.
    int minutes = 0;
    const QVector<TreePlan> all = plans();
    for (int t = 0; t < all.size(); ++t) {
        const TreePlan &plan = all[t];
        const int depths = int(plan.depths.size());
        d.trees.append({plan.company, plan.code, QString::fromUtf16(plan.ide), QString::fromUtf16(plan.name), depths,
                        start.addDays(t)});
        QHash<qint64, int> idOf;  // depth * 100000 + code
        for (int depth = 1; depth <= depths; ++depth)
            for (const Level &l : plan.depths[depth - 1]) {
                d.levels.append({plan.company, plan.code, QString::fromUtf16(plan.ide), depth, l.code,
                                 QString::fromUtf16(l.name), ++levelId});
                // Depth 2 with code 110 gives the key 200110, so the same code at two depths keeps
                // two separate ids.
                idOf.insert(qint64(depth) * 100000 + l.code, levelId);
            }
        if (!plan.withNodes)
            continue;

        // A seed per tree makes its random choices independent of how many numbers the other trees
        // used: 7919 for the first, 15838 for the second.
        Sequence seq(uint32_t(7919 * (t + 1)));
        const QDateTime created = start.addDays(t).addSecs(3600);
        // Depth first, so that a parent is numbered before its children.
        auto grow = [&](auto &&self, int depth, int parent) -> void {
            if (depth > depths)
                return;
            const QVector<Level> &pool = plan.depths[depth - 1];
            // Depth 1 asks for the whole pool, and pick still drops code 0, so "Sin Clasificar"
            // has a definition but no node. Middle depths ask for 1 to 4 children and the last for
            // 0 to 4, so a branch may end one level early. The first tree draws 4 at depth 2, but
            // its pool yields only one.
            const int count = depth == 1 ? int(pool.size()) : seq.between(depth == depths ? 0 : 1, 4);
            for (const Level &l : pick(pool, count, seq)) {
                // A new company starts at 0 in the hash, so its first node is number 1, and 0 is
                // left free to mean "no parent". In the first tree "Área" is 1 with parent 0, and
                // "Departamento" is 2 with parent 1.
                const int number = ++lastNumber[plan.company];
                d.nodes.append({plan.company, number, plan.code, QString::fromUtf16(plan.ide), depth, l.code,
                                idOf.value(qint64(depth) * 100000 + l.code), parent,
                                created.addSecs(60 * qint64(minutes++))});
                // The whole subtree is numbered before the next sibling.
                self(self, depth + 1, number);
            }
        };
        grow(grow, 1, 0);
    }
    return d;
}

}  // namespace

const DemoData &Demo()
{
    // Built on the first call; later calls return the same object, so the reference stays valid
    // until the program ends.
    static const DemoData data = build();
    return data;
}

QByteArray DemoLogo(const QColor &color)
{
    // Shapes only: no font is needed, and the picture is the same everywhere.
    // Its resolution makes it 19.6 x 22.7 mm, the logo's frame in the report's
    // page header, where it prints at its own size.
    QImage image(200, 232, QImage::Format_ARGB32);
    image.setDotsPerMeterX(10215);
    image.setDotsPerMeterY(10215);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 232);
    sky.setColorAt(0, color.lighter(170));
    sky.setColorAt(1, color);
    QPainterPath shield;
    shield.moveTo(100, 8);
    shield.cubicTo(150, 24, 176, 20, 192, 16);
    shield.lineTo(192, 120);
    shield.cubicTo(192, 176, 150, 208, 100, 226);
    shield.cubicTo(50, 208, 8, 176, 8, 120);
    shield.lineTo(8, 16);
    shield.cubicTo(24, 20, 50, 24, 100, 8);
    // The layers are painted from back to front: shield, sun, hills, and the outline last so that
    // it covers the edges beneath it.
    p.fillPath(shield, sky);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc2, 0x42));
    p.drawEllipse(QPointF(136, 70), 24, 24);

    QPainterPath hills;
    hills.moveTo(20, 170);
    hills.lineTo(72, 92);
    hills.lineTo(104, 138);
    hills.lineTo(128, 108);
    hills.lineTo(182, 170);
    hills.closeSubpath();
    p.setBrush(color.darker(160));
    p.drawPath(hills);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color.darker(200), 6));
    p.drawPath(shield);
    // Painting has to be finished before the image is encoded.
    p.end();

    QByteArray png;
    // The buffer writes into png, which is declared first and so outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void InsertDemoData(SqlSession &session)
{
    const DemoData &d = Demo();
    const QString user = QStringLiteral("ADMIN");
    // A company without a logo colour binds a null typed as a byte array rather than an empty
    // picture.
    for (const DemoCompany &c : d.companies)
        session.Execute(
            QStringLiteral("INSERT INTO gn_empre (cod_empr, nom_empr, nit_empr, bmp_repo, emp_defa) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {c.code, c.name, c.nit,
             c.logoColor.isValid() ? QVariant(DemoLogo(c.logoColor)) : QVariant(QMetaType(QMetaType::QByteArray)),
             c.isDefault ? QStringLiteral("S") : QStringLiteral("N")});
    // t.levels is the number of depths in the plan, so a tree without nodes still states its full
    // depth.
    for (const DemoTree &t : d.trees)
        session.Execute(
            QStringLiteral("INSERT INTO gn_arbol (cod_empr, cod_arbo, nom_arbo, ide_arbo, can_nive, "
                           "act_usua, act_hora, act_esta, cap_fija) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {t.company, t.code, t.name, t.ide, t.levels, user, t.at, QStringLiteral("A"), QStringLiteral("N")});
    for (const DemoLevel &l : d.levels)
        session.Execute(QStringLiteral("INSERT INTO gn_nivel (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive, "
                                       "nom_nive, ide_nive) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {l.company, l.tree, l.ide, l.depth, l.code, l.name, l.id});
    // The list order puts each parent before its children, so rmt_ante refers to a row already
    // inserted, or is 0 for a top node.
    for (const DemoNode &n : d.nodes)
        session.Execute(QStringLiteral("INSERT INTO gn_osgar (cod_empr, rmt_osgar, cod_arbo, ide_arbo, num_nive, "
                                       "cod_nive, ide_nive, rmt_ante, act_usua, act_hora, act_esta) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {n.company, n.number, n.tree, n.ide, n.depth, n.code, n.levelId, n.parent, user, n.at,
                         QStringLiteral("A")});
}
