#pragma once

// How the TDS suites reach the simulator: in plain text, the client saying
// Encrypt=off, or, when the environment has B2B_TEST_TLS=1 (CTest runs each
// TDS suite a second time so, as NAME_tls), encrypted with a certificate of
// the tests' own authority that the client verifies as it would the ERP's.

#include "data/sql/connectionprofile.h"
#include "tools/erp-sim/serverconfig.h"
#include "tools/testpki/testpki.h"

#include <QTemporaryDir>

namespace b2b::testing {

class SimulatorTls {
public:
    static bool enabled() { return qEnvironmentVariableIntValue("B2B_TEST_TLS") == 1; }

    // Gives the simulator its certificate when the run is encrypted.
    static void configure(erpsim::ServerConfig &config)
    {
        if (!enabled())
            return;
        config.tls.certificatePath = serverCertificatePath();
        config.tls.keyPath = serverKeyPath();
        config.tls.offer = erpsim::EncryptionOffer::Available;
    }

    // The certificate and key a server of the tests shows (the simulator, a
    // gateway in front of it), issued for this computer by the tests' authority.
    static QString serverCertificatePath()
    {
        return certificates().certificate(QStringLiteral("server"));
    }
    static QString serverKeyPath() { return certificates().key(QStringLiteral("server")); }

    // What the client sets for the simulator's link.
    static sql::EncryptionOptions clientEncryption()
    {
        sql::EncryptionOptions options;
        if (!enabled()) {
            options.mode = sql::EncryptionOptions::Mode::Off;
            return options;
        }
        options.caFile = certificates().caFile();
        return options;
    }

    static sql::BackendOptions withClientEncryption(sql::BackendOptions options)
    {
        options.encryption = clientEncryption();
        return options;
    }

private:
    static const testpki::TestCertificates &certificates()
    {
        static QTemporaryDir dir;
        static const testpki::TestCertificates files =
            testpki::writeTestCertificates(dir.path(), false);
        return files;
    }
};

} // namespace b2b::testing
