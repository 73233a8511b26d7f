#pragma once
// The statements that the providers run: those that the module and the host's
// packages send, held by the server. A request's text is compared with them
// after blanks and line ends are normalised, and what runs is the server's own
// copy; any other text is refused.

#include <QString>
#include <QStringView>

// The text with every run of blanks, tabs, carriage returns and line feeds
// made one blank, and none at either end.
QString NormalisedStatement(QStringView text);

// The server's own copy of the statement that the text sends to the
// provider. Raises EDatabaseError naming the provider when the provider runs
// no such statement.
const QString &ModuleStatement(QStringView provider, const QString &text);
