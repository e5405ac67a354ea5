#pragma once

#include "app/appearance/themesetting.h"

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

namespace b2b::appearance {

// "Tema Seçimi": the themes to choose from. A double click applies one at
// once; "Kapat" stores the selected one for the next start.
class TThemeForm : public QDialog {
    Q_OBJECT

public:
    TThemeForm(ThemeSetting setting, std::function<void()> openPasswordChange,
               QWidget *parent = nullptr);

    QListWidget *themeList() const { return m_list; }
    QPushButton *passwordButton() const { return m_password; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    void applySelected();
    void storeAndClose();

    ThemeSetting m_setting;
    std::function<void()> m_openPasswordChange;
    QListWidget *m_list;
    QPushButton *m_password;
    QPushButton *m_close;
};

} // namespace b2b::appearance
