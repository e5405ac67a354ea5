#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace b2b::widgets {

// The strip under the grid that says which filter is on, with a button
// that clears it. Hidden while no filter is on.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    explicit FilterBar(QWidget *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const;
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void clearRequested();

private:
    QToolButton *m_clear;
    QLabel *m_text;
};

} // namespace b2b::widgets
