#include "ReplaceFile.h"

#include <QFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace enarvi {

QString replaceFile(const QString &path, const QByteArray &bytes)
{
    QTemporaryFile next(path + QStringLiteral(".XXXXXX"));
    if (!next.open() || next.write(bytes) != bytes.size() || !next.flush()) {
        return next.errorString();
    }
    // Readable as the file it replaces would be: the browser engine reads pages as the same user.
    next.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    next.close();
    std::error_code failure;
    // Replaces an existing file in one step, on Windows as well (MoveFileEx with replace).
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(next.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), failure);
    if (failure) {
        return QString::fromStdString(failure.message());
    }
    next.setAutoRemove(false);
    return {};
}

} // namespace enarvi
