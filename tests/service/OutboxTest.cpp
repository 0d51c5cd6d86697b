// The member's outbox file: what waits to be sent again, kept safe across crashes and bad files.
#include "service/Outbox.h"

#include "TestEnvironment.h"
#include "service/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

using Kind = OutboxItem::Kind;

// Reduces items to their kinds, so queue order can be checked in one comparison.
std::vector<Kind> kinds(const std::vector<OutboxItem> &items)
{
    std::vector<Kind> result;
    for (const OutboxItem &item : items) {
        result.push_back(item.kind);
    }
    return result;
}

// Each test gets its own temporary data home, so the paths fileFor returns start empty and are
// removed with the fixture.
class OutboxTest : public ::testing::Test
{
protected:
    test::TemporaryDataHome m_home;
};

TEST_F(OutboxTest, keepsItsOrderSupersedesOlderAnnotationsAndForgetsWhatWasSent)
{
    const QString path = Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("501"));
    // In the user's data location, outside the data folder the program deletes at exit; the member's id
    // never shapes the name.
    EXPECT_TRUE(path.startsWith(m_home.path() + QLatin1Char('/'))) << path.toStdString();
    // The data folder is deleted at exit, so an outbox stored inside it would lose waiting items.
    EXPECT_FALSE(path.startsWith(dataFolderPath())) << path.toStdString();
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QStringLiteral("501")));
    // Another member, or another service address, must get a separate file.
    EXPECT_NE(path, Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("502")));
    EXPECT_NE(path, Outbox::fileFor(QStringLiteral("https://lain.example"), QStringLiteral("501")));

    // Every method used below is called on a const Outbox. Each check reads the result back
    // through load or looks at the file on disk.
    const Outbox outbox(path);
    EXPECT_TRUE(outbox.isEmpty());
    ASSERT_TRUE(outbox.add({OutboxItem::bookReturn(QStringLiteral("77"), QStringLiteral("1001"), QStringLiteral("4")),
                            OutboxItem::annotations(QStringLiteral("1001"), QStringLiteral("{\"v\":1}")),
                            OutboxItem::copyText(QStringLiteral("{\"c\":1}"))}));
    // Only the owner may read or write the file. For the owning process, ReadUser and WriteUser
    // report the same bits as the owner flags.
    EXPECT_EQ(QFile::permissions(path),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Exactly one file in the folder shows that nothing temporary was left behind by the write.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 1) << "no temporary file left";

    // A newer document of the same book takes the older one's place; another book's goes at the end.
    ASSERT_TRUE(outbox.add({OutboxItem::annotations(QStringLiteral("1001"), QStringLiteral("{\"v\":2}")),
                            OutboxItem::annotations(QStringLiteral("1002"), QStringLiteral("{\"w\":1}"))}));
    std::vector<OutboxItem> waiting = outbox.load();
    // The v2 document for book 1001 took position 1, the old v1 document's place, instead of being
    // appended. Book 1002's document went to the end.
    ASSERT_EQ(kinds(waiting),
              (std::vector<Kind>{Kind::BookReturn, Kind::Annotations, Kind::CopyText, Kind::Annotations}));
    EXPECT_EQ(waiting[0].idBaca, QStringLiteral("77"));
    EXPECT_EQ(waiting[0].pageIndex, QStringLiteral("4"));
    EXPECT_EQ(waiting[1].body, QStringLiteral("{\"v\":2}"));
    EXPECT_EQ(waiting[3].contentId, QStringLiteral("1002"));

    // Sent items go by id: the document that replaced one being sent stays.
    const QString sentReturn = waiting[0].id;
    // The w:2 document replaces w:1 under a new id. Removing waiting[3].id, the old w:1 id,
    // therefore leaves w:2 in the queue.
    ASSERT_TRUE(outbox.add({OutboxItem::annotations(QStringLiteral("1002"), QStringLiteral("{\"w\":2}"))}));
    ASSERT_TRUE(outbox.remove({sentReturn, waiting[3].id}));
    waiting = outbox.load();
    ASSERT_EQ(kinds(waiting), (std::vector<Kind>{Kind::Annotations, Kind::CopyText, Kind::Annotations}));
    EXPECT_EQ(waiting[2].body, QStringLiteral("{\"w\":2}"));

    // A newer document the service took directly makes the waiting one obsolete.
    ASSERT_TRUE(outbox.dropAnnotations(QStringLiteral("1001"), waiting[0].version));
    ASSERT_TRUE(outbox.remove({waiting[1].id, waiting[2].id}));
    EXPECT_TRUE(outbox.isEmpty());
    // Once the last item goes, the file is removed instead of left empty.
    EXPECT_FALSE(QFile::exists(path)) << "an empty outbox leaves no file";
}

