/*
 * Lets the dealer paste or open a list of part codes and quantities, has QuickOrder match and
 * price it into a preview table, and sends the ready lines to the basket. A read goes readList or
 * openListFile, then loadList, then m_order.load, and its answer refreshes the preview. An add
 * goes addToBasket, then add, then m_order.addToBasket, and the answer arrives in added(), which
 * writes the lines still waiting back into the list box. BusyState is the shared guard: each entry
 * point returns while it is busy, and each request's busy state ends in its answer, in cancel() or
 * in hideEvent. reorder() loads an earlier order and, once loaded, goes straight on into the same
 * add.
 */
#include "orders/quickorderform.h"

#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "orders/quickordermodel.h"
#include "widgets/busystate.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace b2b::orders {

namespace {

void showMessage(const QString &text)
{
    // The message box is titled with the application's display name.
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), text);
}

// The product cell of a line that several products match: a drop-down of
// those products; the choice is written to the model at once.
class CandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // The items come from the line's CandidatesRole list, whose maps carry "text" and "id",
        // and each item's data is the product ID that setModelData writes.
        auto *box = new QComboBox(parent);
        box->setAccessibleName(QStringLiteral("Ürün Seçimi"));
        for (const QVariant &choice : index.data(QuickOrderModel::CandidatesRole).toList()) {
            const QVariantMap product = choice.toMap();
            box->addItem(product.value(QStringLiteral("text")).toString(),
                         product.value(QStringLiteral("id")));
        }
        // With no current item, an editor closed without a choice writes nothing, because
        // setModelData checks for an index of at least 0.
        box->setCurrentIndex(-1);
        // activated fires on the user's choice, even of the same item, so the choice is committed
        // and the editor closed without leaving the cell.
        connect(box, &QComboBox::activated, this, [this, box] {
            // createEditor is const, while commitData and closeEditor are non-const signals.
            auto *self = const_cast<CandidateDelegate *>(this);
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
        });
        return box;
    }

    // Left empty so that the box keeps the -1 index set at creation instead of showing a current
    // product.
    void setEditorData(QWidget *, const QModelIndex &) const override {}

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        const auto *box = static_cast<QComboBox *>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
    }
};

// The widest the preview's text columns grow to their contents, so that the
// state and its message stay in sight.
constexpr int kWidestWritten = 160;
constexpr int kWidestName = 240;

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *pushButton = new QPushButton(caption, parent);
    pushButton->setAccessibleName(caption);
    // Enter belongs to the list box, where it starts a new line.
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

TQuickOrderForm::TQuickOrderForm(data::TDM &dm, BasketChanged basketChanged, QWidget *parent)
    : QDialog(parent)
    , m_basketChanged(std::move(basketChanged))
    , m_order(dm)
{
    setWindowTitle(QStringLiteral("Hızlı Sipariş"));
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    addListArea(*layout);
    createPreview();
    layout->addWidget(m_preview, 1);
    layout->addLayout(createBottomRow());
    m_busy = new widgets::BusyState(this);
    // The close button is not among the controls BusyState disables, so the dialog can be closed
    // mid-request, and hideEvent gives that request up.
    m_busy->setControls({m_open, m_read, m_add, m_preview});
    layout->addWidget(m_busy->statusLine());
    // A change written through the delegate, such as an ambiguous line picked, updates the counts
    // and the add button without a reload.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TQuickOrderForm::showCounts);
    m_list->setFocus();
}

void TQuickOrderForm::addListArea(QVBoxLayout &layout)
{
    const QString prompt = QStringLiteral(
        "Ürün kodlarını ve miktarlarını her satıra bir ürün gelecek şekilde yapıştırınız "
        "(kod ile miktar arasında sekme, noktalı virgül, virgül veya boşluk; miktar "
        "yazılmazsa 1 adet):");
    auto *label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout.addWidget(label);
    m_list = new QPlainTextEdit(this);
    m_list->setAccessibleName(QStringLiteral("Liste"));
    m_list->setPlaceholderText(QStringLiteral("0986494524\t2\nGTS-100001;5\n0 986 452 041"));
    m_list->setMaximumHeight(150);
    label->setBuddy(m_list);
    layout.addWidget(m_list);

    auto *buttons = new QHBoxLayout;
    m_open = button(QStringLiteral("Dosyadan Aç..."), this);
    m_read = button(QStringLiteral("Listeyi Oku"), this);
    buttons->addWidget(m_open);
    buttons->addWidget(m_read);
    buttons->addStretch(1);
    layout.addLayout(buttons);
    connect(m_open, &QPushButton::clicked, this, &TQuickOrderForm::openListFile);
    connect(m_read, &QPushButton::clicked, this, &TQuickOrderForm::readList);
}

