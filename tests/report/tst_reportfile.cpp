// Saving a report as a file when the disk will not take it: a full disk, a
// disk that fills up in the middle of the file, a read-only folder, a
// missing one. The dealer reads the cause in Turkish and finds the file as
// it was before (or none), never a file cut short.

#include "report/exporterror.h"
#include "report/pdfexporter.h"
#include "report/reportbuilder.h"
#include "report/workbookcheck.h"
#include "report/xlsxexporter.h"
#include "tests/report/writefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace b2b;
using namespace b2b::report;

namespace {

// One detail band whose two texts carry workbook columns 0 and 1, plus a workbook entry with a
// name and two captions, so both writers have something to put out.
ReportLayout listLayout()
{
    ReportLayout layout;
    layout.title = u"Deneme"_s;
    layout.bands = {
        BandLayout{
            .name = u"row"_s,
            .kind = BandKind::Detail,
            .heightMm = 6,
            .texts = {TextItem{.rectMm = QRectF(0, 0, 40, 6), .field = u"KOD"_s, .column = 0},
                      TextItem{.rectMm = QRectF(40, 0, 40, 6),
                               .field = u"TUTAR"_s,
                               .format = ValueFormat::Money,
                               .column = 1}}},
    };
    layout.workbook = {u"Deneme"_s, {u"Kod"_s, u"Tutar"_s}};
    return layout;
}

// Builds one detail band per row with a fixed print time. Row N reads KOD as "Ürün kodu N" and
// every other field as 12.5 × N, so row 4 gives 50.
ReportDocument listReport(int rows)
{
    const ReportLayout layout = listLayout();
    ReportBuilder builder(layout, QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
    for (int number = 1; number <= rows; ++number) {
        builder.addBand(u"row", [number](QStringView field) -> QVariant {
            return field == u"KOD" ? QVariant(u"Ürün kodu %1"_s.arg(number))
                                   : QVariant(12.5 * number);
        });
    }
    return builder.finish();
}

enum class Kind { Pdf, Workbook };

// A failing write comes out of here as an exception. The test catches ExportError, and any other
// exception fails the test.
void write(Kind kind, const ReportDocument &document, const QString &path)
{
    if (kind == Kind::Pdf)
        writePdf(document, path);
    else
        writeXlsx(document, path);
}

// Every file of the folder, hidden ones too: a half-written new file must
// not be left behind.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Three ways the save is made to fail. FillsUp uses testing::FileSizeLimit, ReadOnlyFolder takes
// write permission off the folder, and MissingFolder aims at a folder that is never made.
enum class Fault { FillsUp, ReadOnlyFolder, MissingFolder };

const QByteArray kOldContents = "the report saved last week";

} // namespace

// Needed so that addColumn and QFETCH can carry the two enums as data columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Fault)

class tst_ReportFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each cause is only the tail of the message; the test adds the common prefix with the path.
    void failedSaveLeavesWhatWasThere_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QString>("cause");
        const QString fileTooLarge = u"Dosya bu diskin alabileceğinden büyük."_s;
        // The workbook library's parts are much larger than the finished
        // workbook: they are the ones cut short, and the library says
        // nothing about it.
        const QString partsCutShort =
            u"Çalışma kitabı geçici klasörde (%1) oluşturulamadı. Orada diskte yeterli yer "
            "olmayabilir."_s.arg(QDir::toNativeSeparators(QDir::tempPath()));
        const QString noPermission = u"Bu klasöre yazma izniniz yok."_s;
        QTest::newRow("pdf, disk fills up, new file")
            << Kind::Pdf << Fault::FillsUp << false << fileTooLarge;
        QTest::newRow("pdf, disk fills up, old file")
            << Kind::Pdf << Fault::FillsUp << true << fileTooLarge;
        QTest::newRow("workbook, disk fills up, new file")
            << Kind::Workbook << Fault::FillsUp << false << partsCutShort;
        QTest::newRow("workbook, disk fills up, old file")
            << Kind::Workbook << Fault::FillsUp << true << partsCutShort;
        QTest::newRow("pdf, read-only folder, new file")
            << Kind::Pdf << Fault::ReadOnlyFolder << false << noPermission;
        QTest::newRow("workbook, read-only folder, old file")
            << Kind::Workbook << Fault::ReadOnlyFolder << true << noPermission;
        QTest::newRow("pdf, missing folder")
            << Kind::Pdf << Fault::MissingFolder << false << u"Klasör bulunamadı."_s;
        QTest::newRow("workbook, missing folder")
            << Kind::Workbook << Fault::MissingFolder << false << u"Klasör bulunamadı."_s;
    }
    // The fault is installed only after the report and its faultless copy are written, so only the
    // save under test meets it. The fault is lifted before any check, because a failing QVERIFY
    // returns at once.
    void failedSaveLeavesWhatWasThere()
    {
        QFETCH(Kind, kind);
        QFETCH(Fault, fault);
        QFETCH(bool, oldFile);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // For MissingFolder the "yok" folder is never created, so the save aims into a folder that
        // does not exist.
        const QString folder =
            dir.filePath(fault == Fault::MissingFolder ? u"yok"_s : u"raporlar"_s);
        if (fault != Fault::MissingFolder)
            QVERIFY(QDir().mkpath(folder));
        const QString path = folder + (kind == Kind::Pdf ? u"/rapor.pdf"_s : u"/rapor.xlsx"_s);
        if (oldFile) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(kOldContents);
        }
        const ReportDocument document = listReport(kind == Kind::Pdf ? 200 : 2000);

        // How large the file is when nothing goes wrong.
        const QString whole = dir.filePath(u"whole"_s);
        // Written beside the folder, not in it, so the folder's listing later holds only what the
        // failed save left.
        write(kind, document, whole);
        const qint64 wholeSize = QFileInfo(whole).size();
        QVERIFY2(wholeSize > 8192, qPrintable(QString::number(wholeSize)));

        // Each holder is armed only for its own fault and lives from emplace to reset, so both are
        // gone before the checks.
        std::optional<testing::FileSizeLimit> limit;
        std::optional<testing::WithoutPermissionOverride> noOverride;
        if (fault == Fault::FillsUp) {
            // Half the PDF fits; the whole workbook fits, but not its parts.
            limit.emplace(kind == Kind::Pdf ? wholeSize / 2 : wholeSize + 1);
            // If the limit could not be set, the save would simply succeed, so the test stops here
            // instead.
            QVERIFY(limit->isSet());
        } else if (fault == Fault::ReadOnlyFolder) {
            // Owner and group keep read and search but lose write, so creating any file in the
            // folder should fail.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner
                                                      | QFile::ReadGroup | QFile::ExeGroup));
            noOverride.emplace();
            // A probe write shows whether the bits really stop this process. If it goes through,
            // the probe is removed, write is given back so the temporary folder can be deleted,
            // and the row is skipped.
            QFile probe(folder + u"/deneme"_s);
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("The folder's permissions do not stop this process from writing.");
            }
        }

        std::optional<QString> message;
        try {
            write(kind, document, path);
        } catch (const ExportError &error) {
            message = error.message();
        }
        // Lifted before the checks, so that they can read the folder and a failing check cannot
        // leave the fault in effect.
        limit.reset();
        noOverride.reset();
        if (fault == Fault::ReadOnlyFolder)
            QVERIFY(QFile::setPermissions(folder,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QVERIFY2(message, "the failed save was taken for a success");
        QCOMPARE(*message, u"Rapor \""_s + path + u"\" dosyasına yazılamadı: "_s + cause);
        // With an old file, the folder must hold exactly that file with its old bytes; without
        // one, it must be empty. Either way no new or temporary file survives.
        if (oldFile) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), kOldContents);
            QCOMPARE(filesIn(folder), QStringList{QFileInfo(path).fileName()});
        } else {
            QCOMPARE(filesIn(folder), QStringList());
        }
    }

    // The check must accept the written file and refuse a file cut in half, an empty one, and one
    // with a single byte altered.
    void wholeWorkbookIsToldFromADamagedOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"rapor.xlsx"_s);
        writeXlsx(listReport(50), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray workbook = file.readAll();
        QVERIFY(isWholeWorkbook(workbook));

        QVERIFY(!isWholeWorkbook(workbook.first(workbook.size() / 2)));
        QVERIFY(!isWholeWorkbook(QByteArray()));
        QByteArray changed = workbook;
        // XOR with 0x55 always changes the byte, since 0x55 is not zero.
        changed[100] = char(changed[100] ^ 0x55); // inside the first part's data
        QVERIFY(!isWholeWorkbook(changed));
    }
};

QTEST_MAIN(tst_ReportFile)
#include "tst_reportfile.moc"
