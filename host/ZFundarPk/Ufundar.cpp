#include "ZFundarPk/Ufundar.h"

WId gHandleTareas = 0;
QString gStProtocolo;
QString gStAliasCnx;
QString gStParSrv;
QString gStParUsu;
QString gStParPas;
QString gStParEmp;
QString gStParHpv;
QString gStVersionCliente;
QString gStFechaCliente;
QString gStServerGUID;
QString gStServerName;
QString gStServerGUIDNet;
QString gStServerNameNet;
QString gStPublicKeyToken;
TStringList *gSlParams = nullptr;

QString gStNombProg;
QString gStCampoLlave;
uint8_t gByParametro = 0;

QString gStCodiUsua;
QString gStPassUsua;
QString gStCodiEmpr;
QString gStTipoUsuario;
int16_t gSmPosTipUs = 0;
bool gBoUsuaAudi = false;