void TQuickOrderForm::createPreview()
{
    m_model = new QuickOrderModel(m_order, this);
    m_preview = new QTableView(this);
    m_preview->setAccessibleName(QStringLiteral("Önizleme"));
    m_preview->setModel(m_model);
    m_preview->setItemDelegateForColumn(QuickOrderModel::Code, new CandidateDelegate(m_preview));
    m_preview->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_preview->verticalHeader()->hide();
    m_preview->horizontalHeader()->setStretchLastSection(true);
}

QHBoxLayout *TQuickOrderForm::createBottomRow()
{
    auto *row = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setAccessibleName(QStringLiteral("Özet"));
    m_summary->setWordWrap(true);
    row->addWidget(m_summary, 1);
    m_add = button(QStringLiteral("Sepete Ekle"), this);
    m_add->setEnabled(false);
    QPushButton *close = button(QStringLiteral("Kapat"), this);
    row->addWidget(m_add);
    row->addWidget(close);
    connect(m_add, &QPushButton::clicked, this, &TQuickOrderForm::addToBasket);
    // accept hides the dialog, so hideEvent clears the order.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    return row;
}

TQuickOrderForm::~TQuickOrderForm() = default;

void TQuickOrderForm::readList()
{
    if (isBusy())
        return;
    loadList(readQuickList(m_list->toPlainText()));
}

void TQuickOrderForm::openListFile()
{
    if (isBusy())
        return;
    const std::optional<QString> path = dialogs::dialogs().openFile(
        QStringLiteral("Liste Dosyası Aç"),
        QStringLiteral("Liste dosyaları (*.csv *.txt);;Tüm dosyalar (*)"));
    // nullopt: the file dialog was cancelled.
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("\"%1\" dosyası okunamadı: %2")
                        .arg(QFileInfo(*path).fileName(), file.errorString()));
        return;
    }
    // One byte over the limit is enough to refuse a file as too large; a
    // huge file is never read whole.
    const DecodedListFile decoded = decodeQuickListFile(file.read(kQuickListFileLimit + 1));
    if (!decoded.refusal.isEmpty()) {
        showMessage(decoded.refusal);
        return;
    }
    // The decoded text goes into the box first, so the read sees exactly what the dealer sees.
    m_list->setPlainText(decoded.text);
    readList();
}

void TQuickOrderForm::loadList(const QuickList &list)
{
    // The preview empties before the list is read: the lines of the list
    // read before are not the list in the box any more, and a list that is
    // refused or cannot be read leaves nothing to add.
    m_order.clear();
    // Refreshing here empties the preview and the counts while the request runs.
    refreshAfterRead();
    if (!list.refusal.isEmpty()) {
        showMessage(list.refusal);
        return;
    }
    m_busy->begin(widgets::BusyState::queryingText(), [this] { cancel(); });
    m_order.load(list, this, [this](data::Answer<data::NoValue> &answer) {
        m_busy->end();
        // value() is called only so that a failure the answer carries reaches reportingFailure; a
        // cancelled answer is passed over silently.
        if (!answer.isCancelled())
            dialogs::reportingFailure([&] { answer.value(); });
        // Runs after success, failure and cancel alike, so the preview always shows what the order
        // holds.
        refreshAfterRead();
    });
}

void TQuickOrderForm::refreshAfterRead()
{
    m_model->reload();
    m_preview->resizeColumnsToContents();
    // Caps two columns after sizing them to their contents. For example, a Name column that needs
    // 400 px is set to 240, while one of 200 px keeps its width.
    for (const auto &[column, widest] : {std::pair{QuickOrderModel::Written, kWidestWritten},
                                         std::pair{QuickOrderModel::Name, kWidestName}}) {
        if (m_preview->columnWidth(column) > widest)
            m_preview->setColumnWidth(column, widest);
    }
    // Rows are sized after the columns, so their heights follow any text that wraps in the
    // narrowed columns.
    m_preview->resizeRowsToContents();
    showCounts();
}

