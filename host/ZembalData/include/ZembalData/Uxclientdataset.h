#pragma once
// The host's client dataset.

#include "ZembalData/Uxdcomconnection.h"
#include "rtl/Classes.h"

// A client dataset whose command text is its SQL lines: CommandText() is
// every line of SQL() followed by CR LF, and SetCommandText replaces the
// lines by those of the text (split at CR LF, CR or LF; a final line break
// ends the last line). Filling SQL() line by line changes the command text
// like SetCommandText does: the parameters follow the text as soon as they
// are next used (Params, ParamByName, Open).
class XClientDataSet : public TClientDataSet {
    Q_OBJECT
public:
    explicit XClientDataSet(QObject *parent = nullptr);
    ~XClientDataSet() override;

    TStringList &SQL() { return sql_; }
    const TStringList &SQL() const { return sql_; }
    QString CommandText() const override;
    void SetCommandText(const QString &text) override;

    int Company() const { return company_; }
    void SetCompany(int company) { company_ = company; }
    // The table the provider changes; sent with every post and delete.
    const QString &XMainTable() const { return xMainTable_; }
    void SetXMainTable(const QString &table) { xMainTable_ = table; }
    // On by default, as on every dataset of the host.
    bool XAuditFields() const { return xAuditFields_; }
    void SetXAuditFields(bool on) { xAuditFields_ = on; }

    XDCOMConnection *RemoteServer() const;
    void SetRemoteServer(XDCOMConnection *connection) { TClientDataSet::SetRemoteServer(connection); }

protected:
    QString UpdateTableName() const override { return xMainTable_; }

private:
    TStringList sql_;
    mutable QStringList joinedLines_;  // the lines joined last
    mutable QString joined_;
    int company_ = 0;
    QString xMainTable_;
    bool xAuditFields_ = true;
};
