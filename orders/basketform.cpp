/*
 * Builds the "Sepetim" screen: a grid over dm.BasketGet, and below it the order group with the
 * send and quick order buttons, the delivery method radio buttons and the note. Each action that
 * touches the database first returns if m_busy is busy. It then builds plain values on the GUI
 * thread through BasketActions or OrderSubmission and runs their static run...() as a
 * requestWhileBusy on m_dm.ByteData. The answer is shown back on the GUI thread. m_writingLine and
 * m_recalculateAfterWrite let an Enter that comes while a line's write is pending recalculate once
 * that write is answered, and m_orderRequest keeps the order's ticket so cancelOrder() can cancel
 * it.
 */
#include "orders/basketform.h"

#include "app/timers/basketcounter.h"
#include "catalogue/openingmode.h"
#include "catalogue/productwindows.h"
#include "core/codec/sixbit.h"
#include "core/dialogs/dialogservice.h"
#include "core/dialogs/errorreport.h"
#include "data/basketquery.h"
#include "data/datamodule.h"
#include "data/sql/databaseerror.h"
#include "widgets/busyrequest.h"
#include "widgets/busystate.h"
#include "widgets/datagrid.h"
#include "widgets/gridview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

// The pictures live in a static library that a program must not count on
// being linked whole: registering them here keeps them in.
static void registerPictures()
{
    // Q_INIT_RESOURCE has to be expanded outside any namespace, which is why this helper sits at
    // file scope above b2b::orders.
    Q_INIT_RESOURCE(pictures);
}

namespace b2b::orders {

namespace {

QIcon sendPicture()
{
    // A function-local static is initialised only on the first call, so the resources are
    // registered once however many send buttons are built; the comma operator turns the void call
    // into a bool.
    static const bool loaded = (registerPictures(), true);
    Q_UNUSED(loaded);
    return QIcon(QStringLiteral(":/pictures/basket.png"));
}

// Fixed pixel sizes: the height of the order group, the width of the delivery box and the height
// of each grid row.
constexpr int kOrderGroupHeight = 141;
constexpr int kDeliveryWidth = 185;
constexpr int kRowHeight = 50;

// Only MIKTAR and ONAY are marked editable, so those are the fields the grid's edit handler passes
// on to editLine(). TUTAR is the one column with a footer sum.
QList<widgets::GridColumn> basketColumns()
{
    using widgets::ColumnKind;
    using widgets::SummaryKind;
    const auto number = Qt::AlignRight | Qt::AlignVCenter;
    // Widths are the columns' shares of the grid's width.
    return {
        {.field = u"SAAT"_s, .caption = u"Sipariş Zamanı"_s, .width = 182},
        {.field = u"KODU"_s, .caption = u"Ürün Kodu"_s, .width = 198},
        {.field = u"STOKADI"_s, .caption = u"Ürün Adı"_s, .width = 359},
        {.field = u"MIKTAR"_s,
         .caption = u"Miktar"_s,
         .width = 149,
         .editable = true,
         .alignment = number},
        {.field = u"FIYAT"_s, .caption = u"Fiyat"_s, .width = 150, .alignment = number},
        {.field = u"TUTAR"_s,
         .caption = u"Tutar"_s,
         .width = 147,
         .alignment = number,
         .summary = SummaryKind::Sum,
         .summaryFormat = u"Toplam Tutar : #.00 TL"_s},
        {.field = u"ONAY"_s,
         .caption = u"Onay?"_s,
         .width = 83,
         .editable = true,
         .alignment = Qt::AlignCenter,
         .kind = ColumnKind::CheckBox},
    };
}

// Index into basketColumns(): entry 0 is SAAT and entry 1 is KODU, so incremental search in the
// grid runs on the product code.
constexpr int kCodeColumn = 1;

const QString kSendCaption = QStringLiteral("Sipariş Gönder");
} // namespace

// m_actions gets a lambda that calls refreshBasketCounter() on this screen. It only runs later,
// from BasketActions, once the screen is fully built.
TBasketForm::TBasketForm(data::TDM &dm, catalogue::ProductWindows &windows, Links links,
                         QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_windows(windows)
    , m_links(std::move(links))
    , m_actions(dm, [this] { refreshBasketCounter(); })
    , m_grid(new widgets::DataGrid(this))
{
    setObjectName(QStringLiteral("basketForm"));
    resize(1024, 605);

    m_grid->setColumns(basketColumns());
    // The grid shows the same dataset that BasketActions reads the basket into, so every
    // showBasket or showOpened there appears here with no copy.
    m_grid->setDataset(&dm.BasketGet);
    m_grid->setRowHeight(kRowHeight);
    m_grid->setColumnsFitWidth(true);
    m_grid->setFooterVisible(true);
    m_grid->setIncrementalSearchColumn(kCodeColumn);
    m_grid->view()->setEnterMovesOn(true);
    m_grid->setAccessibleName(QStringLiteral("Sepetim"));
    m_grid->setEditHandler([this](int row, const QString &field, const QVariant &value) {
        editLine(row, field, value);
        // Not taken yet: the line shows the value until the write's answer
        // keeps or undoes it.
        return false;
    });
    // With Enter moving on, an Enter in the grid starts "Yeniden Hesapla".
    connect(m_grid->view(), &widgets::GridView::enterPressed, this, &TBasketForm::recalculate);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, &TBasketForm::showRowMenu);

    auto *basketGroup = new QGroupBox(QStringLiteral("Sepetim"), this);
    basketGroup->setAccessibleName(basketGroup->title());
    auto *basketLayout = new QVBoxLayout(basketGroup);
    basketLayout->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(basketGroup, 1);
    // createOrderGroup() must run before the busy state is set up, because it creates m_send and
    // m_quickOrder, which setControls() takes below.
    layout->addWidget(createOrderGroup());

    // The controls that would start a second order or change the basket
    // under the one going out.
    m_busy = new widgets::BusyState(this);
    m_busy->setControls({m_send, m_quickOrder, m_grid});
    layout->addWidget(m_busy->statusLine());
}

QGroupBox *TBasketForm::createOrderGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Sepetim"), this);
    group->setAccessibleName(group->title());
    group->setFixedHeight(kOrderGroupHeight);

