// The demo service answers every request with the members the client reads, driven through the
// client's own request layer.
#include "DemoService.h"
#include "TestEnvironment.h"
#include "service/OrveloLib.h"
#include "service/OutsideRequests.h"
#include "service/ServiceReply.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace enarvi {
namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The demo service's member account, used by signIn and by the restart test.
constexpr char kMember[] = "anggota@lembara.id";
constexpr char kPassword[] = "Baca2026";

// Each test gets a fresh temporary data home, a fresh state folder and a new demo service, so
// loans and sessions from one test never reach another.
class DemoServiceContract : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_lib = std::make_unique<TOrveloLib>(
            TOrveloLib::Options{.baseUrl = m_service.baseUrl(), .prepareDataFolder = false});
    }

    // Signs in the way the client does: the reply's members become the session.
    Json signIn(TOrveloLib &lib)
    {
        // If sign-in fails, the EXPECT records it, but the test carries on with empty session
        // values.
        const Json reply = lib.LoginRequest(QString::fromLatin1(kMember), QString::fromLatin1(kPassword));
        EXPECT_TRUE(isSuccess(reply)) << reply.dump();
        const Json &data = reply["data"];
        MemberSession session;
        session.userId = replyText(data, "id_user");
        session.token = replyText(data, "token");
        session.userLevel = replyText(data, "level");
        lib.setSession(session);
        return reply;
    }

    // Checks only that each member is present, not its type or value; the dump is cut to 300
    // characters to keep failure messages short.
    static void expectMembers(const Json &holder, std::initializer_list<const char *> names)
    {
        for (const char *name : names) {
            EXPECT_TRUE(holder.contains(name)) << name << " missing in " << holder.dump().substr(0, 300);
        }
    }

    test::TemporaryDataHome m_home;
    QTemporaryDir m_stateFolder;
    // Its initializer reads m_stateFolder, so m_stateFolder must stay declared above it.
    demo::DemoService m_service{demo::ServiceOptions{.stateFolder = m_stateFolder.path().toStdString()}};
    std::unique_ptr<TOrveloLib> m_lib;
};

TEST_F(DemoServiceContract, settingsAndSignIn)
{
    // Sent through the generic call() with an explicit GET and the client-device header set.
    const Json settings =
        m_lib->call({.method = HttpRequest::Method::Get, .path = "/api/wl/mitra", .headers = HeaderSet::ClientDevice});
    ASSERT_TRUE(isSuccess(settings));
    expectMembers(settings["data"], {"nama", "logo", "logo_login", "warna_header", "warna_button_login",
                                     "warna_hover_button_login", "warna_hover_baca", "keterangan_intro", "foto_intro"});
    // daftar_pekerjaan must be a single string that contains ';' separators.
    EXPECT_NE(replyString(settings["data"], "daftar_pekerjaan").find(';'), std::string::npos);

    // A wrong password gets exactly this message text.
    EXPECT_EQ(replyString(m_lib->LoginRequest(QString::fromLatin1(kMember), QStringLiteral("salah")), "msg"),
              "Email atau kata sandi salah");
    const Json reply = signIn(*m_lib);
    expectMembers(reply["data"], {"nama", "username", "level", "tgl_berakhir", "token", "photo", "id_user"});
    EXPECT_TRUE(isSuccess(m_lib->BannerRequest()));
}

// One session per member: signing in on a second lib makes the first lib's token fail, and after
// logout the second lib's token fails too.
TEST_F(DemoServiceContract, aSecondDeviceEndsTheFirstSession)
{
    signIn(*m_lib);
    EXPECT_TRUE(isSuccess(m_lib->CategoryRequest()));
    TOrveloLib other({.baseUrl = m_service.baseUrl(), .prepareDataFolder = false});
    signIn(other);
    EXPECT_TRUE(isAuthFailed(m_lib->CategoryRequest()));
    EXPECT_TRUE(isSuccess(other.CategoryRequest()));

    TOrveloLib stranger({.baseUrl = m_service.baseUrl(), .prepareDataFolder = false});
    // A lib that never signed in sends no session headers and is refused.
    EXPECT_TRUE(isAuthFailed(stranger.HomeRequest(1))) << "no session headers, no catalogue";
    EXPECT_TRUE(isSuccess(other.Logoutrequest()));
    EXPECT_TRUE(isAuthFailed(other.CategoryRequest()));
}

