#pragma once

#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QObject>

namespace b2b::data {

// The data module: the program's one connection and the named datasets and
// data sources that the screens share. Screens write a statement and its
// parameters into a dataset, open or execute it and read the current row.
// The datasets keep the names the ERP contract gives them.
class TDM : public QObject {
    Q_OBJECT

public:
    explicit TDM(Connection::BackendFactory backendFactory, QObject *parent = nullptr);
    ~TDM() override;

    Connection ByteData;

    Query General;
    Query Cari;
    StoredProc TESTARA;
    StoredProc cumleayir;
    StoredProc categorysearch;
    StoredProc BasketInsert;
    Query BasketGet;
    StoredProc SiparisMaster;
    StoredProc SiparisDetail;
    Query CariAylik;
    Query FirsatUrunleri;
    Query UserLogin;
    StoredProc UserReg;
    Query BasketCount;
    Query GetSiparis;
    Query GetSiparisDt;
    Query siparisonay;
    Query StokAnaliz;
    Query Reklam;
    StoredProc reklamurun;
    Query ReklamQuery;
    Query Oneri_Sikayet_Kontrol;
    Query bkontrol;

    // Data sources: the views over datasets that grids and detail links bind.
    DatasetModel CariDs;
    DatasetModel TestAraDs;
    DatasetModel CumleAyirDs;
    DatasetModel CategorySearchDS;
    DatasetModel BasketGetDs;
    DatasetModel FirsatDs;
    DatasetModel GetSiparisDs;
    DatasetModel GetSiparisDTDS;
    DatasetModel StokAnalizDs;
    DatasetModel reklamurunds;

    // The balance of the current customer: BORC_TUTAR - ALACAK_TUTAR of the
    // open CariAylik row, 0 when there is none.
    double customerBalance() const;

    // Every dataset of the module, in the module's order.
    QList<Dataset *> datasets();

private:
    void declareFields();
    void linkDetails();
};

// The module of the running program (the one created last). Screens reach
// the shared datasets through it.
TDM &DM();

} // namespace b2b::data
