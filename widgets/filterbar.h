#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace b2b::widgets {

// The filter box under the grid: says which filter is on, with a button
// that clears it and one that opens the filter builder. Hidden until the
// first filter; once the dealer has filtered, it stays and reads
// "<Filtre boş>" when the filter is cleared.
class FilterBar : public QWidget {
    Q_OBJECT

public:
    explicit FilterBar(QWidget *parent = nullptr);

    void setFilterText(const QString &text);
    QString filterText() const;
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *builderButton() const { return m_builder; }

Q_SIGNALS:
    void clearRequested();
    void builderRequested();

private:
    QToolButton *m_clear;
    QToolButton *m_builder;
    QLabel *m_text;
};

} // namespace b2b::widgets