    m_send = new QToolButton(group);
    m_send->setText(kSendCaption);
    m_send->setAccessibleName(m_send->text());
    m_send->setIcon(sendPicture());
    m_send->setIconSize(QSize(48, 48));
    m_send->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_send->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_send->setMinimumWidth(150);
    QFont bold = m_send->font();
    bold.setBold(true);
    // The bold caption is 1.3 times the inherited size, for example 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_send->setFont(bold);
    connect(m_send, &QToolButton::clicked, this, &TBasketForm::sendOrder);

    m_quickOrder = new QToolButton(group);
    m_quickOrder->setText(QStringLiteral("Hızlı Sipariş"));
    m_quickOrder->setAccessibleName(m_quickOrder->text());
    m_quickOrder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_quickOrder->setMinimumWidth(110);
    // The counter is refreshed even when no quick order link is set.
    connect(m_quickOrder, &QToolButton::clicked, this, [this] {
        if (m_links.openQuickOrder)
            m_links.openQuickOrder();
        refreshBasketCounter();
    });

    m_delivery = new QGroupBox(QStringLiteral("Teslimat Şekli"), group);
    m_delivery->setAccessibleName(m_delivery->title());
    m_delivery->setFixedWidth(kDeliveryWidth);
    // The layout is owned by m_delivery and is fetched again through m_delivery->layout() when the
    // radio buttons are added on the first show.
    new QVBoxLayout(m_delivery);
    // The button ids given in fillDeliveryMethods() are indices into deliveryMethods();
    // deliveryGroupId() maps the checked id back through that list.
    m_deliveryChoice = new QButtonGroup(this);

