/*
 * Locates, deletes and rebuilds the data folder from an archive resource. rebuildDataFolder
 * deletes the folder, creates it again, copies the resource to view.zip and hands that to
 * unzipViewerFile, which extracts the archive and then deletes it. Every failure is thrown as a
 * std::runtime_error built by fail.
 */
#include "DataFolder.h"

#include "ZipExtractor.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace enarvi {
namespace {

// toStdString gives UTF-8, so a non-ASCII path in the message survives in what().
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

QString getAppPath()
{
    const QString folder = platform::roamingAppDataFolder();
    if (folder.isEmpty()) {
        return {};
    }
    // The separator is added only when it is missing, so dataFolderPath can append the folder name
    // directly.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString dataFolderPath()
{
    const QString base = getAppPath();
    const QString name = QString::fromLatin1(kClientCode);
    // Without an application-data folder the name is resolved against the current directory, so
    // the result is absolute either way.
    return base.isEmpty() ? QDir::current().absoluteFilePath(name) : base + name;
}

bool deleteDirectory(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists()) {
        return true;
    }
    // The result of removeRecursively is not used; the existence check decides, so a folder that
    // was only partly removed reports false.
    dir.removeRecursively();
    return !dir.exists();
}

void unzipViewerFile(const QString &baseDir, const QString &archivePath)
{
    const ZipExtraction outcome = extractZip(archivePath, baseDir);
    // The archive is removed before any result is checked, so it is gone even when extraction
    // failed or entries were refused. Errors are then reported in this order: extraction error,
    // refused entries, failed removal.
    const bool removed = QFile::remove(archivePath);
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
    }
    if (!outcome.refused.isEmpty()) {
        fail(QStringLiteral("Refused archive entries outside the data folder: %1")
                 .arg(outcome.refused.join(QStringLiteral(", "))));
    }
    if (!removed) {
        fail(QStringLiteral("Cannot delete %1").arg(archivePath));
    }
}

void rebuildDataFolder(const QString &folder, const QString &archiveResource)
{
    // Its return value is not used; the existence check below decides what happens next.
    deleteDirectory(folder);
    if (QDir(folder).exists()) {
        // Another program holds a file in it: the earlier run's assets stay in use.
        return;
    }
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot create %1").arg(folder));
    }
    const QString archivePath = folder + QStringLiteral("/view.zip");
    {
        // The scope closes both files before extraction, so view.zip is complete on disk and no
        // longer held open when unzipViewerFile reads and removes it.
        QFile resource(archiveResource);
        if (!resource.open(QIODevice::ReadOnly)) {
            fail(QStringLiteral("Resource %1 not found").arg(archiveResource));
        }
        QFile archive(archivePath);
        if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(QStringLiteral("Cannot write %1: %2").arg(archivePath, archive.errorString()));
        }
        // A compiled-in resource is already in memory: one write copies it.
        const QByteArray bytes = resource.readAll();
        if (archive.write(bytes) != bytes.size()) {
            fail(QStringLiteral("Cannot write %1: %2").arg(archivePath, archive.errorString()));
        }
    }
    unzipViewerFile(folder, archivePath);
}

} // namespace enarvi
