// A PDF of several pages leaves Qt's page buffers (about 10 MB each) in the
// heap, ready for the next page, rather than given back to the system after
// one page to be taken anew for the next (pagebuffers.h). What the heap
// holds afterwards shows it: given back, the last page's buffers would be
// gone from it.

#include "report/pdfexporter.h"
#include "report/reportbuilder.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace b2b::report;

class tst_PageBuffers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buffersStayInTheHeap()
    {
#if !defined(__GLIBC__)
        QSKIP("Only glibc's heap is set up for the PDF writer.");
#elif defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer's allocator stands in for glibc's heap.");
#else
        ReportLayout layout;
        layout.bands = {
            BandLayout{.name = u"row"_s,
                       .kind = BandKind::Detail,
                       .heightMm = 200, // a page each
                       .texts = {TextItem{.rectMm = QRectF(0, 0, 40, 6), .field = u"KOD"_s}}}};
        ReportBuilder builder(layout, QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
        for (int page = 1; page <= 4; ++page)
            builder.addBand(u"row", [page](QStringView) { return QVariant(page); });
        const ReportDocument document = builder.finish();
        QCOMPARE(document.pages.size(), 4);

        QTemporaryDir dir;
        writePdf(document, dir.filePath(u"rapor.pdf"_s));
        constexpr size_t kTwoBuffers = 2 * 10'000'000;
        QVERIFY2(mallinfo2().arena >= kTwoBuffers,
                 qPrintable(u"heap %1 bytes"_s.arg(mallinfo2().arena)));
#endif
    }
};

QTEST_MAIN(tst_PageBuffers)
#include "tst_pagebuffers.moc"