    auto *noteGroup = new QGroupBox(QStringLiteral("Siparişinize Not Ekleyebilirsiniz"), group);
    noteGroup->setAccessibleName(noteGroup->title());
    m_note = new QPlainTextEdit(noteGroup);
    m_note->setAccessibleName(noteGroup->title());
    auto *noteLayout = new QVBoxLayout(noteGroup);
    noteLayout->addWidget(m_note);

    auto *layout = new QHBoxLayout(group);
    layout->addWidget(m_send);
    layout->addWidget(m_quickOrder);
    layout->addWidget(m_delivery);
    layout->addWidget(noteGroup, 1);
    return group;
}

// Every show reads the basket again. Only the first show also reads the delivery methods (see
// prepareShow).
void TBasketForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A running action reads the basket again at its end.
    if (m_busy->isBusy())
        return;
    widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::queryingText()}, m_dm.ByteData, this,
        [opening = m_actions.prepareShow()](data::Connection &session) {
            return BasketActions::runShow(opening, session);
        },
        [this](data::Answer<BasketOpened> &answer) {
            dialogs::reportingFailure([&] {
                m_actions.showOpened(std::move(answer.value()));
                // Runs after showOpened(), so the delivery method list is already filled when the
                // buttons are built.
                fillDeliveryMethods();
            });
        });
}

void TBasketForm::fillDeliveryMethods()
{
    // Buttons are created only while the group is empty, so later shows reuse them, just as
    // BasketActions keeps its list after the first show.
    if (m_deliveryChoice->buttons().isEmpty()) {
        const QList<DeliveryMethod> &methods = m_actions.deliveryMethods();
        for (int i = 0; i < methods.size(); ++i) {
            auto *button = new QRadioButton(methods[i].caption, m_delivery);
            button->setAccessibleName(methods[i].caption);
            m_deliveryChoice->addButton(button, i);
            m_delivery->layout()->addWidget(button);
        }
    }
    // Each show resets the choice to the first method. button(0) is null when the list is empty,
    // and then nothing is checked.
    if (QAbstractButton *first = m_deliveryChoice->button(0))
        first->setChecked(true);
}

QList<QRadioButton *> TBasketForm::deliveryButtons() const
{
    QList<QRadioButton *> buttons;
    for (QAbstractButton *button : m_deliveryChoice->buttons())
        buttons.append(static_cast<QRadioButton *>(button));
    return buttons;
}

QVariant TBasketForm::deliveryGroupId() const
{
    // checkedId() is -1 when no button is checked. With three methods, id 2 gives
    // methods[2].groupId, while -1 or an id past the list gives an invalid QVariant.
    const int chosen = m_deliveryChoice->checkedId();
    const QList<DeliveryMethod> &methods = m_actions.deliveryMethods();
    return chosen >= 0 && chosen < methods.size() ? methods[chosen].groupId : QVariant();
}

QMenu *TBasketForm::createRowMenu()
{
    // A new menu is built on each call, parented to this screen.
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("İşaretle"), this, &TBasketForm::markLine);
    menu->addAction(QStringLiteral("İşareti Kaldır"), this, &TBasketForm::unmarkLine);
    menu->addAction(QStringLiteral("Sil"), this, &TBasketForm::deleteLine);
    menu->addAction(QStringLiteral("Stok Analizi"), this, &TBasketForm::openHistory);
    return menu;
}

void TBasketForm::showRowMenu(const QPoint &viewportPos)
{
    m_grid->popUpRowMenu(viewportPos, [this] { return createRowMenu(); });
}

void TBasketForm::markLine()
{
    if (m_busy->isBusy())
        return;
    std::optional<LineWrite> write;
    // If prepareMark() throws, or there is no current line, write stays empty and writeLine() does
    // nothing.
    dialogs::reportingFailure([&] { write = m_actions.prepareMark(); });
    writeLine(std::move(write));
}

void TBasketForm::unmarkLine()
{
    if (m_busy->isBusy())
        return;
    std::optional<LineWrite> write;
    dialogs::reportingFailure([&] { write = m_actions.prepareUnmark(); });
    writeLine(std::move(write));
}

