// Each input is a certificate file on a medium. What the engine reads from it must be the
// certificate itself: its DER reads again as the same certificate, its fingerprint is that
// DER's SHA-256, and the chart store keeps it through a save and a reload unchanged.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SdkCallLog.h"
#include "managers/ChartStore.h"
#include "managers/SencManagerStandIn.h"

namespace {

QTemporaryDir* g_directory = nullptr;
std::shared_ptr<platform::SencManagerStandIn>* g_manager = nullptr;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "SA certificate: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "sa_certificate_fuzzer";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-certificate-fuzz-XXXXXX"));
    require(g_directory->isValid(), "no temporary directory");
    g_manager = new std::shared_ptr<platform::SencManagerStandIn>(std::make_shared<platform::SencManagerStandIn>(
        std::make_shared<platform::SdkCallLog>(), std::weak_ptr<platform::SdkEngine>()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = g_directory->filePath(QStringLiteral("SA.CRT"));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size(),
                "cannot write the file");
    }
    SACertificate certificate;
    if (!(*g_manager)->getCertificateInfo(path.toStdWString(), certificate)) {
        return 0;
    }
    const QList<QSslCertificate> again = QSslCertificate::fromData(certificate.engineBytes1, QSsl::Der);
    require(!again.isEmpty() && !again.first().isNull(), "the kept DER is no certificate");
    require(again.first().toDer() == certificate.engineBytes1, "the kept DER reads as another certificate");
    require(certificate.engineBytes2 == QCryptographicHash::hash(certificate.engineBytes1, QCryptographicHash::Sha256),
            "the fingerprint is not that of the certificate");

    const QString storePath = g_directory->filePath(QStringLiteral("store"));
    platform::ChartStore store;
    std::string error;
    std::string notice;
    require(store.open(storePath, error, notice), "the store does not open");
    platform::ChartStore::State state;
    state.certificates.push_back(certificate);
    require(store.commit(state, error), "the store does not keep the certificate");
    platform::ChartStore reloaded;
    require(reloaded.open(storePath, error, notice) && notice.empty(), "the store does not reload");
    require(reloaded.state().certificates.size() == 1 && reloaded.state().certificates.front() == certificate,
            "the certificate changes in the store");
    return 0;
}
