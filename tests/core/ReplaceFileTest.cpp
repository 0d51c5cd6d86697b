// A file replaced while another thread keeps reading it: each read finds one whole version.
#include "core/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace enarvi {
namespace {

// A reader thread opens and reads the file in a loop while the main thread replaces it 400 times,
// alternating the two versions. A read that cannot open the file, or matches neither version,
// counts as torn.
TEST(ReplaceFile, aReaderSeesTheOldFileOrTheNewOneNeverATornOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("index.html"));
    // Versions of different lengths, so a truncated or half-written file shows.
    const QByteArray small = QByteArray("<html>") + QByteArray(1000, 'a') + "</html>";
    const QByteArray large = QByteArray("<html>") + QByteArray(300000, 'b') + "</html>";
    // replaceFile returns empty text on success and an error text otherwise.
    ASSERT_TRUE(replaceFile(path, small).isEmpty());

    std::atomic_bool done{false};
    std::atomic_int torn{0};
    std::atomic_int reads{0};
    std::thread reader([&] {
        while (!done) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                ++torn; // the name must never be missing either
                continue;
            }
            const QByteArray seen = file.readAll();
            // The bool adds 0 or 1.
            torn += seen != small && seen != large;
            ++reads;
        }
    });
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(replaceFile(path, i % 2 ? small : large).isEmpty());
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    // Only index.html may remain in the folder, so no temporary file from any replacement is left
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("index.html")})
        << "nothing left beside it";
}

// A target inside a folder that does not exist yields an error text, and the earlier file at the
// other path keeps its old content.
TEST(ReplaceFile, aFolderThatCannotBeWrittenLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(replaceFile(path, "old").isEmpty());
    EXPECT_FALSE(replaceFile(folder.filePath(QStringLiteral("missing/page.html")), "new").isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

} // namespace
} // namespace enarvi
