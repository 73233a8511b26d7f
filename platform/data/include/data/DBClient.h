#pragma once
// Client datasets served by a provider of an application server.

#include "data/DB.h"

// A connection to an application server, named by the datasets it serves.
class TCustomRemoteServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool Connected() const = 0;
    // The server; raises EConnectionError when not connected.
    virtual IAppServer &GetServer() = 0;
};

// A dataset whose rows come from a provider: Open sends the provider name,
// the command text and the parameters to the remote server's GetRecords, and
// with a provider every Post and Delete is applied through ApplyUpdate before
// it returns. SetData opens the dataset on rows at hand, without a provider;
// its changes are then kept locally.
//
// Parameters: each time the command text changes, the parameter list becomes
// one parameter per name marked by a colon (data/SqlParams.h), in order of
// first appearance; names that were there before keep their type and value.
// Parameters declared with DefineParams (before or after the text) take
// their types from it; with no command text they are the whole list.
class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(QObject *parent = nullptr);
    ~TClientDataSet() override;

    virtual QString CommandText() const;
    virtual void SetCommandText(const QString &text);
    const QString &ProviderName() const { return providerName_; }
    void SetProviderName(const QString &name) { providerName_ = name; }
    TCustomRemoteServer *RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TCustomRemoteServer *server) { remoteServer_ = server; }

    TParams &Params();
    // Case-insensitive; raises EDatabaseError naming the parameter and the dataset.
    TParam &ParamByName(const QString &name) { return Params().ParamByName(name); }
    void DefineParams(const QVector<TParamDef> &defs);

    // Opens on the rows given (closing first), without asking a provider.
    void SetData(DataPacket packet);

protected:
    DataPacket InternalFetch() override;
    bool AppliesUpdates() const override;
    void InternalApply(const UpdateRequest &request) override;
    // The table name sent with each change (UpdateRequest.mainTable).
    virtual QString UpdateTableName() const { return {}; }

private:
    IAppServer &server();

    QString commandText_;
    QString providerName_;
    QPointer<TCustomRemoteServer> remoteServer_;
    TParams params_;
    QString parsedText_;
    std::unique_ptr<DataPacket> localData_;
    bool local_ = false;
};
