/*
 * Extracts a zip archive with libzip, one entry at a time, into a target folder. An entry is
 * written only if it passes three tests: its stored name is acceptable, its cleaned destination
 * stays under the target, and it is not a Unix symbolic link. A failing entry is listed in
 * `refused` and skipped. The first failure to create a folder, open, write or read stops the run
 * and returns the error along with the count of files written so far.
 */
#include "ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <vector>

namespace enarvi {
namespace {

struct ZipCloser
{
    // The archive is only read, so it is discarded rather than closed, and nothing is written
    // back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

bool isSymbolicLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    // For a Unix entry, the upper 16 bits of the external attributes hold the file mode. An entry
    // whose attributes cannot be read is not treated as a link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

} // namespace

bool isSafeEntryName(const QString &name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return false;
    }
    // A drive ("C:") or any other colon has no place in an asset path.
    if (path.contains(QLatin1Char(':')) || path.contains(QChar(0))) {
        return false;
    }
    // Any ".." segment is refused, even one that would resolve inside the folder: "a/../b" fails,
    // while "..a/b" and "a//b" pass.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

ZipExtraction extractZip(const QString &archivePath, const QString &targetFolder)
{
    ZipExtraction outcome;
    int errorCode = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &errorCode));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        outcome.error =
            QStringLiteral("Cannot open %1: %2").arg(archivePath, QString::fromUtf8(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return outcome;
    }

    const QDir target(targetFolder);
    // The trailing slash keeps a sibling such as "/out-x" from passing as "/out". Appending a
    // slash to the destination lets through an entry that resolves to the target itself, such as
    // "./".
    const QString targetRoot = QDir::cleanPath(target.absolutePath()) + QLatin1Char('/');
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::vector<char> buffer(1 << 16);

    for (zip_int64_t index = 0; index < count; ++index) {
        const char *rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        // A missing name becomes empty text, which isSafeEntryName refuses.
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const QString destination =
            QDir::cleanPath(target.absoluteFilePath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        if (!isSafeEntryName(name) || !(destination + QLatin1Char('/')).startsWith(targetRoot) ||
            isSymbolicLink(archive.get(), zip_uint64_t(index))) {
            outcome.refused.append(name);
            continue;
        }
        // Folder entries are created but not counted in `extracted`.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            if (!QDir().mkpath(destination)) {
                outcome.error = QStringLiteral("Cannot create folder %1").arg(destination);
                return outcome;
            }
            continue;
        }
        // The parent folder is made for each file, since an archive need not list its folders.
        if (!QDir().mkpath(QFileInfo(destination).absolutePath())) {
            outcome.error = QStringLiteral("Cannot create folder for %1").arg(destination);
            return outcome;
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        QFile output(destination);
        if (!entry || !output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            outcome.error = QStringLiteral("Cannot extract %1").arg(name);
            return outcome;
        }
        zip_int64_t read = 0;
        // One 64 KiB buffer serves every entry. A zero read ends the entry, and a negative one
        // marks it as damaged.
        while ((read = zip_fread(entry.get(), buffer.data(), buffer.size())) > 0) {
            if (output.write(buffer.data(), read) != read) {
                outcome.error = QStringLiteral("Cannot write %1: %2").arg(destination, output.errorString());
                return outcome;
            }
        }
        if (read < 0) {
            outcome.error = QStringLiteral("Damaged archive entry %1: %2")
                                .arg(name, QString::fromUtf8(zip_file_strerror(entry.get())));
            return outcome;
        }
        ++outcome.extracted;
    }
    return outcome;
}

} // namespace enarvi
