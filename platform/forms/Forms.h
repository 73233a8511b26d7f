#pragma once
// Forms and data modules over Qt.

#include "forms/Application.h"

#include <QWidget>

// A top-level window owned by a component (the application object).
class TForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    explicit TForm(TComponent *owner, QWidget *parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    // The native window id; reading it creates the window when needed.
    WId Handle() { return winId(); }
    // Hides the form; it is not freed.
    void Close();

    // Runs OnCreate (FormCreate) once the whole object exists.
    void AfterConstruction() override;

protected:
    // The form's creation handler. A derived form's handler of the same name
    // takes this place and calls the base's handler itself.
    virtual void FormCreate(TObject *Sender) { (void)Sender; }
};

// A non-visual container of datasets and data sources.
class TDataModule : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TDataModule(TComponent *owner);
    ~TDataModule() override;

    void AfterConstruction() override;

protected:
    virtual void DataModuleCreate(TObject *Sender) { (void)Sender; }
};