TEST_F(DemoServiceContract, catalogueRepliesCarryWhatThePagesRead)
{
    signIn(*m_lib);
    const Json banners = m_lib->BannerRequest();
    std::set<std::string> linkKinds;
    for (const Json &banner : banners["data"]) {
        expectMembers(banner, {"img", "url_link"});
        linkKinds.insert(banner["url_link"].is_null() ? "null" : banner["url_link"].get<std::string>().substr(0, 4));
    }
    EXPECT_EQ(linkKinds, (std::set<std::string>{"null", "#", "", "http"}));

    const Json tree = m_lib->CategoryRequest();
    std::set<std::string> names;
    bool emptyDepartment = false;
    for (const Json &department : tree["data_departemen"]) {
        expectMembers(department, {"id_departemen", "nama_departemen", "total_kategori", "data_kategori"});
        EXPECT_TRUE(department["total_kategori"].is_number_integer());
        // At least one department must report total_kategori 0.
        emptyDepartment |= department["total_kategori"] == 0;
        names.insert(department["nama_departemen"].get<std::string>());
    }
    EXPECT_TRUE(emptyDepartment);
    EXPECT_TRUE(names.contains("BUKU NON KOLEKSI"));
    EXPECT_TRUE(names.contains("RENCANA PENGADAAN"));

    std::vector<int> totals;
    for (int page = 1; page <= 4; ++page) {
        const Json home = m_lib->HomeRequest(page);
        EXPECT_GE(home["count"].get<int>(), 25);
        totals.push_back(home["total"].get<int>());
        for (const Json &section : home["data"]) {
            expectMembers(section, {"id", "judul_section", "rows"});
            for (const Json &book : section["rows"]) {
                expectMembers(book, {"id_konten", "img", "judul", "penulis", "stok", "qty", "nilai_rate"});
            }
        }
    }
    // The per-page totals must be 10, 10, 7 and 0, so page 4 lies past the end.
    EXPECT_EQ(totals, (std::vector<int>{10, 10, 7, 0}));
    EXPECT_FALSE(m_lib->HomeDetailRequest(QStringLiteral("201"))["data"].empty());
    EXPECT_FALSE(m_lib->CategoryContentRequest(QStringLiteral("1"), QStringLiteral("11"))["data"].empty());
    EXPECT_FALSE(m_lib->SubCategoryContentRequest(QStringLiteral("1"), QStringLiteral("111"))["data"].empty());

    for (const char *chart : {"topRead", "lastRead", "lastView"}) {
        SCOPED_TRACE(chart);
        (void)m_lib->DetailContentRequest(QStringLiteral("1002"));
        int page = 1;
        // Pages through each chart until a reply has total 0. Reaching page 20 without that fails
        // the check below, so paging must end within 19 pages.
        for (; page < 20; ++page) {
            const Json reply = m_lib->ChartContentRequest(QString::fromLatin1(chart), page);
            ASSERT_TRUE(isSuccess(reply));
            if (reply["total"] == 0) {
                break;
            }
            expectMembers(reply["data"][0], {"id_konten", "img", "judul", "penulis", "penerbit", "isbn", "sinopsis"});
        }
        EXPECT_LT(page, 20) << "paging ends with a total of 0";
    }
}