TEST_F(OutboxTest, aFileThatIsNotAnOutboxIsSetAsideWithAWarning)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "\x01\x02garbage"},
        {"empty", ""},
        {"another format", R"({"format":2,"items":[]})"},
        {"a format that is not a number", R"({"format":[],"items":[]})"},
        {"items not a list", R"({"format":1,"items":{}})"},
        {"item without id", R"({"format":1,"items":[{"kind":"copyText","body":"{}"}]})"},
        {"unknown kind", R"({"format":1,"items":[{"kind":"deleteAll","id":"a"}]})"},
        {"a number for text", R"({"format":1,"items":[{"kind":"bookReturn","id":"a","id_baca":7}]})"},
    };
    const QString path = Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("501"));
    const QDir folder = QFileInfo(path).absoluteDir();
    // The folder is emptied and remade for each row, so exactly one set-aside file can exist and
    // be counted.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder.path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.bytes);
        file.close();

        // The list is static because a lambda must capture nothing to convert to a
        // QtMessageHandler function pointer.
        static QStringList warnings;
        warnings.clear();
        // The handler is installed before the Outbox is made and restored after load, so a warning
        // from either step is caught.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtWarningMsg) {
                    warnings.append(text);
                }
            });
        const Outbox outbox(path);
        EXPECT_TRUE(outbox.load().empty());
        qInstallMessageHandler(previous);

        EXPECT_FALSE(QFile::exists(path));
        // The unreadable file is renamed to its own name plus ".unreadable-" and a suffix, never
        // deleted.
        const QStringList aside = folder.entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")});
        ASSERT_EQ(aside.size(), 1);
        QFile kept(folder.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), row.bytes) << "set aside whole";
        // Exactly one warning is expected per unreadable file, not one per read attempt.
        EXPECT_EQ(warnings.size(), 1);
        // The outbox starts anew and works.
        EXPECT_TRUE(outbox.add({OutboxItem::copyText(QStringLiteral("{}"))}));
        EXPECT_EQ(outbox.load().size(), 1u);
    }
}

// Ways of writing one service address make one file; an older version's file for the address as written
// joins it.
TEST_F(OutboxTest, oneFilePerMemberWhateverTheAddressLooksLike)
{
    const QString path = Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("501"));
    // Letter case, a trailing slash and the default port 443 all lead to the same file. A
    // different scheme or a non-default port does not.
    for (const char *written : {"HTTPS://Layanan.Example", "https://layanan.example/", "https://layanan.example:443"}) {
        SCOPED_TRACE(written);
        EXPECT_EQ(Outbox::fileFor(QString::fromLatin1(written), QStringLiteral("501")), path);
    }
    EXPECT_NE(Outbox::fileFor(QStringLiteral("http://layanan.example"), QStringLiteral("501")), path);
    EXPECT_NE(Outbox::fileFor(QStringLiteral("https://layanan.example:8443"), QStringLiteral("501")), path);

    // legacyFileFor keys on the address exactly as written, so its path differs from the
    // normalised one.
    const Outbox legacy(Outbox::legacyFileFor(QStringLiteral("HTTPS://Layanan.Example/"), QStringLiteral("501")));
    ASSERT_NE(legacy.path(), path);
    ASSERT_TRUE(legacy.add({OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1001","data":[]})"))}));
    const Outbox outbox(path);
    ASSERT_TRUE(outbox.add({OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1002","data":[]})"))}));
    // Adopting appends the legacy file's items after the outbox's own items and then deletes the
    // legacy file.
    ASSERT_TRUE(outbox.adopt(legacy.path()));
    EXPECT_FALSE(QFile::exists(legacy.path()));
    const std::vector<OutboxItem> waiting = outbox.load();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].contentId, QStringLiteral("1002"));
    // For a copied passage, contentId comes from the body's id_konten.
    EXPECT_EQ(waiting[1].contentId, QStringLiteral("1001")) << "the book a copied passage names";
}

