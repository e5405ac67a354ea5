#include "catalogue/productsearch.h"

#include "core/codec/cp1254.h"
#include "core/codec/sixbit.h"
#include "data/datamodule.h"
#include "data/statements/catalogue.h"

using namespace Qt::StringLiterals;

namespace b2b::catalogue {

PreparedSearch ProductSearch::prepareWordSearch(const QString &text)
{
    const WordSearchCall call = wordSearchCall(text);
    return prepare(call.splitIntoWords ? m_dm.cumleayir : m_dm.TESTARA, call.values);
}

PreparedSearch ProductSearch::prepareCriteriaSearch(const SearchCriteria &criteria)
{
    return prepare(m_dm.categorysearch, criteriaParameters(criteria));
}

data::StoredProc &ProductSearch::showResult(const PreparedSearch &search, data::Fetched answer)
{
    search.procedure->applyFetch(std::move(answer));
    m_active = search.procedure;
    return *search.procedure;
}

data::StoredProc &ProductSearch::runNow(const PreparedSearch &search)
{
    // A dataset that cannot be filled shows nothing rather than the rows of
    // the search before.
    search.procedure->close();
    return showResult(search, search.fetch.run(m_dm.ByteData));
}

data::StoredProc &ProductSearch::wordSearch(const QString &text)
{
    return runNow(prepareWordSearch(text));
}

data::StoredProc &ProductSearch::criteriaSearch(const SearchCriteria &criteria)
{
    return runNow(prepareCriteriaSearch(criteria));
}

namespace {

// The ERP keeps its texts in the Turkish code page, so a character outside
// it can match nothing. Such a text is refused before anything goes out,
// with a message the dealer can read instead of the library's conversion
// error (and the new session that error costs).
void requireTurkishCodePage(const QStringList &values)
{
    for (const QString &value : values) {
        const codec::Cp1254Encoding encoded = codec::encodeCp1254(value);
        if (encoded.ok())
            continue;
        const qsizetype at = encoded.unmappedAt;
        const qsizetype length = value.at(at).isHighSurrogate() && at + 1 < value.size() ? 2 : 1;
        throw codec::CodecError(
            QStringLiteral("Aranan metindeki '%1' karakteri Türkçe (Windows-1254) kod sayfasında "
                           "bulunmadığından arama yapılamadı.")
                .arg(value.mid(at, length)));
    }
}

} // namespace

PreparedSearch ProductSearch::prepare(data::StoredProc &procedure, const QStringList &values)
{
    requireTurkishCodePage(values);
    procedure.params().clearValues();
    // The name speaks of a customer group, but the procedures expect the
    // customer's own key.
    procedure.setParam(u"@carigrupid", m_dm.Cari.fieldByName(u"ID"));
    if (values.size() == 1) {
        procedure.setParam(u"@SFIELD", values.constFirst());
    } else {
        for (qsizetype i = 0; i < values.size(); ++i)
            procedure.setParam(QStringLiteral("@SFIELD%1").arg(i + 1), values.at(i));
    }
    return {&procedure, procedure.fetchRequest()};
}

void ProductSearch::clearResults()
{
    if (m_active)
        m_active->close();
}

data::Fetch ProductSearch::brandsRead() const
{
    return pickerRead(statements::text(statements::Id::Brands));
}

data::Fetch ProductSearch::modelsRead(const QString &brand) const
{
    return pickerRead(statements::text(statements::Id::Models), u"MARKA", brand);
}

data::Fetch ProductSearch::groupsRead(const QString &model) const
{
    return pickerRead(statements::text(statements::Id::ProductGroups), u"MODEL", model);
}

data::Fetch ProductSearch::pickerRead(const QString &statement, QStringView param,
                                      const QString &value) const
{
    sql::ParameterList params;
    if (!param.isEmpty())
        params.bind(param, value);
    return {sql::Call::statement(statement, params), m_dm.General.commandTimeout()};
}

QStringList ProductSearch::pickerValues(const data::Fetched &fetched)
{
    QStringList values;
    if (fetched.result.resultSets.isEmpty())
        return values;
    const sql::ResultSet &rows = fetched.result.resultSets.constFirst();
    values.reserve(rows.rows.size());
    for (const QVariantList &row : rows.rows) {
        // Products without a model or group give a NULL group; the pickers
        // already start with their empty entry.
        const QVariant entry = row.value(0);
        if (!entry.isNull())
            values.append(entry.toString());
    }
    return values;
}

QList<ResultColumn> searchResultColumns()
{
    const QString amount = QStringLiteral("#,##0.00");
    return {
        {u"MIKTAR"_s, {}, true, 48, {}},
        {u"KAMPANYADURUMU"_s, {}, true, 48, {}},
        {u"KOD"_s, u"Ürün Kodu"_s, true, 232, {}},
        {u"ADI"_s, u"Ürün Adı"_s, true, 325, {}},
        {u"OZELALAN1"_s, u"Oem No"_s, true, 96, {}},
        {u"OZELALAN6"_s, u"Oem No 2"_s, false, 126, {}},
        {u"FIYATI"_s, u"Liste Fiyatı"_s, true, 85, amount},
        {u"SEMBOL"_s, u"Sembol"_s, true, 0, {}},
        {u"MIKTAR"_s, u"Stok Durumu"_s, false, 0, {}},
        {u"MARKA"_s, u"Marka"_s, true, 80, {}},
        {u"BIRIM"_s, u"Birim"_s, false, 31, {}},
        {u"ISKONTO"_s, u"1. İskonto Oranı %"_s, false, 70, {}},
        {u"ISKONTO2"_s, u"2. İskonto Oranı %"_s, false, 78, {}},
        {u"ISKONTOLUSU"_s, u"Net Fiyat (KDV Dahil)"_s, false, 123, amount + u" TL"},
        {u"RESIMDURUM"_s, u"Resim"_s, true, 0, {}},
        {{}, u"Sepete Ekle"_s, true, 0, {}},
        {u"KAMPANYADURUMU"_s, {}, false, 0, {}},
    };
}

QList<std::pair<QString, QString>> searchFieldFormats()
{
    return {
        {u"DOVIZLITL"_s, u"#,##0.00 TL"_s},
        {u"ISKONTOLUSU"_s, u"#,##0.00 TL"_s},
        {u"FIYATI"_s, u"#,##0.00"_s},
    };
}

} // namespace b2b::catalogue
