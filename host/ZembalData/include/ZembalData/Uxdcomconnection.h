#pragma once
// The host's connection to the application server.

#include "data/DBClient.h"

class XDCOMConnection;

// The server object of a connection, for late-bound calls.
class XAppServer {
public:
    explicit XAppServer(XDCOMConnection *connection) : connection_(connection) {}
    // Calls a method by name with positional arguments; the server writes
    // by-reference arguments back into args. Raises EConnectionError when the
    // connection is no longer connected, EOleError for a method the server
    // does not have.
    void Call(const QString &method, QVariantList &args);

private:
    QPointer<XDCOMConnection> connection_;
};

// Activates the server named ServerName (or, when that is not registered,
// ServerGUID) through ServerRegistry when it connects, signing on with the
// settings given, and drops it when it disconnects. Datasets keep their rows
// across a disconnection; opening, posting and deleting then raise.
class XDCOMConnection : public TCustomRemoteServer {
    Q_OBJECT
public:
    explicit XDCOMConnection(QObject *parent = nullptr);
    ~XDCOMConnection() override;

    const QString &ServerGUID() const { return serverGUID_; }
    void SetServerGUID(const QString &guid) { serverGUID_ = guid; }
    const QString &ServerName() const { return serverName_; }
    void SetServerName(const QString &name) { serverName_ = name; }
    const SignOn &SignOnSettings() const { return signOn_; }
    void SetSignOnSettings(const SignOn &signOn) { signOn_ = signOn; }

    bool Connected() const override { return server_ != nullptr; }
    // Connecting raises EConnectionError for an unknown server or a failed
    // sign-on; the message never holds the password.
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Raises EConnectionError when not connected.
    XAppServer AppServer();
    IAppServer &GetServer() override;

signals:
    void connectedChanged(bool connected);

private:
    QString serverGUID_;
    QString serverName_;
    SignOn signOn_;
    std::unique_ptr<IAppServer> server_;
};
