// The data folder: rebuilt from the compiled-in archive at every start, gone after exit.
#include "service/DataFolder.h"

#include "EventWait.h"
#include "RecordingServer.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <future>

namespace enarvi {
namespace {

using test::ScriptedMessageBoxes;
using test::TemporaryDataHome;

// Parent folders are made first, so a nested path such as css/style.css can be written into a data
// folder that does not exist yet. A failed ASSERT inside this void helper returns only from the
// helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content instead of stopping the test.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A zip with the given entries, written with libzip so that hostile names stay exactly as given.
void writeZip(const QString &path, const std::vector<std::pair<std::string, std::string>> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE empties any archive already at the path, so the archive holds exactly the given
    // entries and nothing else.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, content] : entries) {
        // With freep set to 0, libzip does not own these bytes and reads them only at zip_close.
        // The strings in the caller's vector are still alive at that point.
        zip_source_t *source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // ZIP_FL_ENC_UTF_8 stores each name as given, with no guessing of its encoding. A refused
        // add reports the entry's name.
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    // Nothing is written to disk until zip_close. A non-zero result means the archive file is
    // unusable.
    ASSERT_EQ(zip_close(archive), 0);
}

TEST(DataFolder, leftoverFolderIsReplacedAndViewZipIsGone)
{
    TemporaryDataHome home;
    ScriptedMessageBoxes boxes;
    // A stray page and an old stylesheet stand for a folder left behind by a run that never
    // reached its clean-up.
    writeFile(home.dataFolder() + QStringLiteral("/stale-from-crash.html"), "old");
    writeFile(home.dataFolder() + QStringLiteral("/css/style.css"), "old style");
    {
        // The inner scope ends the library's life before the last check, which looks for the
        // folder after the client is gone.
        TOrveloLib lib({.baseUrl = "http://127.0.0.1:1", .prepareDataFolder = true});
        EXPECT_EQ(lib.DataPath(), home.dataFolder());
        const QDir folder(lib.DataPath());
        EXPECT_FALSE(folder.exists(QStringLiteral("stale-from-crash.html")));
        EXPECT_FALSE(folder.exists(QStringLiteral("view.zip")));
        for (const char *asset :
             {"loading.html", "css/style.css", "css/bootstrap.min.css", "js/jquery.js", "js/main.js",
              "js/lazyload.min.js", "js/select2.min.js", "plugins/slick-slider/slick/slick.min.js",
              "plugins/bootstrap-star-rating/js/star-rating.js", "fonts/segoeui/SEGOEUI.TTF", "img/loading.jpg",
              "img/user.png", "img/book_shadow.png"}) {
            EXPECT_TRUE(folder.exists(QString::fromLatin1(asset))) << asset;
        }
        // The stylesheet must hold the archive's content. Keeping the old file just because a file
        // of that name already exists would fail this check.
        EXPECT_NE(readFile(folder.filePath(QStringLiteral("css/style.css"))), "old style");
        // On failure, the text of every box shown is printed to explain it.
        EXPECT_TRUE(boxes.shown().empty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_FALSE(QDir(home.dataFolder()).exists()) << "the folder is deleted when the client ends";
}

TEST(DataFolder, withoutAnAppDataFolderTheWorkingDirectoryIsUsed)
{
    // The XDG_DATA_HOME value and the working directory are both restored at the end. Only EXPECT
    // checks come before that, so the restore lines always run.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // A folder that can never be created.
    qputenv("XDG_DATA_HOME", "/proc/enarvi-no-such-folder");
    QTemporaryDir work;
    const QString previousCwd = QDir::currentPath();
    // Moving into a fresh temporary folder makes the fallback path predictable for the check
    // below.
    QDir::setCurrent(work.path());
    EXPECT_EQ(getAppPath(), QString());
    // The fallback is a fixed folder name joined to the working directory.
    EXPECT_EQ(dataFolderPath(), QDir(work.path()).absoluteFilePath(QStringLiteral("BJN60783y1")));
    QDir::setCurrent(previousCwd);
    qputenv("XDG_DATA_HOME", previous);
}

TEST(DataFolder, hostileArchiveEntriesAreRefusedAndNeverWritten)
{
    QTemporaryDir sandbox;
    // The target is one level below the sandbox. An entry that escapes by one step would land in
    // the sandbox, where the checks below look for it.
    const QString target = sandbox.filePath(QStringLiteral("data"));
    QDir().mkpath(target);
    const QString archive = target + QStringLiteral("/view.zip");
    writeZip(archive, {{"ok/inside.txt", "fine"},
                       {"../escaped.txt", "bad"},
                       {"css/../../escaped2.txt", "bad"},
                       {"/tmp/enarvi-absolute.txt", "bad"},
                       {"..\\windows-escape.txt", "bad"},
                       {"C:/drive.txt", "bad"}});
    // unzipViewerFile must throw once it has gone through the archive. FAIL is reached only if it
    // returns normally.
    try {
        unzipViewerFile(target, archive);
        FAIL() << "refused entries must be reported";
    } catch (const std::runtime_error &error) {
        // The error names the refused entries; at least the first one must appear.
        EXPECT_NE(std::string(error.what()).find("../escaped.txt"), std::string::npos) << error.what();
    }
    // Refused entries do not stop the good entry from being extracted.
    EXPECT_EQ(readFile(target + QStringLiteral("/ok/inside.txt")), "fine");
    EXPECT_FALSE(QFile::exists(sandbox.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFile::exists(sandbox.filePath(QStringLiteral("escaped2.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/enarvi-absolute.txt")));
    EXPECT_FALSE(QFile::exists(archive)) << "the archive is deleted also after a failure";
}

TEST(DataFolder, aDamagedArchiveIsReportedAndDeleted)
{
    TemporaryDataHome home;
    QTemporaryDir sandbox;
    const QString bogus = sandbox.filePath(QStringLiteral("bogus.zip"));
    writeFile(bogus, "this is not a zip archive");
    // The file is not a zip, so rebuilding throws std::runtime_error. Even so, no view.zip copy
    // may stay behind in the data folder.
    EXPECT_THROW(rebuildDataFolder(home.dataFolder(), bogus), std::runtime_error);
    EXPECT_FALSE(QFile::exists(home.dataFolder() + QStringLiteral("/view.zip")));
}

TEST(DataFolder, aFolderThatCannotBeMadeIsReportedAndTheClientStillStarts)
{
    TemporaryDataHome home;
    ScriptedMessageBoxes boxes;
    // A plain file sits where the data folder should be, so the folder cannot be created.
    writeFile(home.dataFolder(), "a file where the folder should be");
    TOrveloLib lib({.baseUrl = "http://127.0.0.1:1", .prepareDataFolder = true});
    // Construction still succeeds. Exactly one error box reports the failure.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().front().kind, BoxKind::Error);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("Error Exception #2857: ")))
        << boxes.texts().front().toStdString();
}

TEST(DataFolder, clientSettingsFillTheStylesheetPlaceholders)
{
    TemporaryDataHome home;
    test::RecordingServer server;
    server.respondWith({.body = R"({"code":"200","msg":"OK","data":{"warna_button_login":"#123456",)"
                                R"("warna_hover_button_login":"#abcdef"}})"});
    // The folder is prepared first, then the stylesheet is overwritten with known placeholder
    // lines before the settings are fetched.
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = true});
    const QString stylesheet = lib.DataPath() + QStringLiteral("/css/style.css");
    writeFile(stylesheet, ".a { color: [WARNA_BUTTON_LOGIN]; }\n.b { color: [warna_button_login]; }\n"
                          ".c { color: [WARNA_HOVER_BUTTON_LOGIN]; }\n");
    // getClientJson fetches the client settings and writes their colours into style.css.
    const Json reply = lib.getClientJson();
    EXPECT_TRUE(isSuccess(reply));
    // Lines are found without regard to case, but only exact occurrences are replaced.
    EXPECT_EQ(readFile(stylesheet), ".a { color: #123456; }\n.b { color: [warna_button_login]; }\n"
                                    ".c { color: #abcdef; }\n");

    // A null where a colour string is expected turns the settings reply into the failure shape,
    // code "500" with a "#355 " message prefix.
    server.respondWith({.body = R"({"code":"200","data":{"warna_button_login":null}})"});
    writeFile(stylesheet, ".a { color: [WARNA_BUTTON_LOGIN]; }\n");
    const Json broken = lib.getClientJson();
    EXPECT_EQ(replyCode(broken), "500");
    EXPECT_TRUE(replyString(broken, "msg").starts_with("#355 "));
}

// At start-up the assets are unpacked on one worker while the settings request runs on another: the
// settings reply, which rewrites the stylesheet, waits for the unpacking rather than failing on a
// folder that is not there yet.
TEST(DataFolder, theSettingsReplyWaitsForAnUnpackingUnderWay)
{
    TemporaryDataHome home;
    test::RecordingServer server;
    server.respondWith({.body = R"({"code":"200","msg":"OK","data":{"warna_button_login":"#123456"}})"});
    // The folder is not prepared here. It is rebuilt by hand below, after the settings request is
    // already waiting.
    TOrveloLib lib({.baseUrl = server.baseUrl(), .prepareDataFolder = false});
    // After expectDataFolder, getClientJson does not finish until rebuildDataFolder has run, as
    // the timeout check below shows.
    lib.expectDataFolder();
    std::future<Json> settings = std::async(std::launch::async, [&lib] { return lib.getClientJson(); });
    // The test waits until the request has reached the server, so the 300 ms wait below measures
    // blocking on the folder, not on the network.
    ASSERT_TRUE(test::processUntil([&] { return !server.requests().empty(); }));
    EXPECT_EQ(settings.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the reply is in, the stylesheet is not";
    // The rebuild signals success with an empty result. Only after it does the waiting settings
    // call return.
    EXPECT_TRUE(lib.rebuildDataFolder().isEmpty());
    const Json reply = settings.get();
    EXPECT_TRUE(isSuccess(reply)) << reply.dump();
}

} // namespace
} // namespace enarvi
