// The exported entries of libCGnosgar.so.

#include "CGnosgar.h"

#include "CGnosgarUnit.h"

#include "ZFundarPk/UFormaMaestro.h"
#include "ZFundarPk/Ufundar.h"
#include "ZGnOsgarIdentity.h"
#include "forms/Application.h"
#include "maintenance/DGnOsgar.h"
#include "maintenance/UGnBusqu.h"
#include "maintenance/UGnFerulAdd.h"
#include "maintenance/Ugnosgar.h"
#include "reports/RGnOsgar.h"
#include "rtl/SysUtils.h"

TfrmFormaMaestro *FormaPrincipal = nullptr;

namespace {

QString fromBstr(BSTR s)
{
    return s ? QString::fromUtf16(s, SysStringLen(s)) : QString();
}

QString fromWide(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

void freeInstances()
{
    if (RptGnOSgar) {
        delete RptGnOSgar;
        RptGnOSgar = nullptr;
    }
    if (frmFerulAdd) {
        frmFerulAdd->Close();
        delete frmFerulAdd;
        frmFerulAdd = nullptr;
    }
    if (FrmBusqNivel) {
        delete FrmBusqNivel;
        FrmBusqNivel = nullptr;
    }
    if (frmGnOsgar) {
        delete frmGnOsgar;
        frmGnOsgar = nullptr;
    }
    FormaPrincipal = nullptr;
    if (DtmGnOsgar) {
        delete DtmGnOsgar;
        DtmGnOsgar = nullptr;
    }
}

ZHWND start(ZHWND host, const QString &protocol, const QString &alias, const QString &server, const QString &user,
            const QString &password, const QString &company, const QString &parameters, const QString &versionAndDate)
{
    // A second start replaces the running instances instead of adding a set.
    freeInstances();

    gHandleTareas = WId(host);
    Application.Handle = gHandleTareas;

    gStParSrv = server;
    gStParUsu = user;
    gStParPas = password;
    gStParEmp = company;
    gStParHpv = parameters;
    gStAliasCnx = alias;

    // The list always exists after a start; a blank text leaves it empty, so
    // the main form never reads a list of an earlier start or none at all.
    delete gSlParams;
    gSlParams = nullptr;
    if (!Trim(gStParHpv).isEmpty())
        SepararParametros(gStParHpv);
    else
        gSlParams = new TStringList;

    gStProtocolo = protocol;

    gStServerGUID = QString::fromUtf16(ZGNOSGAR_SERVER_GUID);
    gStServerName = QString::fromUtf16(ZGNOSGAR_SERVER_NAME);
    gStServerGUIDNet = QString::fromUtf16(ZGNOSGAR_SERVER_GUID_NET);
    gStServerNameNet = QString::fromUtf16(ZGNOSGAR_SERVER_NAME_NET);
    gStPublicKeyToken = QString::fromUtf16(ZGNOSGAR_PUBLIC_KEY_TOKEN);

    const QStringList parts = Split(versionAndDate, QStringLiteral(";"), 2);
    gStVersionCliente = parts.value(0);
    gStFechaCliente = parts.value(1);

    CrearFormas();
    return ZHWND(FormaPrincipal->Handle());
}

}  // namespace

void CrearFormas()
{
    Application.CreateForm(DtmGnOsgar);
    Application.CreateForm(frmGnOsgar);
    Application.CreateForm(FrmBusqNivel);
    Application.CreateForm(frmFerulAdd);
    Application.CreateForm(RptGnOSgar);
    FormaPrincipal = frmGnOsgar;
}

void SepararParametros(QString &S)
{
    // S is worked on as the range [b, e) of one text: taking a token off the
    // front and trimming only move the bounds, so a long text splits in one
    // pass over its characters.
    delete gSlParams;
    gSlParams = new TStringList;

    QString text = S;
    qsizetype b = 0, e = text.size();
    auto blank = [&] {
        for (qsizetype k = b; k < e; ++k)
            if (!isBlank(text[k]))
                return false;
        return true;
    };
    auto trim = [&] {
        while (b < e && isBlank(text[b]))
            ++b;
        while (e > b && isBlank(text[e - 1]))
            --e;
    };

    while (!blank()) {
        // The last character that trimming would keep: the token reaches the
        // whole trimmed text when it takes that one.
        qsizetype last = e - 1;
        while (isBlank(text[last]))
            --last;
        qsizetype i = b;
        for (; i < e; ++i) {
            const QChar c = text[i];
            if (c == u' ') {
                gSlParams->Add(Trim(text.mid(b, i - b)));
                b = i;
                trim();
                break;
            }
            if (c == u'"') {
                const qsizetype close = text.indexOf(u'"', i + 1);
                if (close >= 0 && close < e) {
                    gSlParams->Add(Trim(text.mid(b, i - b) + text.mid(i + 1, close - i - 1)));
                    b = close + 1;
                } else {
                    // No closing quote: an empty entry, and the text without the
                    // quote is split further.
                    gSlParams->Add(QString());
                    text = text.mid(b, i - b) + text.mid(i + 1, e - i - 1);
                    b = 0;
                    e = text.size();
                }
                trim();
                break;
            }
            if (i == last) {
                gSlParams->Add(Trim(text.mid(b, i + 1 - b)));
                b = i + 1;
                trim();
                break;
            }
        }
    }

    S.clear();
    for (int k = 0; k < gSlParams->Count(); ++k) {
        const QString &entry = (*gSlParams)[k];
        if (StartsWith(UpperCase(entry), QStringLiteral("AND")))
            S = entry;
    }
}

extern "C" {

ZHWND ZVeLoadDll(ZHWND host, BSTR protocol, BSTR alias, BSTR server, BSTR user, BSTR password, BSTR company,
                 BSTR parameters, BSTR versionAndDate)
{
    return start(host, fromBstr(protocol), fromBstr(alias), fromBstr(server), fromBstr(user), fromBstr(password),
                 fromBstr(company), fromBstr(parameters), fromBstr(versionAndDate));
}

ZHWND ZVeLoadDllW(ZHWND host, const char16_t *protocol, const char16_t *alias, const char16_t *server,
                  const char16_t *user, const char16_t *password, const char16_t *company, const char16_t *parameters,
                  const char16_t *versionAndDate)
{
    return start(host, fromWide(protocol), fromWide(alias), fromWide(server), fromWide(user), fromWide(password),
                 fromWide(company), fromWide(parameters), fromWide(versionAndDate));
}

void ZVeUnLoadDll(void)
{
    freeInstances();
}

BSTR getServerGuidNet(void)
{
    return SysAllocString(ZGNOSGAR_SERVER_GUID_NET);
}

BSTR getServerNameNet(void)
{
    return SysAllocString(ZGNOSGAR_SERVER_NAME_NET);
}

BSTR getServerPublicT(void)
{
    return SysAllocString(ZGNOSGAR_PUBLIC_KEY_TOKEN);
}

void getServerGuidNetW(const char16_t **text)
{
    if (text)
        *text = ZGNOSGAR_SERVER_GUID_NET;
}

void getServerNameNetW(const char16_t **text)
{
    if (text)
        *text = ZGNOSGAR_SERVER_NAME_NET;
}

void getServerPublicTW(const char16_t **text)
{
    if (text)
        *text = ZGNOSGAR_PUBLIC_KEY_TOKEN;
}

void CambiarAltura(int32_t height)
{
    if (FormaPrincipal)
        FormaPrincipal->CambiarAltura(height);
}

void CambiarTamano(int32_t width, int32_t height)
{
    if (FormaPrincipal)
        FormaPrincipal->CambiarTamano(width, height);
}

void CambiarTamanoW(ZWideString width, ZWideString height)
{
    if (!FormaPrincipal)
        return;
    const int32_t a = StrToInt(QString::fromUtf16(ZWideStringData(width), ZWideStringLength(width)));
    const int32_t b = StrToInt(QString::fromUtf16(ZWideStringData(height), ZWideStringLength(height)));
    FormaPrincipal->CambiarTamano(a, b);
}

}  // extern "C"
