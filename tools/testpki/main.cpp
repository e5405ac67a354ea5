// b2b-test-certs FOLDER: writes the tests' certificate authority and server
// certificates (see testpki.h) for a trial run of the simulator with TLS.

#include "testpki.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: b2b-test-certs FOLDER\n");
        return 2;
    }
    const QString &folder = arguments[1];
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "b2b-test-certs: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    try {
        b2b::testpki::writeTestCertificates(folder);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "b2b-test-certs: %s\n", error.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir(folder).absolutePath()));
    return 0;
}
