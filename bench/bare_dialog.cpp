// The floor of the start-up benchmark: a bare Qt program that shows one
// dialog like the login (the banner picture over two labelled boxes, a
// check box and three buttons) and loads or builds nothing else.

#include "app/shell/startupmark.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    b2b::registerPictures();

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Velora Oto"));
    dialog.setFixedSize(503, 517);
    auto *banner = new QLabel(&dialog);
    banner->setPixmap(QPixmap(QStringLiteral(":/pictures/banner.png"))
                          .scaled(503, 411, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *entries = new QGridLayout;
    entries->addWidget(new QLabel(QStringLiteral("Cari Kodunuz :"), &dialog), 0, 0);
    entries->addWidget(new QLineEdit(&dialog), 0, 1);
    entries->addWidget(new QPushButton(QStringLiteral("Giriş"), &dialog), 0, 2);
    entries->addWidget(new QPushButton(QStringLiteral("İptal"), &dialog), 0, 3);
    entries->addWidget(new QLabel(QStringLiteral("Şifreniz :"), &dialog), 1, 0);
    entries->addWidget(new QLineEdit(&dialog), 1, 1);
    entries->addWidget(new QPushButton(QStringLiteral("Yeni Kullanıcı"), &dialog), 1, 2, 1, 2);
    entries->addWidget(new QCheckBox(QStringLiteral("Şifremi Hatırla"), &dialog), 2, 1);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    layout->addLayout(entries);

    b2b::shell::markStartupWhenShown(dialog);
    dialog.show();
    return QApplication::exec();
}
