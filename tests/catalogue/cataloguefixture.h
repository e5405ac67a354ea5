#pragma once

// A small catalogue in an otherwise empty demo ERP: four products of two
// brands, list prices in lira and dollars, two campaign prices, pictures
// (one of them broken), three ads and the dealer's user slot, so that
// every figure a case expects can be read off this file.
//
//   10 FB-100 FIAT/DOBLO     list 19.999 TL incl. VAT, campaign 10 TL + 20 % = 12.00
//   11 YF-200 RENAULT/CLIO   list 10.50 TL incl. VAT, picture bytes that are no picture
//   12 DS-300 FIAT/LINEA     list 5 USD incl. VAT, campaign 2 USD × 32 + 20 % = 76.80
//   13 RS-400 FIAT           no price, no picture

#include "catalogue/basketwriter.h"
#include "catalogue/campaignproducts.h"
#include "catalogue/openingmode.h"
#include "catalogue/productsearch.h"
#include "core/dialogs/dialogservice.h"
#include "data/basketquery.h"
#include "tests/app/erpfixture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTest>
#include <exception>

namespace b2b::testing {

using namespace Qt::StringLiterals;

class CatalogueFixture : public ErpFixture {
public:
    static constexpr int kSlot = 1;

    explicit CatalogueFixture(const QString &backend = kEmbeddedBackend)
        : ErpFixture(backend)
    {
        exec(
            u"INSERT INTO GRUP (ID, TIP, KOD, IZAH) VALUES (1, 11, 'L', 'LİSTE FİYATI'), "
            "(2, 11, 'K', 'KAMPANYA FİYATI'), (3, 31, 'A', 'ADET'), (4, 103, 'F', 'FIAT'), "
            "(5, 103, 'R', 'RENAULT'), (6, 105, 'D', 'DOBLO'), (7, 105, 'C', 'CLIO'), "
            "(8, 102, 'FS', 'FREN SİSTEMİ'), (9, 102, 'FL', 'FİLTRE'), (10, 105, 'LN', 'LINEA')"_s);
        exec(u"INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'TÜRK LİRASI'), "
             "(2, 'USD', 'ABD DOLARI')"_s);
        exec(u"INSERT INTO KURGIRIS (DOVIZID, TARIH, KURVALUE) VALUES "
             "(2, '2024-01-01 00:00:00', 30), (2, '2024-02-01 00:00:00', 32)"_s);
        exec(u"INSERT INTO KDV (ID, IZAH, ORAN) VALUES (1, 'KDV 20', 20)"_s);
        exec(u"INSERT INTO STOK (ID, KOD, ADI, OZELALAN1, OZELGRUP2, OZELGRUP4, OZELGRUP5, KDVID) "
             "VALUES (10, 'FB-100', 'FREN BALATASI ÖN', '7736', 8, 4, 6, 1), "
             "(11, 'YF-200', 'YAĞ FİLTRESİ', NULL, 9, 5, 7, 1), "
             "(12, 'DS-300', 'FREN DİSKİ', NULL, 8, 4, 10, 1), "
             "(13, 'RS-400', 'FİYATSIZ ÜRÜN', NULL, NULL, 4, NULL, 1)"_s);
        exec(u"INSERT INTO STK_FIYAT (STOKID, TIP, ADIID, FIYAT, DOVIZID, KDVDAHIL, DEFFIYAT) "
             "VALUES (10, 'S', 1, 19.999, 1, 1, 1), (11, 'S', 1, 10.5, 1, 1, 1), "
             "(12, 'S', 1, 5, 2, 1, 1), (10, 'S', 2, 10, 1, 0, 1), (12, 'S', 2, 2, 2, 0, 1)"_s);
        exec(u"INSERT INTO STK_BIRIM (STOKID, SIRANO, BIRIMID, KATSAYI) VALUES (10, 0, 3, 1)"_s);
        exec(
            u"INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY, MEVCUT) VALUES (10, -2, 0, 0, 50)"_s);
        exec(u"UPDATE CARI SET ISKONTO = 10, ISKONTO2 = 5 WHERE ID = 1"_s);
        exec(u"INSERT INTO AKS_B2BUSERS (CARIID, SIRANO, DURUM) VALUES (1, 1, 1)"_s);

        insertBlob(u"INSERT INTO USER_PROGRAM (RECORDID, PARAMETRE, PROGRAM_ADI, RESIM) "
                   "VALUES (10, 1, 'FB-100.png', :B)"_s,
                   picture(4, 4));
        insertBlob(u"INSERT INTO USER_PROGRAM (RECORDID, PARAMETRE, PROGRAM_ADI, RESIM) "
                   "VALUES (11, 1, 'YF-200.png', :B)"_s,
                   QByteArrayLiteral("resim değil"));
        for (int ad = 1; ad <= 3; ++ad) {
            insertBlob(
                u"INSERT INTO REKLAM_MEDIA (ID, STOKID, PICTURE) VALUES (%1, %2, :B)"_s.arg(ad).arg(
                    9 + ad),
                picture(10 + ad, 2));
        }
        openCustomer(u"120.01"_s);
    }