void TBasketForm::editLine(int row, const QString &field, const QVariant &value)
{
    if (m_busy->isBusy())
        return;
    LineEdit edit;
    // If prepareEdit() throws, edit keeps its default: no refusal and no write.
    dialogs::reportingFailure([&] { edit = m_actions.prepareEdit(row, field, value); });
    if (!edit.refusal.isEmpty())
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), edit.refusal,
                                   dialogs::MessageIcon::Warning);
    // A refused value comes with no write, so after the warning this returns at once.
    writeLine(std::move(edit.write));
}

void TBasketForm::writeLine(std::optional<LineWrite> write)
{
    if (!write)
        return;
    // The flag is set before the request so that an Enter arriving during the write is queued in
    // recalculate() instead of lost. It is cleared by the answer or by a cancel.
    m_writingLine = true;
    widgets::requestWhileBusy(
        *m_busy,
        {.text = widgets::BusyState::sendingText(),
         .cancelled =
             [this] {
                 // A cancelled write clears both flags, so a queued recalculation is dropped
                 // together with the value.
                 m_writingLine = m_recalculateAfterWrite = false;
                 m_actions.dropLineWrite();
             }},
        m_dm.ByteData, this,
        [write = std::move(*write)](data::Connection &session) {
            return BasketActions::runLineWrite(write, session);
        },
        [this](data::Answer<LineWritten> &answer) { lineWritten(answer); });
}

void TBasketForm::lineWritten(data::Answer<LineWritten> &answer)
{
    m_writingLine = false;
    // std::exchange reads and clears the queued recalculation in one step, so it never carries
    // over to a later write.
    const bool recalculateNow = std::exchange(m_recalculateAfterWrite, false);
    if (answer.failed())
        m_actions.dropLineWrite();
    bool shown = false;
    bool lineGone = false;
    dialogs::reportingFailure([&] {
        lineGone = m_actions.showLineWritten(std::move(answer.value()));
        shown = true;
    });
    if (lineGone)
        dialogs::dialogs().message(QGuiApplication::applicationDisplayName(),
                                   BasketActions::lineGoneMessage(),
                                   dialogs::MessageIcon::Information);
    // The queued recalculation runs only if showLineWritten() returned without throwing.
    if (shown && recalculateNow)
        recalculate();
}

void TBasketForm::deleteLine()
{
    if (m_busy->isBusy())
        return;
    // No request is made unless there is a current line and the dealer answers Yes.
    std::optional<LineDelete> line = m_actions.prepareDelete();
    if (!line
        || !dialogs::dialogs().ask(QStringLiteral("Onay"), BasketActions::deleteQuestion(),
                                   dialogs::MessageIcon::Warning))
        return;
    // The dealer may have acted elsewhere while the question was up.
    if (m_busy->isBusy())
        return;
    widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::sendingText()}, m_dm.ByteData, this,
        [line = std::move(*line)](data::Connection &session) {
            return BasketActions::runDelete(line, session);
        },
        [this](data::Answer<data::Fetched> &answer) {
            dialogs::reportingFailure([&] { m_actions.showDeleted(std::move(answer.value())); });
        });
}

void TBasketForm::openHistory()
{
    // "Stok Analizi" makes no request: it hands the open basket dataset, with its current line, to
    // the product history window.
    if (!m_dm.BasketGet.isOpen() || m_dm.BasketGet.isEmpty())
        return;
    m_windows.openProductHistory(catalogue::OpeningMode::Sepet, m_dm.BasketGet);
}

