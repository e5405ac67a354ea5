/*
 * A fixed-size modal dialog that edits the focused order line's comment through MyOrders. It loads
 * the stored comment each time it is shown, asks for confirmation and then saves. It reports the
 * outcome in a message and closes either way: accepted on success, rejected on failure.
 */
#include "orders/orderdetailform.h"

#include "core/dialogs/dialogservice.h"
#include "orders/myorders.h"
#include "widgets/designfont.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace b2b::orders {

TOrderDetailForm::TOrderDetailForm(MyOrders &orders, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_orders(orders)
    , m_box(new QPlainTextEdit(this))
    , m_save(new QPushButton(QStringLiteral("Kaydet"), this))
    , m_cancel(new QPushButton(QStringLiteral("İptal"), this))
{
    setWindowTitle(QStringLiteral("Açıklama-Not Ekle"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    m_box->setFixedSize(185, 89);
    m_box->setAccessibleName(QStringLiteral("Açıklama-Not"));
    m_save->setAccessibleName(m_save->text());
    m_cancel->setAccessibleName(m_cancel->text());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at its layout's size, which the box's fixed 185×89 decides.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_save, &QPushButton::clicked, this, &TOrderDetailForm::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TOrderDetailForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Cleared and refilled at each show the program causes, so the dialog starts from the stored
    // comment; a spontaneous show keeps what was typed.
    m_box->clear();
    m_box->setPlainText(m_orders.lineComment());
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

void TOrderDetailForm::save()
{
    dialogs::DialogService &dialogs = dialogs::dialogs();
    if (!dialogs.ask(QStringLiteral("Not Ekle"),
                     QStringLiteral("Notunuz Kaydediliyor Onaylıyor musunuz?"),
                     dialogs::MessageIcon::Question))
        return;
    const QString title = QGuiApplication::applicationDisplayName();
    if (m_orders.saveLineComment(m_box->toPlainText()) == MyOrders::CommentResult::Saved) {
        dialogs.message(title, QStringLiteral("Notunuz Başarıyla Eklendi"));
        accept();
        return;
    }
    // Every failure gets this one message, which says the centre is reviewing the order, whatever
    // the real cause was.
    dialogs.message(title, QStringLiteral("Siparişiniz Şu Anda Merkezimiz Tarafından İnceleniyor. "
                                          "Lütfen Not Eklemeyi Daha Sonra Deneyiniz."));
    reject();
}

} // namespace b2b::orders
