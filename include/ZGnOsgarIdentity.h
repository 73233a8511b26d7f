/* The identity of the module's application servers: the settings that the
 * module's start entry stores in the host globals, that the master form's
 * connection activates, and that the server library registers under. */
#ifndef ZGNOSGARIDENTITY_H
#define ZGNOSGARIDENTITY_H

/* The remote data module: class identifier and program identifier. */
#define ZGNOSGAR_SERVER_GUID u"{7C4E2A91-3B5D-4F08-9A6E-1D2C3B4A5F60}"
#define ZGNOSGAR_SERVER_NAME u"ZGnOsgar.ZGnOsgarDmr"
/* The .NET application server: identifier, class name, public key token. */
#define ZGNOSGAR_SERVER_GUID_NET u"{B2F61D3E-8C47-4A19-B5E0-6F7A8D9C0E12}"
#define ZGNOSGAR_SERVER_NAME_NET u"ZGnOsgarBD.ZGnOsgar"
#define ZGNOSGAR_PUBLIC_KEY_TOKEN u"5e3a9c1f7b2d4e60"

#endif
