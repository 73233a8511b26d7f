#pragma once
// A small database of the module's tables, on the engine the test executable
// is built for, and what the maintenance tests share.

#include "ServerTestSupport.h"
#include "ZembalData/Uxdcomconnection.h"

#include <QImage>
#include <QVariantList>
#include <memory>

class TDtmGnOsgar;

// Companies 1 and 2, the trees of identifier "CC" (and one "XX"), their level
// definitions and nodes:
//   company 1, tree 1 "Arbol Uno" (3 levels)      company 1, tree 2 "Arbol Dos"
//     10 Gerencia (1/1)                              41 Zona (1/1)
//       20 Contabilidad (2/1)                      company 1, tree 0 (never listed)
//         30 Caja (3/1)                            company 1, tree 3 "Arbol Vacio": no nodes
//       21 Tesoreria (2/2)                         company 2, tree 1 "Arbol Empresa Dos"
//     11 Operaciones (1/2)                           5 Division (1/1)
//       40 Planta (2/3)
//       42 (2/9: no definition, never joined)
// Company 1's largest node number is 42, company 2's is 5.
class ModuleDatabase {
public:
    ModuleDatabase();
    const SignOn &signOn() const { return db_.signOn(); }
    // Runs one statement with '?' values through a session of its own.
    void Exec(const QString &sql, const QVariantList &values = {}) const;
    QVariantList Column(const QString &sql, const QVariantList &values = {}) const;

private:
    TestDatabase db_;
};

Engine TestEngine();

// A connection signed on to the database.
std::unique_ptr<XDCOMConnection> Connect(const SignOn &signOn);

// The data module, served through connection; company names from companies.
std::unique_ptr<TDtmGnOsgar> NewDataModule(XDCOMConnection *connection, TDataSet *companies);

// Saves a screenshot as <name>-<engine>.png among the build's artifacts and
// answers how many colours it holds (a real picture holds many).
int GuardarCaptura(const QImage &shot, const QString &name);

// The values of a field over every visible row, without moving the cursor.
QVariantList Values(TDataSet *ds, const QString &field);
