// Compiled as a source of zdata would be: its own headers are found, a header
// of the layer above is not.
#include "data/DB.h"
#include "forms/Forms.h"