TEST_F(DemoServiceContract, detailAndSearchReplies)
{
    signIn(*m_lib);
    const Json detail = m_lib->DetailContentRequest(QStringLiteral("1005"));
    expectMembers(
        detail["data"],
        {"id",        "judul", "tahun_terbit", "penulis",       "penerbit",       "isbn",           "kategori",
         "stok",      "qty",   "sinopsis",     "cover_file",    "nama_pc_file",   "halaman_romawi", "halaman_total",
         "dept",      "kode",  "mla_style",    "chicago_style", "turabian_style", "apa_style",      "harvard_style",
         "ieee_style"});
    EXPECT_TRUE(replyString(detail["data"], "cover_file").starts_with(m_service.baseUrl()));
    // An unknown content id gets code "500".
    EXPECT_EQ(m_lib->DetailContentRequest(QStringLiteral("999999"))["code"], "500");

    const Json byAuthor = m_lib->SearchContentRequest(QStringLiteral("Penulis"), QStringLiteral("toer"), 1);
    EXPECT_GE(byAuthor["total_rows"].get<int>(), 1);
    const Json all = m_lib->SearchContentRequest(QStringLiteral("Semua"), QStringLiteral("a"), 1);
    EXPECT_GT(all["total_rows"].get<int>(), 10);
    // Search pages hold 10 rows: "a" matches more than 10 contents, yet the first page returns
    // exactly 10.
    EXPECT_EQ(all["data"].size(), 10u);

    const Json sentence = m_lib->SearchKalimatRequest(QStringLiteral("kunang"), 1);
    // Sentence search finds three matches, on pages "2", "6" and "11" in that order. Each snippet
    // contains the word in any letter case, since it is lowercased before the check.
    ASSERT_EQ(sentence["total_rows"], 3);
    std::vector<std::string> pages;
    for (const Json &match : sentence["data"]) {
        expectMembers(match, {"id", "img", "judul", "halaman", "hal_txt", "hal_idx"});
        pages.push_back(match["hal_idx"]);
        EXPECT_NE(lower(match["hal_txt"].get<std::string>()).find("kunang"), std::string::npos);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"2", "6", "11"}));
}

TEST_F(DemoServiceContract, loansKeepThePageAndTheAnnotationsForTheNextLoan)
{
    signIn(*m_lib);
    // A first loan has no annotation file ("0") and starts at page index "0".
    const Json first = m_lib->ReadPermissionRequest(QStringLiteral("1005"));
    ASSERT_TRUE(isSuccess(first)) << first.dump();
    expectMembers(first, {"id_baca", "page_index", "file_anotasi", "rate"});
    EXPECT_EQ(replyString(first, "file_anotasi"), "0");
    EXPECT_EQ(replyString(first, "page_index"), "0");
    // A second loan of the same book while the first is open is refused.
    EXPECT_EQ(replyCode(m_lib->ReadPermissionRequest(QStringLiteral("1005"))), "500") << "one loan per book and member";

    const QString annotation = QStringLiteral(
        R"({"id_konten":"1005","data":[{"type":"FUTURE","zeta":1,"alpha":[2]},{"type":"NOTES","text":"Catatan é"}]})");
    EXPECT_TRUE(isSuccess(m_lib->SaveAnnotationRequest(annotation)));
    EXPECT_TRUE(
        isSuccess(m_lib->SaveCopyText(QStringLiteral(R"({"id_konten":"1005","data":[{"page":"3","text":"x"}]})"))));
    EXPECT_TRUE(isSuccess(m_lib->UpdateReadStatusRequest(replyText(first, "id_baca"), QStringLiteral("1"))));
    // The return records page "6", which the next loan of the same book must come back with;
    // returning the same loan again is refused.
    EXPECT_TRUE(
        isSuccess(m_lib->BookReturnRequest(replyText(first, "id_baca"), QStringLiteral("1005"), QStringLiteral("6"))));
    EXPECT_EQ(
        replyCode(m_lib->BookReturnRequest(replyText(first, "id_baca"), QStringLiteral("1005"), QStringLiteral("6"))),
        "500");

    const Json second = m_lib->ReadPermissionRequest(QStringLiteral("1005"));
    EXPECT_EQ(replyString(second, "page_index"), "6");
    const QString address = replyText(second, "file_anotasi");
    ASSERT_NE(address, QStringLiteral("0"));
    // file_anotasi is now an address rather than "0". The downloaded file must match the saved
    // annotation after both are parsed and dumped, so unknown item types and members survive the
    // round trip.
    const HttpResponse saved = downloadAnnotationFile(*m_lib, address);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(Json::parse(saved.body).dump(), Json::parse(annotation.toStdString()).dump())
        << "unknown items and members come back unchanged and in order";

    const Json refused = m_lib->SaveAnnotationRequest(QStringLiteral("[not json"));
    // Malformed annotation JSON is refused.
    EXPECT_EQ(replyCode(refused), "500");
}

