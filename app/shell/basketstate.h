#pragma once

#include <QObject>
#include <optional>

namespace b2b::shell {

// The dealer's basket as the windows show it: the number of its lines. There
// is one for the run, owned by the main window; the basket counter refresh
// writes it, and every "Sepetim" button (the main window's, the search
// screen's) and the basket screen listen to it instead of to each other.
class BasketState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Nothing before the first count after login.
    std::optional<int> lineCount() const { return m_lineCount; }
    // Emits lineCountChanged when the number differs from the known one, and
    // always for the first count.
    void setLineCount(int lines);

    // "Sepetim(3)", or plain "Sepetim" before the first count.
    QString caption() const;
    static QString caption(int lines);

Q_SIGNALS:
    void lineCountChanged(int lines);

private:
    std::optional<int> m_lineCount;
};

} // namespace b2b::shell
