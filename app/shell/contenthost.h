#pragma once

#include <QFrame>

namespace b2b::shell {

// The main window's client panel: the ads column and the background picture
// live in it, and working screens are embedded over them at its full size.
class ContentHost : public QFrame {
    Q_OBJECT
public:
    explicit ContentHost(QWidget *parent = nullptr);

Q_SIGNALS:
    void resized(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace b2b::shell
