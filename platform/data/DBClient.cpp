/*
 * Supplies a dataset's rows from one of two sources: a packet handed to SetData, or a named
 * provider asked through the remote server. InternalFetch takes the stored packet if there is one
 * and otherwise sends the provider the command text and parameters. The source of the last fetch
 * is kept in local_, which AppliesUpdates reads.
 */
#include "data/DBClient.h"

#include "DBNames.h"
#include "data/SqlParams.h"
#include "rtl/Exceptions.h"

TClientDataSet::TClientDataSet(QObject *parent) : TDataSet(parent), params_(this) {}

TClientDataSet::~TClientDataSet() = default;

QString TClientDataSet::CommandText() const
{
    return commandText_;
}

void TClientDataSet::SetCommandText(const QString &text)
{
    commandText_ = text;
}

TParams &TClientDataSet::Params()
{
    // The names are taken from the SQL only when the text differs from the one last parsed, so
    // repeated calls keep the same list.
    const QString text = CommandText();
    if (text != parsedText_) {
        parsedText_ = text;
        params_.Assign(SqlParamNames(text));
    }
    return params_;
}

void TClientDataSet::DefineParams(const QVector<TParamDef> &defs)
{
    TParams &params = Params();
    for (const TParamDef &def : defs)
        params.CreateParam(def.type, def.name, def.paramType);
}

void TClientDataSet::SetData(DataPacket packet)
{
    Close();
    localData_ = std::make_unique<DataPacket>(std::move(packet));
    try {
        Open();
    } catch (...) {
        // After a failed Open the packet must not stay behind, or the next fetch would take it
        // instead of asking the provider.
        localData_.reset();
        throw;
    }
}

IAppServer &TClientDataSet::server()
{
    if (!remoteServer_)
        DatabaseError(QStringLiteral("No remote server"));
    if (!remoteServer_->Connected()) {
        const QString name =
            remoteServer_->objectName().isEmpty() ? QStringLiteral("connection") : remoteServer_->objectName();
        throw EConnectionError(
            dbnames::WithOwner(this, QStringLiteral("The remote server %1 is not connected").arg(name)));
    }
    return remoteServer_->GetServer();
}

DataPacket TClientDataSet::InternalFetch()
{
    if (localData_) {
        local_ = true;
        // The packet serves one fetch: it is moved out and cleared, so a later fetch goes to the
        // provider.
        DataPacket packet = std::move(*localData_);
        localData_.reset();
        return packet;
    }
    local_ = false;
    if (providerName_.isEmpty())
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    IAppServer &s = server();
    FetchRequest request;
    request.provider = providerName_;
    request.commandText = CommandText();
    request.params = Params().Data();
    return s.GetRecords(request);
}

bool TClientDataSet::AppliesUpdates() const
{
    return !local_ && !providerName_.isEmpty();
}

void TClientDataSet::InternalApply(const UpdateRequest &request)
{
    UpdateRequest r = request;
    r.provider = providerName_;
    r.mainTable = UpdateTableName();
    server().ApplyUpdate(r);
}
