/*
 * Links datasets and late-bound callers to one application server object, which the connection
 * owns. SetConnected picks a registered identity, has ServerRegistry activate it with the sign-on
 * settings and keeps the result in server_, whose presence alone is the connected state. An
 * XAppServer stores only the connection, so each call uses the server object held at that moment.
 */
#include "ZembalData/Uxdcomconnection.h"

#include "rtl/Exceptions.h"

namespace {
QString connectionName(const QObject *c)
{
    return c->objectName().isEmpty() ? QStringLiteral("XDCOMConnection") : c->objectName();
}
}

void XAppServer::Call(const QString &method, QVariantList &args)
{
    // The QPointer turns null when the connection object is destroyed, so a handle that outlives
    // it raises here.
    if (!connection_ || !connection_->Connected())
        throw EConnectionError(QStringLiteral("Not connected to the application server: cannot call %1").arg(method));
    connection_->GetServer().Invoke(method, args);
}

XDCOMConnection::XDCOMConnection(QObject *parent) : TCustomRemoteServer(parent) {}

XDCOMConnection::~XDCOMConnection() = default;

void XDCOMConnection::SetConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (!connected) {
        // Dropped before the signal, so a slot it runs already sees Connected() false.
        server_.reset();
        emit connectedChanged(false);
        return;
    }
    const QString self = connectionName(this);
    QString name;
    if (!serverName_.isEmpty() && ServerRegistry::IsRegistered(serverName_))
        name = serverName_;
    else if (!serverGUID_.isEmpty() && ServerRegistry::IsRegistered(serverGUID_))
        name = serverGUID_;
    if (name.isEmpty()) {
        const QString wanted = !serverName_.isEmpty() ? serverName_ : serverGUID_;
        if (wanted.isEmpty())
            throw EConnectionError(QStringLiteral("%1: No server name or class identifier given").arg(self));
        throw EConnectionError(QStringLiteral("%1: Server \"%2\" is not registered").arg(self, wanted));
    }
    // The factory's own message may quote what it was given; the password
    // must never reach a message, so a reason holding it is withheld.
    const auto failed = [&](const QString &reason) {
        const QString &password = signOn_.password;
        QString text = QStringLiteral("%1: Sign-on to server \"%2\" failed").arg(self, name);
        // An empty password would be found in every text, so its size is tested first; otherwise
        // it would hide every user and reason.
        if (!signOn_.user.isEmpty() && !(password.size() && signOn_.user.contains(password, Qt::CaseInsensitive)))
            text += QStringLiteral(" for user \"%1\"").arg(signOn_.user);
        if (!reason.isEmpty() && !(password.size() && reason.contains(password, Qt::CaseInsensitive)))
            text += QStringLiteral(": ") + reason;
        return EConnectionError(text);
    };
    std::unique_ptr<IAppServer> server;
    try {
        server = ServerRegistry::Activate(name, signOn_);
    } catch (const std::exception &e) {
        throw failed(ExceptionMessage(e));
    } catch (...) {
        throw failed(QString());
    }
    if (!server)
        throw failed(QStringLiteral("the server gave no object"));
    // Reached only with an object in hand: a failure above leaves the connection disconnected and
    // emits nothing.
    server_ = std::move(server);
    emit connectedChanged(true);
}

XAppServer XDCOMConnection::AppServer()
{
    // Called just for its check, so the error comes here and not at the first Call.
    GetServer();
    return XAppServer(this);
}

IAppServer &XDCOMConnection::GetServer()
{
    if (!server_) {
        const QString wanted = !serverName_.isEmpty() ? serverName_ : serverGUID_;
        throw EConnectionError(QStringLiteral("%1: Not connected to server \"%2\"").arg(connectionName(this), wanted));
    }
    return *server_;
}
