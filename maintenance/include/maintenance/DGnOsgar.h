#pragma once
// The level association data module: the nodes of gn_osgar, the trees of
// gn_arbol and the level definitions of gn_nivel, kept in step with the
// chosen tree and the selected node.

#include "ZembalData/Uxclientdataset.h"
#include "forms/Forms.h"

class TDtmGnOsgar : public TDataModule {
    Q_OBJECT
public:
    explicit TDtmGnOsgar(TComponent *owner);
    ~TDtmGnOsgar() override;

    // The number of a new node of the current company: its largest rmt_osgar
    // plus one, or 1. Leaves QryTemporal open on its one-row answer.
    int32_t ConsecutivoOsgar();

    // Event methods, bound to their datasets.
    void qryGnArbolAfterScroll(TDataSet *DataSet);
    void qryGraficaAfterScroll(TDataSet *DataSet);
    void qryGnferulCalcFields(TDataSet *DataSet);
    void qryGnferulNewRecord(TDataSet *DataSet);

    XClientDataSet *qryGnferul;
    TField *qryGnferulcod_empr;
    TField *qryGnferulrmt_osgar;
    TField *qryGnferulcod_arbo;
    TField *qryGnferulide_arbo;
    TField *qryGnferulnum_nive;
    TField *qryGnferulcod_nive;
    TField *qryGnferulide_nive;
    TField *qryGnferulrmt_ante;
    TField *qryGnferulact_usua;
    TField *qryGnferulact_hora;
    TField *qryGnferulact_esta;
    TField *qryGnferulDtfNmbNivel;
    TField *qryGnferuldtfNmbEmpresa;

    XClientDataSet *qryGnArbol;
    TField *qryGnArbolcod_empr;
    TField *qryGnArbolcod_arbo;
    TField *qryGnArbolnom_arbo;
    TField *qryGnArbolide_arbo;
    TField *qryGnArbolcan_nive;
    TField *qryGnArbolact_usua;
    TField *qryGnArbolact_hora;
    TField *qryGnArbolact_esta;
    TField *qryGnArbolcap_fija;

    XClientDataSet *qryUnNivel;
    TField *qryUnNivelcod_empr;
    TField *qryUnNivelcod_arbo;
    TField *qryUnNivelide_arbo;
    TField *qryUnNivelnum_nive;
    TField *qryUnNivelcod_nive;
    TField *qryUnNivelnom_nive;

    XClientDataSet *qryGrafica;
    TField *qryGraficacod_empr;
    TField *qryGraficarmt_osgar;
    TField *qryGraficacod_arbo;
    TField *qryGraficaide_arbo;
    TField *qryGraficanum_nive;
    TField *qryGraficarmt_ante;
    TField *qryGraficacod_nive;
    TField *qryGraficaNOM_NIVE;

    XClientDataSet *qryDepen;
    TField *qryDepencod_empr;
    TField *qryDepencod_arbo;
    TField *qryDepenide_arbo;
    TField *qryDepenrmt_osgar;
    TField *qryDepennum_nive;
    TField *qryDepencod_nive;
    TField *qryDepennom_nive;

    XClientDataSet *qryMasNivel;
    TField *qryMasNivelCOD_EMPR;
    TField *qryMasNivelcod_arbo;
    TField *qryMasNivelide_arbo;
    TField *qryMasNivelrmt_osgar;
    TField *qryMasNivelrmt_ante;
    TField *qryMasNivelcod_nive;

    XClientDataSet *QryNiveles;
    TField *QryNivelesCOD_ARBO;
    TField *QryNivelesIDE_ARBO;
    TField *QryNivelesNUM_NIVE;
    TField *QryNivelesCOD_NIVE;
    TField *QryNivelesNOM_NIVE;

    XClientDataSet *QryTemporal;

    TDataSource *dtsGnArbol;
    TDataSource *dtsUnNivel;
    TDataSource *dtsGrafica;
    TDataSource *dtsDepen;

private:
    XClientDataSet *dataSet(const char *name, const char *provider);
};

extern TDtmGnOsgar *DtmGnOsgar;
