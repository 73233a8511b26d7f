#pragma once
// Qt's own translations: the texts of its standard buttons and dialogs
// ("Aceptar" for OK in Spanish), from Debian's qt6-translations-l10n.

#include <QLocale>

class QTranslator;

// Loads Qt's translations for the locale from Qt's translations folder and
// installs them in the application, which owns them; nullptr when Qt has
// none for the locale.
QTranslator *LoadQtTranslations(const QLocale &locale);
