// Certificates are verified: a service with a certificate nobody vouches for is refused.
#include "DemoService.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// Needs an openssl executable on the PATH. If it cannot run or fails, the asserts below end the
// test before any service starts.
TEST(Tls, aSelfSignedCertificateIsRefusedUnlessTrustedOnPurpose)
{
    QTemporaryDir folder;
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    // If generation fails, the openssl error output becomes the test message.
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    demo::DemoService service({.certificateFile = certificate.toStdString(), .privateKeyFile = key.toStdString()});
    ASSERT_TRUE(service.start());
    ASSERT_TRUE(service.baseUrl().starts_with("https://"));

    TOrveloLib lib({.baseUrl = service.baseUrl(), .prepareDataFolder = false});
    // Without a trust anchor the request must fail with code "500", a message starting "#301 ",
    // and the word certificate in it.
    const Json refused = lib.checkAppVersionRequest();
    EXPECT_EQ(replyCode(refused), "500");
    EXPECT_TRUE(replyString(refused, "msg").starts_with("#301 "));
    EXPECT_NE(replyMessage(refused).toLower().indexOf(QStringLiteral("certificate")), -1)
        << replyString(refused, "msg");

    // The same service once its certificate is named as a trust anchor: verification itself is never off.
    qputenv("ENARVI_CA_BUNDLE", certificate.toLocal8Bit());
    const Json trusted = lib.checkAppVersionRequest();
    // Unset right after the call so later tests in the same process do not inherit the trust
    // anchor.
    qunsetenv("ENARVI_CA_BUNDLE");
    EXPECT_TRUE(isSuccess(trusted)) << trusted.dump();
}

} // namespace
} // namespace enarvi
