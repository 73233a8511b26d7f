#include "forms/Forms.h"

TForm::TForm(TComponent *owner, QWidget *parent) : QWidget(parent, Qt::Window), TComponent(owner)
{
}

TForm::~TForm() = default;

void TForm::Close()
{
    close();
}

void TForm::AfterConstruction()
{
    FormCreate(this);
}

TDataModule::TDataModule(TComponent *owner) : TComponent(owner)
{
}

TDataModule::~TDataModule() = default;

void TDataModule::AfterConstruction()
{
    DataModuleCreate(this);
}