TEST_F(DemoServiceContract, bookFilesArePdfsWithRealText)
{
    signIn(*m_lib);
    const Json detail = m_lib->DetailContentRequest(QStringLiteral("1005"));
    const HttpResponse file = downloadBookFile(*m_lib, replyText(detail["data"], "nama_pc_file"));
    ASSERT_TRUE(file.ok) << file.error;
    // Copied because QBuffer needs a mutable QByteArray and the response is const; the copy must
    // outlive the load.
    QByteArray bytes = file.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    ASSERT_EQ(document.status(), QPdfDocument::Status::Ready);
    // The page count must equal halaman_total from the detail reply, and page index 6 (the seventh
    // page) must hold the expected text.
    EXPECT_EQ(document.pageCount(), detail["data"]["halaman_total"].get<int>());
    EXPECT_TRUE(document.getAllText(6).text().contains(QStringLiteral("Kunang-kunang")));
    // An unknown file name makes the download fail.
    EXPECT_FALSE(downloadBookFile(*m_lib, QStringLiteral("tidak-ada.pdf")).ok);
}

TEST_F(DemoServiceContract, accountsRegionsAndBadInput)
{
    EXPECT_TRUE(isSuccess(m_lib->ForgotPasswordRequest(QString::fromLatin1(kMember))));
    // An address that has no account gets "500".
    EXPECT_EQ(replyCode(m_lib->ForgotPasswordRequest(QStringLiteral("siapa@lembara.id"))), "500");

    const Json provinces = regionListRequest(*m_lib, RegionLevel::Province);
    ASSERT_FALSE(provinces["data"].empty());
    // Each level is listed under an id from the level above: cities under province "99", districts
    // under the first city, and villages under the first district.
    const Json cities = regionListRequest(*m_lib, RegionLevel::City, QStringLiteral("99"));
    ASSERT_FALSE(cities["data"].empty());
    const Json districts = regionListRequest(*m_lib, RegionLevel::District, replyText(cities["data"][0], "id"));
    ASSERT_FALSE(districts["data"].empty());
    const Json villages = regionListRequest(*m_lib, RegionLevel::Village, replyText(districts["data"][0], "id"));
    ASSERT_FALSE(villages["data"].empty());
    expectMembers(villages["data"][0], {"id", "nama"});

    QTemporaryDir photos;
    const QString photo = photos.filePath(QStringLiteral("foto.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xff\xd8 jpeg");
    file.close();
    const QString record = QStringLiteral(R"({"id_mitra":"645","username":"baru@lembara.id","password":"Rahasia12"})");
    EXPECT_TRUE(isSuccess(registrationRequest(*m_lib, record, photo, photo)));
    // Registering the same username a second time is refused.
    EXPECT_EQ(replyCode(registrationRequest(*m_lib, record, photo, photo)), "500") << "the address is taken now";

    // Missing and malformed fields get a reply that says why.
    const Json missing =
        m_lib->call({.path = "/api/wl/executeLogin", .fields = {{"user", "x"}}, .headers = HeaderSet::LoginDevice});
    // A login without the password field gets a message that names the missing parameter.
    EXPECT_EQ(replyString(missing, "msg"), "Parameter pass wajib diisi");
    signIn(*m_lib);
    const Json notNumber = m_lib->call({.path = "/api/wl/listHomepage", .fields = {{"page", "x"}, {"limit", "10"}}});
    // A non-numeric page value gets "500".
    EXPECT_EQ(replyCode(notNumber), "500");
}

// Loans are kept in the state folder. Run 0 opens a loan on book 1012, and run 1, with a new
// service on the same folder, must be able to return it by its id.
TEST(DemoServiceState, loansSurviveARestart)
{
    QTemporaryDir stateFolder;
    std::string loan;
    for (int run = 0; run < 2; ++run) {
        demo::DemoService service({.stateFolder = stateFolder.path().toStdString()});
        ASSERT_TRUE(service.start());
        TOrveloLib lib({.baseUrl = service.baseUrl(), .prepareDataFolder = false});
        const Json login = lib.LoginRequest(QString::fromLatin1(kMember), QString::fromLatin1(kPassword));
        MemberSession session;
        session.userId = replyText(login["data"], "id_user");
        session.token = replyText(login["data"], "token");
        lib.setSession(session);
        if (run == 0) {
            // If the request fails, loan stays empty, and run 1's return of an empty id fails its
            // EXPECT.
            loan = replyString(lib.ReadPermissionRequest(QStringLiteral("1012")), "id_baca");
        } else {
            EXPECT_TRUE(isSuccess(
                lib.BookReturnRequest(QString::fromStdString(loan), QStringLiteral("1012"), QStringLiteral("4"))));
        }
    }
}

} // namespace
} // namespace enarvi
