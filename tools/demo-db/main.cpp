// b2b-demo-db PATH [--products N] [--force]
// b2b-demo-db --print-login
// Builds a demo ERP database file for the embedded backend and tells how to
// log in to it.

#include "core/version.h"
#include "data/demo/demodatabase.h"
#include "data/sql/databaseerror.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

// Prints the demo dealer's code and password, after a successful build and on its own for
// --print-login.
void printLogin(QTextStream &out)
{
    out << "Demo bayi girişi için cari kodu: " << b2b::demo::kDemoDealerCode.toString()
        << "  şifre: " << b2b::demo::kDemoDealerPassword.toString() << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    // The product pictures are drawn with fonts, which need a GUI
    // application; this tool never shows a window, so it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when the application is constructed, so the variable must be set
    // before this line. A value already set in the environment is left as it is.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("b2b-demo-db"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(b2b::kProgramVersionText));

    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Gömülü arka uç için demo ERP veritabanı dosyası oluşturur."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DOSYA"),
                                 QStringLiteral("Oluşturulacak veritabanı dosyasının yolu."));
    // The default shown in the help comes from a default-constructed SeedOptions, so it always
    // matches the seeder's own default.
    const QCommandLineOption productsOption(
        QStringLiteral("products"),
        QStringLiteral("Katalogdaki ürün sayısı (varsayılan %1).")
            .arg(b2b::demo::SeedOptions().products),
        QStringLiteral("N"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Var olan dosyayı yenisiyle değiştirir."));
    const QCommandLineOption loginOption(
        QStringLiteral("print-login"),
        QStringLiteral("Yalnızca demo bayinin giriş bilgilerini yazar."));
    parser.addOption(productsOption);
    parser.addOption(forceOption);
    parser.addOption(loginOption);
    // process prints help or version and exits, and it also ends the program on unknown options.
    parser.process(app);

    // --print-login takes precedence: no path is needed and nothing is built.
    if (parser.isSet(loginOption)) {
        printLogin(out);
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    // Usage errors exit with 2; an existing file or a failed build exits with 1.
    if (positional.size() != 1) {
        err << "Hata: tek bir veritabanı dosyası yolu verilmelidir.\n\n" << parser.helpText();
        return 2;
    }
    b2b::demo::SeedOptions options;
    if (parser.isSet(productsOption)) {
        bool ok = false;
        options.products = parser.value(productsOption).toInt(&ok);
        // toInt fails on text and on overflow. Values such as "0" or "-5" parse but are refused by
        // the check against 1.
        if (!ok || options.products < 1) {
            err << "Hata: --products için 1 veya daha büyük bir tam sayı verilmelidir.\n";
            return 2;
        }
    }
    const QString &path = positional.front();
    const auto existing = parser.isSet(forceOption) ? b2b::demo::ExistingFile::Replace
                                                    : b2b::demo::ExistingFile::Refuse;

    // The refusal happens before any work starts. With --force, createDemoDatabase is told to
    // replace the file instead.
    if (existing == b2b::demo::ExistingFile::Refuse && QFileInfo::exists(path)) {
        err << "Hata: " << path << " dosyası zaten var. Yenisiyle değiştirmek için --force "
            << "seçeneğini kullanın.\n";
        return 1;
    }

    out << "Demo veritabanı oluşturuluyor: " << path << " (" << options.products << " ürün)…\n";
    // Flushed so the line appears before the long build starts.
    out.flush();
    QElapsedTimer timer;
    timer.start();
    try {
        b2b::demo::createDemoDatabase(path, options, existing);
    } catch (const b2b::sql::DatabaseError &error) {
        err << "Hata: " << error.message() << '\n';
        return 1;
    }
    const double seconds = timer.elapsed() / 1000.0;
    // Bytes divided by 1,048,576: a file of 5,242,880 bytes prints as 5.0.
    const double megabytes = QFileInfo(path).size() / (1024.0 * 1024.0);
    out << "Tamamlandı: " << QString::number(seconds, 'f', 1) << " sn, "
        << QString::number(megabytes, 'f', 1) << " MB.\n";
    printLogin(out);
    return 0;
}