void TBasketForm::recalculate()
{
    // Enter in the quantity editor: the quantity's write goes first.
    if (m_writingLine)
        m_recalculateAfterWrite = true;
    if (m_busy->isBusy())
        return;
    widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::sendingText()}, m_dm.ByteData, this,
        [recalculation = m_actions.prepareRecalculation()](data::Connection &session) {
            return BasketActions::runRecalculation(recalculation, session);
        },
        [this](data::Answer<RecalculationAnswer> &answer) {
            bool changed = false;
            dialogs::reportingFailure(
                [&] { changed = m_actions.showRecalculated(std::move(answer.value())); });
            if (changed)
                dialogs::dialogs().message(QGuiApplication::applicationDisplayName(),
                                           BasketActions::basketChangedMessage(),
                                           dialogs::MessageIcon::Information);
        });
}

void TBasketForm::refreshBasketCounter()
{
    // The lines are counted on the spot; the result goes to the link only when one is set.
    const int lines = timers::BasketCounter(m_dm).count();
    if (m_links.setBasketLineCount)
        m_links.setBasketLineCount(lines);
}

bool TBasketForm::isSubmitting() const
{
    return m_busy->isBusy();
}

void TBasketForm::sendOrder()
{
    // A press while one runs (or a queued second click) orders nothing.
    if (isSubmitting())
        return;
    // A quantity still being typed is taken before the lines are read.
    m_send->setFocus();
    std::optional<OrderSnapshot> order;
    dialogs::reportingFailure([&] {
        // The chosen delivery group (invalid when none is checked) and the note go into the
        // snapshot. If prepare() throws or returns nothing, no order is sent.
        order = OrderSubmission(m_dm).prepare(
            {deliveryGroupId(), OrderSubmission::noteText(m_note->toPlainText())});
    });
    if (!order)
        return;
    // The ticket is kept so that "İptal", which calls cancelOrder(), can cancel this request on
    // the worker.
    m_orderRequest = widgets::requestWhileBusy(
        *m_busy, {widgets::BusyState::sendingText(), [this] { cancelOrder(); }}, m_dm.ByteData,
        this,
        [order = std::move(*order)](data::Connection &session) {
            return OrderSubmission::run(order, session);
        },
        [this](data::Answer<SubmissionAnswer> &answer) { orderAnswered(answer); });
}

void TBasketForm::cancelOrder()
{
    if (!isSubmitting())
        return;
    m_dm.ByteData.worker().cancel(m_orderRequest);
    // The screen waits for the answer either way: a cancelled order has
    // rolled back when it comes, a refused cancel leaves the commit to tell.
    m_busy->begin(widgets::BusyState::sendingText());
}

// A cancelled order wrote nothing and the basket is as it was: its answer
// never comes here.
void TBasketForm::orderAnswered(data::Answer<SubmissionAnswer> &answer)
{
    std::optional<SubmissionResult> result;
    // If finish() throws, result stays empty and the basket is read again.
    dialogs::reportingFailure(
        [&] { result = OrderSubmission(m_dm).finish(std::move(answer.value())); });
    // The lines stayed on the screen while the order went out; after a
    // failure the basket is shown as the database holds it.
    if (!result) {
        reloadBasket();
        return;
    }
    if (!result->basketError.isEmpty())
        dialogs::reportError(result->basketError);
    dialogs::dialogs().message(QGuiApplication::applicationDisplayName(), result->message);
    // The main window's counter refresh is armed only for a completed order and only when the link
    // is set.
    if (result->outcome == SubmissionOutcome::Completed && m_links.requestBasketCounterRefresh)
        m_links.requestBasketCounterRefresh();
}

void TBasketForm::reloadBasket()
{
    // Reads the basket through a plain data::request, not requestWhileBusy, so no controls are
    // locked while it runs. A cancelled answer is ignored, and a loaded one makes the first line
    // current.
    const data::Fetch read = data::basketFetch(m_dm, data::BasketDiscountGroup::OzelGrup5);
    data::request(
        m_dm.ByteData, this, [read](data::Connection &session) { return read.run(session); },
        [this](data::Answer<data::Fetched> &answer) {
            if (answer.isCancelled())
                return;
            dialogs::reportingFailure([&] {
                data::loadBasket(m_dm, std::move(answer.value()));
                m_dm.BasketGet.first();
            });
        });
}

} // namespace b2b::orders
