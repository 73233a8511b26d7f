#pragma once
// The application server "ZGnOsgar.ZGnOsgarDmr": the remote data module of the
// level association. It signs on to its database (SQLite or PostgreSQL, as the
// sign-on says), serves its providers and its late-bound method, and applies
// the changes posted to gn_osgar.
//
// Loading the library registers the class in ServerRegistry under
// ZGNOSGAR_SERVER_NAME and ZGNOSGAR_SERVER_GUID; connections activate it from
// there.

#include "data/AppServer.h"
#include "server/SqlText.h"

#include <QHash>
#include <memory>

class SqlSession;

class ZGnOsgarDmr final : public IAppServer {
public:
    // Signs on. Raises EConnectionError (never holding the password) when the
    // database cannot be reached: a wrong password, a SQLite file that does
    // not exist, a server that is down.
    explicit ZGnOsgarDmr(const SignOn &signOn);
    ~ZGnOsgarDmr() override;

    // Providers DtsPGnferul, DtsPGnArbol, DtsPUnNivel, DtsPGrafica, DtsPDepen,
    // DtsPMasNivel, DtsPTemporal, DtsPArbol and DtsPNivel1 to DtsPNivel7 run
    // the statement that the request's command text names, one of the
    // module's own (ModuleStatements.h); DtsPNiveles runs its own query for
    // PCODEMPR, PCODARBO, PIDEARBO, PCODNIVE and PNUMNIVE. Raises
    // EDatabaseError.
    DataPacket GetRecords(const FetchRequest &request) override;
    // Only DtsPGnferul takes changes, applied to gn_osgar by its key
    // (cod_empr, rmt_osgar) and committed before the call returns.
    void ApplyUpdate(const UpdateRequest &request) override;
    // BuscarPathProgramaArreglo(program, signOnText, userType, userCode,
    // answer): answer := an array whose element 0 is the comma text of the
    // program's menu path (empty for a program the server does not know).
    void Invoke(const QString &method, QVariantList &args) override;

private:
    // The statement that a provider runs for a command text, its markers
    // found, once for every request that sends the same text.
    const MarkedStatement &statementOf(const QString &provider, bool ownQuery, const QString &commandText);

    std::unique_ptr<SqlSession> session_;
    QHash<QString, MarkedStatement> statements_;  // by provider and command text
};

// Registers the server class; the library does it when it loads, and doing it
// again changes nothing. Calling it also keeps a program linked to the library.
void RegisterZGnOsgarServer();
