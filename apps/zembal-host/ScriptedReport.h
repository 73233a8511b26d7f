#pragma once
// What the host does for a script once the module's window shows: choose a
// tree in the tree list as a user's pick does, and print the level
// association report into a PDF file as the print button does.

#include <QString>

class QWidget;

// Picks the tree of that code in the tree list of the module's window form;
// false, with the reason in error, when the list has no such tree.
bool ChooseTree(QWidget *form, int code, QString &error);

// Points the printer object at a PDF file of that name and clicks the print
// button of form; false, with the message the launch raised in error, when
// the launch failed.
bool PrintReportTo(QWidget *form, const QString &fileName, QString &error);
