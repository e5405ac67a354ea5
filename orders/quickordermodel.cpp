/*
 * Shows a QuickOrder's lines as a nine-column preview table, reading everything live from the
 * order it references rather than from a copy. The product-dependent cells (name, price, stock,
 * and the code once a product is set) come from the order's product lookup by the line's product
 * ID, so they stay blank while it finds none. Picking a product for an ambiguous line goes through
 * flags, CandidatesRole and setData into QuickOrder::pick. After the order's lines change as a
 * whole, the owner must call reload so that views ask again.
 */
#include "orders/quickordermodel.h"

#include "catalogue/producticons.h"
#include "core/locale/turkishformat.h"
#include "orders/quickorder.h"

#include <QBrush>
#include <QColor>

namespace b2b::orders {

namespace {

// Green for a found line and amber for one awaiting a choice. The three failing states break out
// of the switch and share the red below, as does any value outside the enum.
QColor stateColour(QuickLineState state)
{
    switch (state) {
    case QuickLineState::Found:
        return QColor(0, 128, 0);
    case QuickLineState::Ambiguous:
        return QColor(192, 112, 0);
    case QuickLineState::NotFound:
    case QuickLineState::Refused:
    case QuickLineState::NotAdded:
        break;
    }
    return QColor(192, 0, 0);
}

// The text of one choice in the product picker, e.g. a code "A12" and name "Filtre" give "A12 -
// Filtre".
QString productText(const QuickProduct &product)
{
    return QStringLiteral("%1 - %2").arg(product.code, product.name);
}

} // namespace

// Only a reference is kept, so the order must outlive the model. The stock icons are fetched once
// and looked up by stock-state text in data().
QuickOrderModel::QuickOrderModel(QuickOrder &order, QObject *parent)
    : QAbstractTableModel(parent)
    , m_order(order)
    , m_stockIcons(catalogue::stockStateIcons())
{}

// Nothing changes between begin and end because the rows live in the order; the reset only makes
// attached views re-read row counts and cells.
void QuickOrderModel::reload()
{
    beginResetModel();
    endResetModel();
}

// A flat table: only the invisible root has children.
int QuickOrderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.lines().size());
}

int QuickOrderModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString QuickOrderModel::stateText(QuickLineState state)
{
    switch (state) {
    case QuickLineState::Found:
        return QStringLiteral("Bulundu");
    case QuickLineState::NotFound:
        return QStringLiteral("Bulunamadı");
    case QuickLineState::Ambiguous:
        return QStringLiteral("Seçim Bekliyor");
    case QuickLineState::Refused:
        return QStringLiteral("Hatalı");
    case QuickLineState::NotAdded:
        return QStringLiteral("Eklenmedi");
    }
    return {};
}

QVariant QuickOrderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions follow the Column enum's order; a section outside it gets an empty string from
    // value().
    static const QStringList captions{
        QStringLiteral("Satır"),    QStringLiteral("Yazılan"), QStringLiteral("Ürün Kodu"),
        QStringLiteral("Ürün Adı"), QStringLiteral("Miktar"),  QStringLiteral("Fiyat"),
        QStringLiteral("Stok"),     QStringLiteral("Durum"),   QStringLiteral("Açıklama")};
    return captions.value(section);
}

QVariant QuickOrderModel::displayText(int row, int column) const
{
    const QuickOrderLine &line = m_order.lines().at(row);
    const QuickProduct *product = m_order.product(line.productId);
    switch (column) {
    case Line:
        return line.number;
    case Written:
        return line.text;
    case Code:
        // A line with a product shows that product's code; an ambiguous line without one prompts
        // for a choice; any other line echoes the code it was read with.
        if (product)
            return product->code;
        return line.state == QuickLineState::Ambiguous ? QStringLiteral("Seçiniz…") : line.code;
    case Name:
        return product ? product->name : QString();
    case Quantity:
        // Zero or negative quantities show blank rather than "0".
        return line.quantity > 0 ? locale::formatShortest(line.quantity) : QString();
    case Price:
        if (!product)
            return QString();
        // A product without a price says so instead of showing 0,00; otherwise the price is
        // grouped with two decimals.
        return product->price.isNull() ? QStringLiteral("Fiyat yok")
                                       : locale::formatGrouped(product->price.toDouble(), 2);
    case Stock:
        return product ? product->stockState : QString();
    case State:
        return stateText(line.state);
    case Message:
        return line.message;
    default:
        break;
    }
    return {};
}

QVariant QuickOrderModel::candidates(int row) const
{
    QVariantList choices;
    // Candidate IDs the order holds no product for are left out of the list, so it can be shorter
    // than the line's candidates.
    for (const qint64 id : m_order.lines().at(row).candidates) {
        if (const QuickProduct *product = m_order.product(id))
            choices.append(QVariantMap{{QStringLiteral("id"), id},
                                       {QStringLiteral("text"), productText(*product)}});
    }
    return choices;
}

QVariant QuickOrderModel::data(const QModelIndex &index, int role) const
{
    // Rows past the order's current line count yield nothing, as the view's indexes may outlast a
    // change of the order.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuickOrderLine &line = m_order.lines().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // The editor of the code cell gets the line's product ID, so the current pick can be
        // preselected among the candidates; other columns edit as their shown text.
        return index.column() == Code ? QVariant(line.productId)
                                      : displayText(index.row(), index.column());
    case Qt::DecorationRole:
        if (index.column() == Stock) {
            // An unknown stock-state text gives a null icon from value().
            if (const QuickProduct *product = m_order.product(line.productId))
                return m_stockIcons.value(product->stockState);
        }
        return {};
    case Qt::ForegroundRole:
        return index.column() == State ? QBrush(stateColour(line.state)) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == Line || index.column() == Quantity || index.column() == Price)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        // The line's message is the tooltip on every cell of the row.
        return line.message.isEmpty() ? QVariant() : QVariant(line.message);
    case CandidatesRole:
        return index.column() == Code ? candidates(index.row()) : QVariant();
    default:
        break;
    }
    return {};
}

Qt::ItemFlags QuickOrderModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the code cell of an ambiguous line is editable.
    if (index.isValid() && index.column() == Code && index.row() < rowCount()
        && m_order.lines().at(index.row()).state == QuickLineState::Ambiguous)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool QuickOrderModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Code)
        return false;
    // QuickOrder decides whether the ID is an acceptable pick; a refusal leaves the row as it was.
    if (!m_order.pick(index.row(), value.toLongLong()))
        return false;
    // The code, name, price and stock cells all come from the picked product, so the whole row is
    // announced, not just the edited cell.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

} // namespace b2b::orders
