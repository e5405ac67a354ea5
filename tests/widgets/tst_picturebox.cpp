// The picture control of the catalogue's windows: how the modes and the zoom
// size and place the picture, the double click between fit and stretch,
// and the context menu's copy and save.

#include "core/dialogs/dialogservice.h"
#include "widgets/picturebox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImageReader>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using widgets::PictureBox;

namespace {

// An RGB32 picture. The copy and save tests convert the read-back image to this format before
// comparing pixels.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    // A mark in one corner, so that a picture turned or mirrored differs.
    image.setPixelColor(0, 0, Qt::yellow);
    return image;
}

// Finds a context menu action by caption and returns null when none matches. menuWithoutPicture
// relies on the null to check that the cut entry is gone.
QAction *action(const PictureBox &box, const QString &text)
{
    for (QAction *candidate : box.contextMenuActions()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

class tst_PictureBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The box is shown and exposed before each test, because areaSize and pictureRect depend on
    // the laid-out viewport. At 300×260, the wide and tall rows of fit exceed the area.
    void init()
    {
        m_box = std::make_unique<PictureBox>();
        m_box->resize(300, 260);
        m_box->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    }

    // Each test gets a fresh box from init, so mode, zoom and menu flags set by one test never
    // reach the next.
    void cleanup() { m_box.reset(); }

    void fit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("small: kept at its own size") << QSize(40, 30);
        QTest::newRow("wide: scaled down to the width") << QSize(1200, 300);
        QTest::newRow("tall: scaled down to the height") << QSize(200, 1600);
    }

    void fit()
    {
        QFETCH(QSize, size);
        m_box->setImage(picture(size.width(), size.height()));

        const QSize area = m_box->areaSize();
        const QRect shown = m_box->pictureRect();
        // The picture counts as larger when either side exceeds the area. A 40×30 picture is kept
        // at its own size, while 1200×300 is only too wide.
        const bool larger = size.width() > area.width() || size.height() > area.height();
        if (!larger) {
            QCOMPARE(shown.size(), size);
        } else {
            // Fills the area in one direction, fits it in the other, in proportion.
            QVERIFY(shown.width() == area.width() || shown.height() == area.height());
            QVERIFY(shown.width() <= area.width() && shown.height() <= area.height());
            // The aspect check allows 5 % of the picture's own ratio, to cover rounding to whole
            // pixels. For 1200×300 the ratio is 4, so the shown ratio must lie between 3.8 and
            // 4.2.
            QVERIFY(
                qAbs(double(shown.width()) / shown.height() - double(size.width()) / size.height())
                < 0.05 * size.width() / size.height());
        }
        // In both cases the picture is centred within one pixel, which covers an odd leftover
        // split in two.
        QVERIFY(qAbs(shown.center().x() - area.width() / 2) <= 1);
        QVERIFY(qAbs(shown.center().y() - area.height() / 2) <= 1);
    }

    void stretchFillsTheArea()
    {
        m_box->setImage(picture(40, 30));
        m_box->setMode(PictureBox::Mode::Stretch);
        // Stretch ignores proportion: even a 40×30 picture covers the whole area from the top left
        // corner.
        QCOMPARE(m_box->pictureRect(), QRect(QPoint(0, 0), m_box->areaSize()));
    }

    void doubleClick_data()
    {
        QTest::addColumn<bool>("toggles");
        QTest::newRow("picture window: fit, stretch, fit") << true;
        QTest::newRow("viewer: stays fitted") << false;
    }

    void doubleClick()
    {
        QFETCH(bool, toggles);
        m_box->setDoubleClickTogglesStretch(toggles);
        m_box->setImage(picture(40, 30));
        // The double click goes to the scroll area's viewport, which receives the mouse events,
        // not to the box itself.
        QWidget *area = m_box->findChild<QAbstractScrollArea *>()->viewport();
        const auto stretched = toggles ? PictureBox::Mode::Stretch : PictureBox::Mode::Fit;

        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        QCOMPARE(m_box->mode(), stretched);
        // After one double click, the picture window row fills the whole area and the viewer row
        // keeps the picture at 40×30.
        QCOMPARE(m_box->pictureRect().size() == m_box->areaSize(), toggles);

        // A second double click gives Fit in both rows. Fit leaves a picture smaller than the area
        // at its own size.
        QTest::mouseDClick(area, Qt::LeftButton, {}, area->rect().center());
        QCOMPARE(m_box->mode(), PictureBox::Mode::Fit);
        QCOMPARE(m_box->pictureRect().size(), QSize(40, 30));
    }

    // Zoom scales the fitted size; beyond the area the picture scrolls
    // around its middle, and a new picture comes at 100 % again.
    void zoom()
    {
        m_box->setImage(picture(1200, 300));
        // fitted is the size at 100 %, and the zoom slider multiplies it.
        const QSize fitted = m_box->pictureRect().size();
        QSlider *slider = m_box->zoomSlider();
        QCOMPARE(slider->value(), 100);
        QCOMPARE(slider->orientation(), Qt::Horizontal);

        slider->setValue(50);
        // At 50 the fitted size is halved, each side rounded by QSize division.
        QCOMPARE(m_box->pictureRect().size(), fitted / 2);

        slider->setValue(400);
        QCoreApplication::processEvents(); // the scroll bars come and take their room
        auto *area = m_box->findChild<QAbstractScrollArea *>();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        QVERIFY(area->verticalScrollBar()->isVisible());
        const QRect zoomed = m_box->pictureRect();
        // At 400 % the picture is four times the fitted size and wider than the viewport. Its left
        // edge lies left of the viewport, and its centre stays in the middle within 1 % of its
        // size.
        QCOMPARE(zoomed.size(), fitted * 4);
        const QSize shown = m_box->areaSize();
        QVERIFY(zoomed.left() < 0);
        QVERIFY(qAbs(zoomed.center().x() - shown.width() / 2) <= zoomed.width() / 100);
        QVERIFY(qAbs(zoomed.center().y() - shown.height() / 2) <= zoomed.height() / 100);

        // A new picture resets the slider to 100 and is shown at its own size again.
        m_box->setImage(picture(40, 30));
        QCOMPARE(slider->value(), 100);
        QCOMPARE(m_box->pictureRect().size(), QSize(40, 30));
    }

    void menuWithoutPicture()
    {
        // With cut offered and no picture, there are three actions, cut first, and all three are
        // disabled.
        m_box->setCutOffered(true);
        const QList<QAction *> actions = m_box->contextMenuActions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), u"Kes"_s);
        for (QAction *each : actions)
            QVERIFY2(!each->isEnabled(), qPrintable(each->text()));

        m_box->setImage(picture(4, 4));
        // With a picture, cut stays disabled while copy and save-as become enabled.
        QVERIFY(!action(*m_box, u"Kes"_s)->isEnabled());
        QVERIFY(action(*m_box, u"Kopyala"_s)->isEnabled());
        QVERIFY(action(*m_box, u"Farklı Kaydet..."_s)->isEnabled());

        // Turning cut off removes its action instead of disabling it, leaving two actions.
        m_box->setCutOffered(false);
        QCOMPARE(action(*m_box, u"Kes"_s), nullptr);
        QCOMPARE(m_box->contextMenuActions().size(), 2);
    }

    void placeholderIsDrawn()
    {
        // blank is the empty box's drawing, the baseline that the placeholder text must change.
        const QImage blank = m_box->grab().toImage();
        m_box->setPlaceholderText(u"Bu Ürünün Resmi Bulunmamaktadır"_s);
        QVERIFY(m_box->grab().toImage() != blank);
        // A picture takes the text's place.
        m_box->setImage(picture(4, 4));
        const QImage withPicture = m_box->grab().toImage();
        // Clearing the text while a picture is shown leaves the drawing unchanged, so the
        // placeholder is not drawn over a picture.
        m_box->setPlaceholderText({});
        QCOMPARE(m_box->grab().toImage(), withPicture);
    }

    void copy()
    {
        const QImage image = picture(6, 5);
        m_box->setImage(image);
        // The clipboard is cleared first so an earlier image cannot pass the comparison.
        QApplication::clipboard()->clear();
        action(*m_box, u"Kopyala"_s)->trigger();
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(image.format()), image);
    }

    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // the file expected
        QTest::addColumn<bool>("lossless");
        QTest::newRow("png") << u"resim.png"_s << u"resim.png"_s << true;
        QTest::newRow("bmp, upper case") << u"RESIM.BMP"_s << u"RESIM.BMP"_s << true;
        // A name without an ending is expected on disk with .png added.
        QTest::newRow("no ending: png") << u"resim"_s << u"resim.png"_s << true;
        // The JPEG row exists only where the plugin does. JPEG is lossy, so only its size is
        // compared.
        if (QImageReader::supportedImageFormats().contains("jpeg"))
            QTest::newRow("jpeg") << u"resim.jpg"_s << u"resim.jpg"_s << false;
    }

    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(bool, lossless);
        const QTemporaryDir dir;
        const QImage image = picture(16, 8);
        m_box->setImage(image);
        // answers replies to the dialogs the box opens while scope exists. The save-file request
        // gets the path given below instead of a window.
        dialogs::ScriptedDialogService answers;
        const dialogs::ScopedDialogService scope(answers);
        answers.answerSaveFile(dir.filePath(name));

        action(*m_box, u"Farklı Kaydet..."_s)->trigger();

        QCOMPARE(answers.requests().size(), 1);
        QCOMPARE(answers.requests().constFirst().kind,
                 dialogs::ScriptedDialogService::Kind::SaveFile);
        // The expected file is read, not the answered name, so the no-ending row proves that .png
        // was added.
        const QImage read(dir.filePath(written));
        QCOMPARE(read.size(), image.size());
        if (lossless)
            QCOMPARE(read.convertToFormat(image.format()), image);
    }

    void saveRefused_data()
    {
        QTest::addColumn<QString>("path"); // under the temporary folder; empty: cancelled
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("a folder that does not exist")
            << u"yok/resim.png"_s << u"Resim \"%1\" dosyasına kaydedilemedi."_s;
        QTest::newRow("a format it cannot write")
            << u"resim.gif"_s
            << u"Resim yalnızca PNG, JPEG veya BMP dosyası olarak kaydedilebilir."_s;
    }

    void saveRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QTemporaryDir dir;
        m_box->setImage(picture(16, 8));
        dialogs::ScriptedDialogService answers;
        const dialogs::ScopedDialogService scope(answers);
        const QString file = dir.filePath(path);
        // An empty path answers with nullopt, which stands for the user cancelling.
        answers.answerSaveFile(path.isEmpty() ? std::nullopt : std::optional(file));

        action(*m_box, u"Farklı Kaydet..."_s)->trigger();

        // Cancelling expects no message. The missing-folder message gets the full path in place of
        // %1, and the format message is used as it stands.
        const QStringList expected =
            message.isEmpty() ? QStringList()
                              : QStringList{message.contains(u"%1") ? message.arg(file) : message};
        QCOMPARE(answers.messages(), expected);
        // No refused case leaves any file, even a partial one, in the temporary folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

private:
    std::unique_ptr<PictureBox> m_box;
};

QTEST_MAIN(tst_PictureBox)
#include "tst_picturebox.moc"
