/* libCGnosgar.so: the level-association maintenance module.
 *
 * A host loads the library, starts the module with ZVeLoadDll or ZVeLoadDllW,
 * may size its main window, and stops it with ZVeUnLoadDll. Every entry runs
 * on the host's user-interface thread, after the host has created its
 * QApplication. No entry catches exceptions: a C++ exception raised inside an
 * entry (an EConvertError of CambiarTamanoW, a failed sign-on while the forms
 * are created) reaches the host that called it. */
#ifndef CGNOSGAR_H
#define CGNOSGAR_H

#include "ZWideString.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A native window handle: Qt's WId. */
typedef uintptr_t ZHWND;

/* Starts the module. Arguments: the host window, then the protocol, the
 * connection alias, the server, the user, the password, the company, the free
 * parameter string ("<tree id> <program> <caption> [AND...]", blanks separate,
 * double quotes group) and "<client version>;<client date>". The texts are
 * copied; the caller keeps and frees them; a null BSTR is an empty text.
 * Returns the main window's handle; the window is not shown. When the
 * creation of a form fails, its exception reaches the caller, the forms
 * created before it stay alive until ZVeUnLoadDll, and sizing does nothing.
 * A start while started first frees the running instances, as the stop entry
 * does, so there is never more than one set. */
ZHWND ZVeLoadDll(ZHWND host, BSTR protocol, BSTR alias, BSTR server, BSTR user, BSTR password, BSTR company,
                 BSTR parameters, BSTR versionAndDate);

/* ZVeLoadDll with NUL-terminated UTF-16 texts; a null pointer is an empty text. */
ZHWND ZVeLoadDllW(ZHWND host, const char16_t *protocol, const char16_t *alias, const char16_t *server,
                  const char16_t *user, const char16_t *password, const char16_t *company, const char16_t *parameters,
                  const char16_t *versionAndDate);

/* Frees the module's forms and data module in the reverse order of their
 * creation. Does nothing when the module is not started. */
void ZVeUnLoadDll(void);

/* The identity of the module's .NET application server, as a fresh BSTR that
 * the caller frees with SysFreeString. Constant; valid started or not. */
BSTR getServerGuidNet(void); /* "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" */
BSTR getServerNameNet(void); /* "ZGnOsgarBD.ZGnOsgar" */
BSTR getServerPublicT(void); /* 16 lower-case hexadecimal digits */

/* The same identity: stores in *text the address of a constant NUL-terminated
 * text owned by the library, valid while it is loaded; never change or free it. */
void getServerGuidNetW(const char16_t **text);
void getServerNameNetW(const char16_t **text);
void getServerPublicTW(const char16_t **text);

/* Sets the main window's height in pixels, keeping its width. Does nothing
 * while the module is not started. */
void CambiarAltura(int32_t height);
/* Resizes the main window to width by height pixels. Does nothing while the
 * module is not started. */
void CambiarTamano(int32_t width, int32_t height);
/* CambiarTamano with the two sizes as texts (decimal, or $1F / 0x1F). A text
 * that is not an integer raises EConvertError and nothing is resized. The
 * strings are not taken over: the caller still holds and releases them. */
void CambiarTamanoW(ZWideString width, ZWideString height);

#ifdef __cplusplus
}
#endif

#endif
