#pragma once

#include "data/connection.h"
#include "data/dataset.h"

#include <QObject>

namespace b2b::data {

// The data module: the program's one connection and the named datasets that
// the screens share. Screens write a statement and its parameters into a
// dataset, open or execute it and read the current row. The datasets keep
// the names the ERP contract gives them.
class TDM : public QObject {
    Q_OBJECT

public:
    explicit TDM(Connection::BackendFactory backendFactory, QObject *parent = nullptr);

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
    Query StokAnaliz;
    Query Reklam;
    StoredProc reklamurun;
    Query ReklamQuery;
    Query Oneri_Sikayet_Kontrol;
    Query bkontrol;

    // The balance of the current customer: BORC_TUTAR - ALACAK_TUTAR of the
    // open CariAylik row, 0 when there is none.
    double customerBalance() const;

private:
    void declareFields();
    void linkDetails();
};

} // namespace b2b::data
