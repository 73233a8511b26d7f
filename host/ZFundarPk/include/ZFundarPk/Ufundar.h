#pragma once
// Host globals shared by the host program and the modules it loads.

#include "rtl/Classes.h"

#include <QString>
#include <QtGui/qwindowdefs.h>
#include <cstdint>

// Written by the module's start entry from its arguments.
extern WId gHandleTareas;
extern QString gStProtocolo;
extern QString gStAliasCnx;
extern QString gStParSrv;
extern QString gStParUsu;
extern QString gStParPas;  // the user's password: never shown or logged
extern QString gStParEmp;
extern QString gStParHpv;
extern QString gStVersionCliente;
extern QString gStFechaCliente;
extern QString gStServerGUID;
extern QString gStServerName;
extern QString gStServerGUIDNet;
extern QString gStServerNameNet;
extern QString gStPublicKeyToken;
// The free parameter list; null until a start with a non-blank parameter text.
extern TStringList *gSlParams;

// Written by the module's main form.
extern QString gStNombProg;
extern QString gStCampoLlave;
extern uint8_t gByParametro;

// Written by the host, read by the module.
extern QString gStCodiUsua;
extern QString gStPassUsua;  // never shown or logged
extern QString gStCodiEmpr;
extern QString gStTipoUsuario;
extern int16_t gSmPosTipUs;
extern bool gBoUsuaAudi;