void TQuickOrderForm::reorder(const QList<ReorderLine> &lines,
                              std::function<void(bool leftOut)> finished)
{
    // The busy state covers the load and, when the load succeeds, the add after it; added() ends
    // it then.
    m_busy->begin(widgets::BusyState::queryingText(), [this] { cancel(); });
    m_order.loadOrder(
        lines, this, [this, finished = std::move(finished)](data::Answer<data::NoValue> &answer) {
            bool loaded = false;
            if (!answer.isCancelled()) {
                dialogs::reportingFailure([&] {
                    answer.value();
                    loaded = true;
                });
            }
            refreshAfterRead();
            // A cancelled or failed load counts as everything left out: finished(true).
            if (!loaded) {
                m_busy->end();
                finished(true);
                return;
            }
            // leftOut is true when the add did not finish or lines stayed in the list. For
            // example, with 5 lines of which 4 are added and 1 is not found, lines() is not empty,
            // so it is true.
            add([this, finished](bool added) { finished(!added || !m_order.lines().isEmpty()); });
        });
}

void TQuickOrderForm::cancel()
{
    // A false m_order.cancel() means the commit already went out, so the busy state stays and the
    // answer still comes to added().
    if (!isBusy() || !m_order.cancel())
        return;
    m_busy->end();
    refreshAfterRead();
}

bool TQuickOrderForm::isBusy() const
{
    return m_busy->isBusy();
}

void TQuickOrderForm::showCounts()
{
    int found = 0;
    int open = 0;
    for (const QuickOrderLine &line : m_order.lines()) {
        // Only Found lines count as ready; every other state counts as waiting for correction.
        if (line.state == QuickLineState::Found)
            ++found;
        else
            ++open;
    }
    // While a request waits the button stays as the busy state set it.
    if (!isBusy())
        m_add->setEnabled(found > 0);
    if (m_order.lines().isEmpty()) {
        m_summary->clear();
        return;
    }
    // For example, 5 lines with 3 found read "5 satır … 3 satır … 2 satır".
    m_summary->setText(QStringLiteral("Listede %1 satır var: %2 satır eklenmeye hazır, %3 satır "
                                      "düzeltme bekliyor.")
                           .arg(m_order.lines().size())
                           .arg(found)
                           .arg(open));
}

void TQuickOrderForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A hide caused by the window system keeps the order; only a hide the program causes, such as
    // closing, clears it.
    if (event->spontaneous())
        return;
    // A request still waiting is given up with the preview.
    m_order.clear();
    // The dropped answer will never end the busy state, so it ends here.
    m_busy->end();
    refreshAfterRead();
}

void TQuickOrderForm::addToBasket()
{
    // Keeps a second click from starting an add while a request waits.
    if (isBusy())
        return;
    // A button add needs no follow-up once it is done.
    add([](bool) {});
}

void TQuickOrderForm::add(std::function<void(bool added)> added)
{
    m_busy->begin(widgets::BusyState::sendingText(), [this] { cancel(); });
    m_order.addToBasket(
        this,
        [](const QString &question) {
            // Returns the dealer's yes or no from a question dialog.
            return dialogs::dialogs().ask(QStringLiteral("Onay"), question,
                                          dialogs::MessageIcon::Question);
        },
        [this, added = std::move(added)](data::Answer<QuickAddSummary> &answer) {
            // this-> selects the member function over the captured callback of the same name.
            this->added(answer, added);
        });
}

void TQuickOrderForm::added(data::Answer<QuickAddSummary> &answer,
                            const std::function<void(bool)> &added)
{
    m_busy->end();
    std::optional<QuickAddSummary> result;
    if (!answer.isCancelled())
        dialogs::reportingFailure([&] { result = answer.value(); });
    // Done even after a failure or cancel, so the box holds only the lines left to correct and
    // read again.
    m_list->setPlainText(m_order.remainingText());
    refreshAfterRead();
    // No result means the add was cancelled or failed, and that has already been reported.
    if (!result) {
        added(false);
        return;
    }
    // m_basketChanged may be empty, and it is only called when at least one line went in.
    if (result->added > 0 && m_basketChanged)
        m_basketChanged();
    showMessage(QuickOrder::summaryText(*result));
    added(true);
}

} // namespace b2b::orders
