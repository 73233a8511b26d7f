// XClientDataSet and XDCOMConnection come here.