TEST_F(OutboxTest, aNewerDocumentIsNeverReplacedByAnOlderOne)
{
    const Outbox outbox(Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("501")));
    const OutboxItem older = OutboxItem::annotations(QStringLiteral("1001"), QStringLiteral("{\"v\":1}"));
    const OutboxItem newer = OutboxItem::annotations(QStringLiteral("1001"), QStringLiteral("{\"v\":2}"));
    // The versions follow creation order, which the rest of the test relies on.
    ASSERT_LT(older.version, newer.version);
    ASSERT_TRUE(outbox.add({newer}));
    // Adding the older document after the newer one leaves the newer one waiting.
    ASSERT_TRUE(outbox.add({older}));
    EXPECT_EQ(outbox.waitingAnnotations(QStringLiteral("1001")), QStringLiteral("{\"v\":2}"));
    // The service took the older one: the newer one still waits.
    ASSERT_TRUE(outbox.dropAnnotations(QStringLiteral("1001"), older.version));
    EXPECT_TRUE(outbox.waitingAnnotations(QStringLiteral("1001")).has_value());
    // Dropping by the waiting document's own version removes it; the earlier drop used an older
    // version and removed nothing.
    ASSERT_TRUE(outbox.dropAnnotations(QStringLiteral("1001"), newer.version));
    EXPECT_FALSE(outbox.waitingAnnotations(QStringLiteral("1001")).has_value());
}

TEST_F(OutboxTest, aRefusedReturnTakesOnlyItsOwnLoansDocuments)
{
    const Outbox outbox(Outbox::fileFor(QStringLiteral("https://layanan.example"), QStringLiteral("501")));
    const OutboxItem refused = OutboxItem::bookReturn(QStringLiteral("7"), QStringLiteral("1001"), QStringLiteral("1"));
    ASSERT_TRUE(outbox.add({OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1001","data":[1]})")), refused,
                            OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1001","data":[2]})")),
                            OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1002","data":[3]})")),
                            OutboxItem::bookReturn(QStringLiteral("8"), QStringLiteral("1001"), QStringLiteral("2")),
                            OutboxItem::copyText(QStringLiteral(R"({"id_konten":"1001","data":[4]})"))}));
    // Dropping the refused return (idBaca 7) removes it together with book 1001's copyText placed
    // after it and before the next 1001 return (idBaca 8): that is data [2]. Data [1] is earlier,
    // data [4] follows return 8, and data [3] belongs to book 1002, so all three stay.
    ASSERT_TRUE(outbox.dropRefusedReturn(refused.id));
    std::vector<QString> left;
    for (const OutboxItem &item : outbox.load()) {
        left.push_back(item.kind == Kind::BookReturn ? QStringLiteral("return ") + item.idBaca : item.body);
    }
    EXPECT_EQ(left,
              (std::vector<QString>{QStringLiteral(R"({"id_konten":"1001","data":[1]})"),
                                    QStringLiteral(R"({"id_konten":"1002","data":[3]})"), QStringLiteral("return 8"),
                                    QStringLiteral(R"({"id_konten":"1001","data":[4]})")}));
}

} // namespace
} // namespace enarvi
