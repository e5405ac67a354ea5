#pragma once

// A demo ERP with what an order needs, so that every expected figure can
// be read off this file (customer 1, discount group 80):
//
//   10 FB-100  VAT 20 %  discounts 10 % then 5 %  base unit 3 × 1
//   11 YF-200  VAT 20 %  discount 20 %            base unit 3 × 2.5
//   12 KT-300  VAT 0 %   no discount row          base unit 3 × 1
//   13 BR-400  VAT 20 %  no discount row          no base unit
//
// Delivery methods (GRUP TIP 1201): 60 "KARGO", 61 "MAĞAZADAN TESLİM".
// The customer's card address names country 70 and city 71.

#include "core/dialogs/dialogservice.h"
#include "tests/app/erpfixture.h"

namespace b2b::testing {

using namespace Qt::StringLiterals;

class OrdersFixture : public ErpFixture {
public:
    static constexpr int kCargo = 60;
    static constexpr int kStore = 61;

    explicit OrdersFixture(const QString &backend = kEmbeddedBackend)
        : ErpFixture(backend)
    {
        exec(u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (3, 31, 'A', 'ADET'), "
             "(60, 1201, 'K', 'KARGO'), (61, 1201, 'M', 'MAĞAZADAN TESLİM'), "
             "(70, 9, 'TR', 'TÜRKİYE'), (71, 10, 'IST', 'İSTANBUL')"_s);
        exec(u"INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 20', 20), (2, 'KDV 0', 0)"_s);
        exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELGRUP8, KDVID) VALUES "
             "(10, 'FB-100', 'FREN BALATASI', 50, 1), (11, 'YF-200', 'YAĞ FİLTRESİ', 51, 1), "
             "(12, 'KT-300', 'KATALOG', 52, 2), (13, 'BR-400', 'BİRİMSİZ ÜRÜN', 53, 1)"_s);
        exec(u"INSERT INTO STK_BIRIM (STOKID, SIRANO, BIRIMID, KATSAYI) VALUES "
             "(10, 0, 3, 1), (11, 0, 3, 2.5), (12, 0, 3, 1)"_s);
        exec(u"INSERT INTO ISKMATRIS_GRUP (STOKGRUPID, CARIGRUPID, ISKONTO1, ISKONTO2) VALUES "
             "(50, 80, 10, 5), (51, 80, 20, 0)"_s);
        exec(u"UPDATE CARI SET OZELGRUP5 = 80 WHERE ID = 1"_s);
        exec(u"INSERT INTO ADRES (KARTID, BOLUMID, ADRES1, ADRES2, ULKEID, SEHIRID, ILCE, "
             "POSTAKODU, VERGINO, VERGIDAIRESI) VALUES (1, 11200, 'ATATÜRK CAD. 1', 'KAT 2', 70, "
             "71, 'KADIKÖY', '34710', '1234567890', 'KADIKÖY VD')"_s);
        openCustomer(u"120.01"_s);
        m_scope = std::make_unique<dialogs::ScopedDialogService>(dialogs);
    }

    // A basket line of customer 1 as the catalogue writes it; returns its ID.
    int addLine(int productId, double quantity, double price, int mark = 1)
    {
        sql::ParameterList params;
        params.bind(u"S", productId);
        params.bind(u"Q", quantity);
        params.bind(u"P", price);
        params.bind(u"T", quantity * price);
        params.bind(u"O", mark);
        exec(u"INSERT INTO AKS_BASKET (STOKID, CARIID, MIKTAR, FIYAT, TUTAR, TARIH, SAAT, ONAY, "
             "BEKLET) VALUES (:S, 1, :Q, :P, :T, '2024-01-01 00:00:00', '2024-01-01 10:00:00', "
             ":O, 0)"_s,
             params);
        return scalar(u"SELECT MAX(ID) FROM AKS_BASKET"_s).toInt();
    }

    // The three lines of the worked order: 2 × FB-100 at 120, 3 × YF-200 at
    // 60, 4 × KT-300 at 25 (gross prices). Net 200 + 150 + 100 = 450,
    // discounts 29 + 30 = 59, VAT 40 + 30 = 70.
    void addThreeLines()
    {
        addLine(10, 2, 120);
        addLine(11, 3, 60);
        addLine(12, 4, 25);
    }

    int count(const QString &table, const QString &where = u"1=1"_s)
    {
        return scalar(u"SELECT COUNT(*) FROM "_s + table + u" WHERE "_s + where).toInt();
    }

    // The rows of a statement of the fixture, as column -> value maps.
    QList<QVariantMap> rows(const QString &statement)
    {
        if (!m_reader) {
            m_reader = std::make_unique<sqlite::SqliteBackend>(path(), demo::demoCatalog());
            m_reader->open();
        }
        const sql::ExecResult result = m_reader->exec(statement, {});
        QList<QVariantMap> maps;
        const sql::ResultSet &set = result.resultSets.constFirst();
        for (const QVariantList &row : set.rows) {
            QVariantMap map;
            for (int column = 0; column < set.columns.size(); ++column)
                map.insert(set.columns[column].name, row.value(column));
            maps.append(map);
        }
        return maps;
    }

    dialogs::ScriptedDialogService dialogs;

private:
    std::unique_ptr<dialogs::ScopedDialogService> m_scope;
    std::unique_ptr<sqlite::SqliteBackend> m_reader;
};

} // namespace b2b::testing
