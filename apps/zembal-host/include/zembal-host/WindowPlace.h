#pragma once
// The size and place of the host's window between runs, in the user's
// settings (QSettings: ~/.config/Zembal/zembal-host.conf).

class QSettings;
class QWidget;

// Gives the window the size and place saved last; a window never saved, or
// a value that does not read, keeps its own. A place off every screen comes
// back onto one.
void RestoreWindowPlace(QWidget &window, const QSettings &settings);
void SaveWindowPlace(const QWidget &window, QSettings &settings);
