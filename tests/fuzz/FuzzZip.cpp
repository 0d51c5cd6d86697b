// Any archive: whatever it holds, nothing is written outside the folder it is extracted to.
#include "service/ZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QTemporaryDir sandbox;
    const QString archive = sandbox.filePath(QStringLiteral("view.zip"));
    {
        QFile file(archive);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // The target lies eight levels down, so an entry climbing out of it shows up on the way.
    QString target = sandbox.path();
    for (int level = 0; level < 8; ++level) {
        target += QStringLiteral("/l%1").arg(level);
    }
    target += QStringLiteral("/data");
    QDir().mkpath(target);
    (void)enarvi::extractZip(archive, target);

    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    if (entries(sandbox.path()) != QStringList{QStringLiteral("l0"), QStringLiteral("view.zip")}) {
        __builtin_trap();
    }
    QString level = sandbox.path();
    for (int depth = 0; depth < 8; ++depth) {
        level += QStringLiteral("/l%1").arg(depth);
        const QString next = depth < 7 ? QStringLiteral("l%1").arg(depth + 1) : QStringLiteral("data");
        if (entries(level) != QStringList{next}) {
            __builtin_trap();
        }
    }
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isSymLink()) {
            __builtin_trap();
        }
    }
    return 0;
}
