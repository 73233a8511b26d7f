#include "data/DB.h"

TDataSource::TDataSource(TDataSet *dataSet, QObject *parent) : QObject(parent), dataSet_(dataSet) {}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit dataSetChanged();
}
