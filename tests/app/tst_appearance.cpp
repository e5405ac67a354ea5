// The themes, the theme dialog with its stored choice, and the about box.

#include "app/appearance/aboutbox.h"
#include "app/appearance/themeform.h"
#include "app/appearance/themes.h"
#include "app/appearance/themesetting.h"
#include "app/shell/pictureview.h"
#include "core/settings/inifile.h"
#include "core/settings/installationsettings.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using appearance::Themes;

// Each case starts in a new temporary directory with the design theme applied, so neither a stored
// theme file nor an applied style carries over from the case before.
class tst_Appearance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous case's directory and its ini file. The file
        // is not created here; cases that need a stored name write it with writeTheme.
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(u"Login.ini"_s);
        // Themes::apply changes the style and palette for the whole application, so a case's theme
        // would otherwise leak into the next one.
        Themes::apply(appearance::kDesignTheme);
    }

    void namesAreTheToolkitsThenOurs()
    {
        const QStringList names = Themes::names();
        // Comparing the two slices split at keys().size() checks that the toolkit's styles come
        // first in their own order, followed by exactly the two themes of the program and nothing
        // else.
        QCOMPARE(names.mid(0, QStyleFactory::keys().size()), QStringList(QStyleFactory::keys()));
        QCOMPARE(names.mid(QStyleFactory::keys().size()),
                 QStringList({u"Office2013White"_s, u"Office2013DarkGray"_s}));
    }

    void applyingChangesEveryWindow_data()
    {
        // The style is compared in lower case, so the toolkit row expects its first key
        // lowercased. darkWindows tells whether the window colour should come out dark.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("darkWindows");
        QTest::newRow("toolkit style")
            << QStyleFactory::keys().first() << QStyleFactory::keys().first().toLower() << false;
        QTest::newRow("dark look") << u"Office2013DarkGray"_s << u"fusion"_s << true;
        QTest::newRow("design look") << u"Office2013White"_s << u"fusion"_s << false;
        // Handed over unchanged; the design look stays.
        QTest::newRow("unknown name") << u"MacSkin"_s << u"fusion"_s << false;
    }

    void applyingChangesEveryWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, style);
        QFETCH(bool, darkWindows);
        // Every row starts from the dark theme, so a row that expects light windows shows that
        // apply() replaced the palette. applied() reports the name exactly as given, even an
        // unknown one.
        Themes::apply(u"Office2013DarkGray"_s);
        Themes::apply(name);
        QCOMPARE(Themes::applied(), name);
        QCOMPARE(QApplication::style()->name().toLower(), style);
        // Lightness runs from 0 to 255, so under 128 counts as a dark window.
        QCOMPARE(QApplication::palette().color(QPalette::Window).lightness() < 128, darkWindows);
    }

    void unknownNameLooksLikeTheDesign()
    {
        Themes::apply(u"MacSkin"_s);
        const QPalette unknown = QApplication::palette();
        Themes::apply(appearance::kDesignTheme);
        // The palette an unknown name leaves must equal the one the design theme gives once it is
        // applied again.
        QCOMPARE(unknown, QApplication::palette());
    }

    void listSelectsTheStoredName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("offered name") << u"Office2013DarkGray"_s << u"Office2013DarkGray"_s;
        // A null stored name means no file is written at all; in both this row and the next,
        // nothing is selected.
        QTest::newRow("not offered: none") << u"MacSkin"_s << QString();
        QTest::newRow("no file: none") << QString() << QString();
    }

    void listSelectsTheStoredName()
    {
        QFETCH(QString, stored);
        // isNull, not isEmpty, marks the row with no file. The list has one item for each theme
        // name.
        if (!stored.isNull())
            writeTheme(stored);
        appearance::TThemeForm form(appearance::ThemeSetting(m_ini), {});
        form.show();
        QCOMPARE(form.themeList()->count(), Themes::names().size());
        QTEST(selected(form), "selected");
    }

    void doubleClickAppliesAndCloseStores()
    {
        writeTheme(u"MacSkin"_s);
        appearance::TThemeForm form(appearance::ThemeSetting(m_ini), {});
        form.show();
        // A double-click applies the theme at once. The file is only written when the form closes,
        // which each check reads through a new ThemeSetting.
        QListWidgetItem *dark =
            form.themeList()->findItems(u"Office2013DarkGray"_s, Qt::MatchExactly).first();
        form.themeList()->setCurrentItem(dark);
        Q_EMIT form.themeList()->itemDoubleClicked(dark);
        QCOMPARE(Themes::applied(), u"Office2013DarkGray"_s);
        // Applied, not stored yet.
        QCOMPARE(appearance::ThemeSetting(m_ini).stored(), u"MacSkin"_s);

        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(appearance::ThemeSetting(m_ini).stored(), u"Office2013DarkGray"_s);
        QCOMPARE(Themes::applied(), u"Office2013DarkGray"_s);
    }

    void singleClickAndCloseStoresWithoutApplying()
    {
        writeTheme(u"MacSkin"_s);
        appearance::TThemeForm form(appearance::ThemeSetting(m_ini), {});
        form.show();
        // Making an item current without a double-click stores it on close but never applies it,
        // so the design theme set in init stays applied. MatchFixedString ignores case, because
        // the case of the key depends on the toolkit, and the stored name is compared in lower
        // case.
        const QString fusion = u"Fusion"_s;
        form.themeList()->setCurrentItem(
            form.themeList()->findItems(fusion, Qt::MatchFixedString).first());
        form.closeButton()->click();
        QCOMPARE(Themes::applied(), appearance::kDesignTheme);
        QCOMPARE(appearance::ThemeSetting(m_ini).stored()->toLower(), fusion.toLower());
    }

    void closeWithoutLoginIniOrSelection()
    {
        appearance::TThemeForm form(appearance::ThemeSetting(m_ini), {});
        form.show();
        form.themeList()->setCurrentRow(0);
        // With no ini file yet, closing only hides the form and creates no file.
        form.closeButton()->click();
        // Closed, and no file made up: the login writes it.
        QVERIFY(!form.isVisible());
        QVERIFY(!QFile::exists(m_ini));

        // Shown again over a file holding a name the list does not offer, the form selects
        // nothing, and closing leaves that stored name as it was.
        writeTheme(u"MacSkin"_s);
        form.show();
        QCOMPARE(selected(form), QString());
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(appearance::ThemeSetting(m_ini).stored(), u"MacSkin"_s);
    }

    void formWindowAndPasswordButton()
    {
        int opened = 0;
        // The second constructor argument is what the password button calls; one click must call
        // it exactly once.
        appearance::TThemeForm form(appearance::ThemeSetting(m_ini), [&opened] { ++opened; });
        QCOMPARE(form.windowTitle(), u"Tema Seçimi"_s);
        QCOMPARE(form.size(), QSize(137, 218));
        // Equal minimum and maximum sizes keep the form at a fixed size, and the flags check that
        // the title bar has no close, minimise or maximise button.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QVERIFY(form.themeList()->font().bold());
        QCOMPARE(form.passwordButton()->text(), u"Şifre Değiştir"_s);
        QCOMPARE(form.closeButton()->text(), u"Kapat"_s);
        form.passwordButton()->click();
        QCOMPARE(opened, 1);
    }

    void aboutBox()
    {
        const QStringList lines =
            settings::InstallationSettings::defaults(m_dir->path()).aboutLines;
        QCOMPARE(lines.size(), 7);
        appearance::TAboutBox box(lines);
        QCOMPARE(box.windowTitle(), u"Hakkında"_s);
        QCOMPARE(box.size(), QSize(519, 498));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(!(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(box.picture()->size(), QSize(495, 337));
        QCOMPARE(box.picture()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(box.lines()->count(), 7);
        QVERIFY(box.lines()->font().bold());
        QCOMPARE(box.lines()->item(0)->text(), lines.first());
        // The picture is loaded only when the box is shown: it is null before show() and set after
        // it.
        QVERIFY(box.picture()->picture().isNull());
        box.show();
        QVERIFY(!box.picture()->picture().isNull());
        box.closeButton()->click();
        QVERIFY(!box.isVisible());
    }

    void aboutLinesFromTheSettingsFile()
    {
        const QString path = m_dir->filePath(u"b2b.ini"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[About]\nLine1=KUZEY OTO A.\xC5\x9E.\nLine7=Kuzey V.D. 1\n");
        file.close();
        const QStringList lines =
            settings::loadInstallationSettings(path, m_dir->path()).settings.aboutLines;
        const QStringList defaults =
            settings::InstallationSettings::defaults(m_dir->path()).aboutLines;
        QCOMPARE(lines.first(), u"KUZEY OTO A.Ş."_s);
        QCOMPARE(lines.last(), u"Kuzey V.D. 1"_s);
        QCOMPARE(lines.mid(1, 5), defaults.mid(1, 5));
    }

private:
    void writeTheme(const QString &name)
    {
        // Sets the Theme key of the Style section through IniFile, then saves the file to m_ini.
        settings::IniFile ini = settings::IniFile::load(m_ini);
        ini.setValue(u"Style"_s, u"Theme"_s, name);
        ini.save(m_ini);
    }

    static QString selected(const appearance::TThemeForm &form)
    {
        // The current item can be unselected, so a name comes back only when the current item is
        // also selected; otherwise the result is empty.
        const QListWidgetItem *item = form.themeList()->currentItem();
        return item && item->isSelected() ? item->text() : QString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

QTEST_MAIN(tst_Appearance)
#include "tst_appearance.moc"
