/*
 * Lists five fixed choices, then the column's shown values, as plain strings in one list view. A
 * click or an activation (such as Enter) on any entry closes the popup and emits chosen. The
 * signal carries either the fixed choice with -1, or Choice::Value with the position among the
 * shown values. The popup deletes itself on close, so each instance serves one pick.
 */
#include "widgets/filterpopup.h"

#include "widgets/gridtexts.h"

#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace b2b::widgets {

namespace {

// Must keep the order of the fixed entries built in the constructor: a row below this list's size
// is read as a position in it.
const QList<FilterPopup::Choice> kFixedChoices = {
    FilterPopup::Choice::All, FilterPopup::Choice::Custom, FilterPopup::Choice::Blanks,
    FilterPopup::Choice::NonBlanks, FilterPopup::Choice::Builder};

} // namespace

FilterPopup::FilterPopup(const QStringList &shownValues, QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListView(this))
{
    // The popup is freed once choose closes it, so no one has to delete it after a pick.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    QStringList entries = {GridTexts::all(), GridTexts::custom(), GridTexts::blanks(),
                           GridTexts::nonBlanks(), GridTexts::filterBuilder()};
    entries += shownValues;
    m_list->setModel(new QStringListModel(entries, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, &FilterPopup::chooseIndex);
    connect(m_list, &QListView::activated, this, &FilterPopup::chooseIndex);
}

QStringList FilterPopup::entries() const
{
    // The model is the QStringListModel set in the constructor.
    return static_cast<QStringListModel *>(m_list->model())->stringList();
}

void FilterPopup::chooseIndex(const QModelIndex &index)
{
    if (index.isValid())
        choose(index.row());
}

void FilterPopup::choose(int row)
{
    // Close first: the custom filter dialog opened by the choice must not
    // sit under a popup that grabs the mouse.
    close();
    // With five fixed entries, row 2 emits Blanks with -1, and row 7 emits Value with index 2, the
    // third shown value.
    if (row < kFixedChoices.size())
        Q_EMIT chosen(kFixedChoices[row], -1);
    else
        Q_EMIT chosen(Choice::Value, row - int(kFixedChoices.size()));
}

} // namespace b2b::widgets
