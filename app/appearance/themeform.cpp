/*
 * Builds the theme chooser, which fills a list from the Themes names on every show, with the
 * stored choice selected. It also has a button that runs the password callback and a close button
 * that stores the selection and accepts. A double click applies a theme at once through
 * Themes::apply without storing it; only the close button writes the setting. Ini read and write
 * errors are reported to the user, and the dialog carries on.
 */
#include "app/appearance/themeform.h"

#include "app/appearance/themes.h"
#include "core/dialogs/errorreport.h"
#include "core/settings/inifile.h"
#include "widgets/designfont.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace b2b::appearance {

namespace {

constexpr QSize kClientSize(137, 218);

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

TThemeForm::TThemeForm(ThemeSetting setting, std::function<void()> openPasswordChange,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_setting(std::move(setting))
    , m_openPasswordChange(std::move(openPasswordChange))
    , m_list(new QListWidget(this))
    , m_password(new QPushButton(QStringLiteral("Şifre Değiştir"), this))
    , m_close(new QPushButton(QStringLiteral("Kapat"), this))
{
    setObjectName(QStringLiteral("ThemeForm"));
    setWindowTitle(QStringLiteral("Tema Seçimi"));
    setFont(widgets::designFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(kClientSize);

    auto *heading = new QLabel(QStringLiteral("Tema Seçiniz"), this);
    heading->setFont(bold(font()));
    heading->setAlignment(Qt::AlignCenter);
    m_list->setFont(bold(font()));
    m_list->setAccessibleName(heading->text());
    // With autoDefault off, neither button becomes the dialog's default, so Enter in the list does
    // not press one.
    for (QPushButton *button : {m_password, m_close}) {
        button->setAccessibleName(button->text());
        button->setAutoDefault(false);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_password);
    layout->addWidget(m_close);

    connect(m_list, &QListWidget::itemDoubleClicked, this, &TThemeForm::applySelected);
    connect(m_password, &QPushButton::clicked, this, [this] {
        // An empty callback leaves the button without effect instead of throwing
        // std::bad_function_call.
        if (m_openPasswordChange)
            m_openPasswordChange();
    });
    connect(m_close, &QPushButton::clicked, this, &TThemeForm::storeAndClose);

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TThemeForm::showEvent(QShowEvent *event)
{
    fillList();
    QDialog::showEvent(event);
}

void TThemeForm::fillList()
{
    // The list is cleared first because showEvent refills it on every show, and without this the
    // names would pile up.
    m_list->clear();
    m_list->addItems(Themes::names());
    std::optional<QString> stored;
    try {
        stored = m_setting.stored();
    } catch (const settings::IniFileError &error) {
        dialogs::reportError(error.message());
    }
    const QList<QListWidgetItem *> matches =
        stored ? m_list->findItems(*stored, Qt::MatchExactly) : QList<QListWidgetItem *>();
    if (!matches.isEmpty())
        m_list->setCurrentItem(matches.first());
    else
        m_list->setCurrentRow(-1);
}

void TThemeForm::applySelected()
{
    // A current item can exist without being selected, so both conditions are required before
    // applying.
    if (const QListWidgetItem *item = m_list->currentItem(); item && item->isSelected())
        Themes::apply(item->text());
}

void TThemeForm::storeAndClose()
{
    // Without a selection there is nothing to store; the dialog closes either
    // way, so that the dealer is never kept in it.
    if (const QListWidgetItem *item = m_list->currentItem(); item && item->isSelected()) {
        try {
            m_setting.store(item->text());
        } catch (const settings::IniFileError &error) {
            dialogs::reportError(error.message());
        }
    }
    accept();
}

} // namespace b2b::appearance
