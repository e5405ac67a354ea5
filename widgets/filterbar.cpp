/*
 * Shows the filter in force between a clear button and a builder button, whose clicks only re-emit
 * as clearRequested and builderRequested. The bar starts hidden; a non-empty filter text shows it,
 * while an empty one leaves it as it is.
 */
#include "widgets/filterbar.h"

#include "widgets/gridtexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace b2b::widgets {

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent)
    , m_clear(new QToolButton(this))
    , m_builder(new QToolButton(this))
    , m_text(new QLabel(GridTexts::filterEmpty(), this))
{
    m_clear->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_clear->setAutoRaise(true);
    // A picture without a caption: the hint is also its name.
    m_clear->setToolTip(QString(GridTexts::clearAll()).remove(u'&'));
    m_clear->setAccessibleName(m_clear->toolTip());
    m_builder->setText(GridTexts::filter());
    m_builder->setToolTip(GridTexts::filterBuilder());
    m_builder->setAccessibleName(m_builder->text());
    m_text->setTextFormat(Qt::PlainText);
    // The ignored width lets a long filter text shrink instead of widening the bar; the full text
    // stays in the tool tip.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->addWidget(m_clear);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_builder);
    connect(m_clear, &QToolButton::clicked, this, &FilterBar::clearRequested);
    connect(m_builder, &QToolButton::clicked, this, &FilterBar::builderRequested);
    setVisible(false);
}

void FilterBar::setFilterText(const QString &text)
{
    m_text->setText(text.isEmpty() ? GridTexts::filterEmpty() : text);
    m_text->setToolTip(text);
    m_clear->setEnabled(!text.isEmpty());
    if (!text.isEmpty())
        show();
}

QString FilterBar::filterText() const
{
    // An enabled clear button marks a real filter, so the no-filter placeholder reads back as an
    // empty string.
    return m_clear->isEnabled() ? m_text->text() : QString();
}

} // namespace b2b::widgets
