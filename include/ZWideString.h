/* Wide strings across the host/module border.
 *
 * BSTR: a pointer to UTF-16 text preceded by a 32-bit byte length and followed
 * by a NUL. Host and module allocate and free BSTRs only through these
 * functions, which live in libzrtl.so, so each can free what the other
 * allocated.
 *
 * ZWideString: a reference-counted wide string (the run-time library's string
 * type). A function that receives one does not take it over: the caller's
 * reference stays valid and the caller releases it. */
#ifndef ZWIDESTRING_H
#define ZWIDESTRING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef char16_t *BSTR;

/* A new BSTR holding len UTF-16 units copied from s (s may be null: the text is
 * then len NULs). Returns null when memory is exhausted. */
BSTR SysAllocStringLen(const char16_t *s, uint32_t len);
/* A new BSTR copied from the NUL-terminated text s; null when s is null. */
BSTR SysAllocString(const char16_t *s);
/* Length in UTF-16 units; 0 for a null BSTR. */
uint32_t SysStringLen(BSTR s);
/* Frees a BSTR; a null BSTR is ignored. */
void SysFreeString(BSTR s);

typedef struct ZWideStringRec *ZWideString;

/* A new string with one reference, holding len UTF-16 units copied from s. */
ZWideString ZWideStringNew(const char16_t *s, uint32_t len);
/* Adds a reference; returns s. A null string is ignored. */
ZWideString ZWideStringAddRef(ZWideString s);
/* Drops a reference and frees the string with the last one. */
void ZWideStringRelease(ZWideString s);
/* The NUL-terminated text (valid while a reference is held); u"" for null. */
const char16_t *ZWideStringData(ZWideString s);
/* Length in UTF-16 units; 0 for null. */
uint32_t ZWideStringLength(ZWideString s);

#ifdef __cplusplus
}
#endif

#endif
