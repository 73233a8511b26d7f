#include "ReportsFixture.h"

#include "forms/Printers.h"
#include "report/PreviewWindow.h"
#include "server/SqlSession.h"

#include <QApplication>
#include <QPrinter>

MasterReportTest::MasterReportTest() : db(TestEngine()), connection(Connect(db.signOn()))
{
    Application.Tag = 1;
    report = std::make_unique<TRptReporteMaestro>(nullptr);
    report->AfterConstruction();
    report->QCKReporte->SetReportTitle(QStringLiteral("Asociación de Niveles"));
}

MasterReportTest::~MasterReportTest()
{
    Application.Tag = 0;
    Printer().Reset();
}

void MasterReportTest::Exec(const QString &sql, const QVariantList &values) const
{
    SqlSession session(db.signOn(), SqlSession::Open::Existing);
    session.Execute(sql, values);
}

std::unique_ptr<XClientDataSet> MasterReportTest::TreeQuery()
{
    auto tree = std::make_unique<XClientDataSet>();
    tree->setObjectName(QStringLiteral("QryArbol"));
    tree->SetRemoteServer(connection.get());
    tree->SetProviderName(QStringLiteral("DtsPArbol"));
    for (const char *line :
         {"select cod_empr, cod_arbo, ide_arbo, nom_arbo, act_usua, act_hora, act_esta", "from gn_arbol",
          "where cod_empr = :CODEMPR", "    and cod_arbo = :CODARBO", "    and ide_arbo = :IDEARBO"})
        tree->SQL().Add(QString::fromUtf8(line));
    tree->DefineParams({{"CODEMPR", ftSmallint}, {"CODARBO", ftSmallint}, {"IDEARBO", ftString}});
    tree->ParamByName("CODEMPR").SetAsSmallInt(1);
    tree->ParamByName("CODARBO").SetAsSmallInt(1);
    tree->ParamByName("IDEARBO").SetAsString("CC");
    tree->Open();
    return tree;
}

QString MasterReportTest::PrintToPdf(const QString &name)
{
    const QString file = dir.filePath(name);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    Printer().SetPrinter(std::move(printer));
    return file;
}

void MasterReportTest::Run(TDataSet *dataSet, bool auditoria, const QString &modo)
{
    EjecutarReporte(connection.get(), report.get(), dataSet, QStringLiteral("ADMIN"), QStringLiteral("GNOSGAR"),
                    auditoria, modo);
}

PreviewWatch::PreviewWatch()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TQRStandardPreview *>(w); p && p->isVisible()) {
                ++shown_;
                p->close();
            }
    });
    timer_.start(0);
}

QString EngineTag()
{
    return TestEngine() == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg");
}
