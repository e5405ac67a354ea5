#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace b2b::shell {
class PictureView;
}

namespace b2b::appearance {

// "Hakkında": the supplier's banner and the installation's lines about the
// supplier (branch, address, telephone, tax office).
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(const QStringList &lines, QWidget *parent = nullptr);

    shell::PictureView *picture() const { return m_picture; }
    QListWidget *lines() const { return m_lines; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    shell::PictureView *m_picture;
    QListWidget *m_lines;
    QPushButton *m_close;
};

} // namespace b2b::appearance
