#include "report/PrintProgress.h"

#include <QCoreApplication>

TQRProgressForm::TQRProgressForm(const QString &title, QWidget *parent) : QProgressDialog(parent)
{
    setObjectName(QStringLiteral("QRProgressForm"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Imprimiendo") : QStringLiteral("Imprimiendo %1").arg(title));
    setCancelButtonText(QStringLiteral("Cancelar"));
    setWindowModality(Qt::ApplicationModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(500);
}

TQRProgressForm::~TQRProgressForm() = default;

bool TQRProgressForm::Step(int page, int count)
{
    if (maximum() != count)
        setMaximum(count);
    setLabelText(QStringLiteral("Imprimiendo la página %1 de %2").arg(page).arg(count));
    setValue(page - 1);
    QCoreApplication::processEvents();
    return !wasCanceled();
}