    // A PNG of the given size; sizes tell the pictures apart.
    static QByteArray picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void insertBlob(const QString &statement, const QByteArray &bytes)
    {
        sql::ParameterList params;
        params.bind(u"B", bytes);
        exec(statement, params);
    }

    QString codeOf(int product)
    {
        sql::ParameterList params;
        params.bind(u"ID", product);
        return scalar(u"SELECT KOD FROM STOK WHERE ID = :ID"_s, params).toString();
    }

    // Opens the source dataset of an opening mode with `product` as its
    // current row: a search for its code, the campaign products, the
    // advertised product, or a basket line of it (made here).
    data::Dataset &openSource(catalogue::OpeningMode mode, int product)
    {
        using catalogue::OpeningMode;
        data::Dataset *rows = nullptr;
        QString key = u"ID"_s;
        switch (mode) {
        case OpeningMode::Search:
            rows = &catalogue::ProductSearch(*dm).wordSearch(codeOf(product));
            break;
        case OpeningMode::Firsat:
            catalogue::openCampaignProducts(*dm);
            rows = &dm->FirsatUrunleri;
            break;
        case OpeningMode::Reklam:
            dm->reklamurun.close();
            dm->reklamurun.setParam(u"@carigrupid", kCustomerId);
            dm->reklamurun.setParam(u"@SFIELD", product);
            dm->reklamurun.open();
            rows = &dm->reklamurun;
            break;
        case OpeningMode::Sepet:
            basketLine(11, product, 1, 1);
            data::openBasket(*dm, data::BasketDiscountGroup::OzelGrup1);
            rows = &dm->BasketGet;
            key = u"STOKID"_s;
            break;
        }
        for (int row = 0; row < rows->recordCount(); ++row) {
            if (rows->value(row, key).toInt() == product)
                rows->setRecNo(row);
        }
        return *rows;
    }

    // A basket line of customer 1.
    void basketLine(int id, int product, double quantity, double price)
    {
        sql::ParameterList params;
        params.bind(u"ID", id);
        params.bind(u"STOKID", product);
        params.bind(u"MIKTAR", quantity);
        params.bind(u"FIYAT", price);
        exec(u"INSERT INTO AKS_BASKET (ID, STOKID, CARIID, MIKTAR, FIYAT, TUTAR, ONAY, BEKLET) "
             "VALUES (:ID, :STOKID, 1, :MIKTAR, :FIYAT, :MIKTAR * :FIYAT, 0, 0)"_s,
             params);
    }
};

// An add from the viewer as the viewer runs it: its requests on the session
// thread, the question and the refusal through the dialog service. Waits
// for the outcome with the event loop running; a database error is thrown
// here, as the add throws it. NotAdded also when no outcome came in time.
inline catalogue::AddOutcome addAsTheViewer(catalogue::BasketWriter &writer,
                                            catalogue::OpeningMode mode,
                                            const data::Dataset &source, const QString &quantity)
{
    const auto tell = [](const QString &refusal) {
        if (!refusal.isEmpty())
            dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), refusal);
    };
    const catalogue::AddStart start = writer.prepareAdd(mode, source, quantity);
    if (!start.add) {
        tell(start.refusal);
        return catalogue::AddOutcome::NotAdded;
    }
    QObject context;
    std::optional<catalogue::AddOutcome> outcome;
    std::exception_ptr error;
    writer.add(
        *start.add, &context,
        [](const QString &question) {
            return dialogs::dialogs().ask(u"Onay"_s, question, dialogs::MessageIcon::Question);
        },
        [&](data::Answer<catalogue::AddResult> &answer) {
            try {
                const catalogue::AddResult result =
                    answer.isCancelled() ? catalogue::AddResult{} : answer.value();
                tell(result.refusal);
                outcome = result.outcome;
            } catch (...) {
                error = std::current_exception();
                outcome = catalogue::AddOutcome::NotAdded;
            }
        });
    if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 10000))
        qWarning("the add gave no outcome");
    if (error)
        std::rethrow_exception(error);
    return outcome.value_or(catalogue::AddOutcome::NotAdded);
}

// What a catalogue case runs in: the small catalogue on the case's backend,
// and scripted answers in place of every message box and question.
struct CatalogueCase {
    CatalogueFixture db{currentBackend()};
    dialogs::ScriptedDialogService dialogs;
    dialogs::ScopedDialogService scope{dialogs};
};

} // namespace b2b::testing
