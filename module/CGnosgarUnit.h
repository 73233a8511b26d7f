#pragma once
// The library's main unit: what its exported entries share inside the module.

#include <QString>

class TfrmFormaMaestro;

// The main form while the module is started; null otherwise.
extern TfrmFormaMaestro *FormaPrincipal;

// Creates the data module and the four forms in their fixed order and sets
// FormaPrincipal.
void CrearFormas();
// Fills gSlParams from S and leaves in S the last entry that begins with
// "AND" (in any case), or an empty text.
void SepararParametros(QString &S);
