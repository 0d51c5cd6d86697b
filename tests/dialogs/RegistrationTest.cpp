// Member registration against the demo service: the region chain, the checks and the request.
#include "DemoService.h"
#include "ScriptedMessageBoxes.h"
#include "dialogs/UserRegister.h"
#include "service/OrveloLib.h"
#include "service/ServiceReply.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// The fixture starts the demo service and loads the library settings from /api/wl/mitra into the
// library, as the main window keeps them. It then shows the registration window and waits until
// the region chain has finished its village request. m_spy records every requestFinished, whose
// first argument is the request's name.
class Registration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_lib = std::make_shared<TOrveloLib>(
            TOrveloLib::Options{.baseUrl = m_service.baseUrl(), .prepareDataFolder = false});
        // The library settings as the main window keeps them (no data folder here for their stylesheet).
        m_lib->setClientJson(m_lib->call(
            {.method = HttpRequest::Method::Get, .path = "/api/wl/mitra", .headers = HeaderSet::ClientDevice}));
        m_window = std::make_unique<TFormRegistrasi>(m_lib);
        m_spy = std::make_unique<QSignalSpy>(m_window.get(), &TFormRegistrasi::requestFinished);
        m_window->show();
        ASSERT_TRUE(waitFor("kelurahanRequest"));
    }

    template<typename T>
    T *child(const char *name)
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    // This polls for up to 10 s for a requestFinished whose first argument equals name. On a hit
    // it clears all recorded signals, so a later wait sees only signals after this one, and one
    // signal cannot satisfy two waits.
    bool waitFor(const char *name)
    {
        return QTest::qWaitFor(
            [&] {
                for (const auto &signal : *m_spy) {
                    if (signal.at(0).toString() == QLatin1String(name)) {
                        m_spy->clear();
                        return true;
                    }
                }
                return false;
            },
            10000);
    }

    // These are the current texts of the four region boxes, from province down to village, so a
    // whole chain can be compared in one step.
    QStringList chosen()
    {
        QStringList texts;
        for (const char *name : {"cmbProvinsi", "cmbKota", "cmbKecamatan", "cmbKelurahan"}) {
            texts << child<QComboBox>(name)->currentText();
        }
        return texts;
    }

    // This fills every field with valid values. The name has quotes and the address a line break,
    // and later checks find both unchanged in the record. Two small files are written into the
    // temporary folder, and their paths go into the photo fields.
    void fillEverything()
    {
        child<QLineEdit>("edName")->setText(QStringLiteral("Sari \"Wulan\" Dewi"));
        child<QLineEdit>("edNoIdent")->setText(QStringLiteral("6101010101900001"));
        child<QLineEdit>("edKotaLahir")->setText(QStringLiteral("Sambas"));
        child<QPlainTextEdit>("edAlamat")->setPlainText(QStringLiteral("Jl. Mawar No. 3\nRT 01 / RW 02"));
        // The trailing space belongs to the entry text and is sent as it is, as the pendidikan
        // check in the record shows.
        child<QComboBox>("cmbPendidikan")->setCurrentText(QStringLiteral("Diploma 1 "));
        child<QComboBox>("cmbPekerjaan")->setCurrentIndex(0);
        child<QLineEdit>("edEmail")->setText(QStringLiteral("baru@lembara.id"));
        child<QLineEdit>("edTelepon")->setText(QStringLiteral("08123456789"));
        child<QLineEdit>("edPass1")->setText(QStringLiteral("Rahasia12"));
        child<QLineEdit>("edPass2")->setText(QStringLiteral("Rahasia12"));
        child<QLineEdit>("edInstansi")->setText(QStringLiteral("SMA 1 Lembara"));
        for (const char *name : {"edFoto", "edFotoProfil"}) {
            const QString path = m_photos.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg"));
            QFile photo(path);
            photo.open(QIODevice::WriteOnly);
            photo.write("\xff\xd8 jpeg");
            child<QLineEdit>(name)->setText(path);
        }
    }

    demo::DemoService m_service;
    std::shared_ptr<TOrveloLib> m_lib;
    test::ScriptedMessageBoxes m_boxes;
    std::unique_ptr<TFormRegistrasi> m_window;
    std::unique_ptr<QSignalSpy> m_spy;
    QTemporaryDir m_photos;
};

// After the first showing, every region box holds the first entry of its list, and the province
// list has four entries. The occupation box is filled but left at -1.
TEST_F(Registration, theChainFillsEveryLevelWithItsFirstEntry)
{
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("Aceh"), QStringLiteral("Kota Banda Aceh"),
                                     QStringLiteral("Baiturrahman"), QStringLiteral("Peuniti")}));
    EXPECT_EQ(child<QComboBox>("cmbProvinsi")->count(), 4);
    EXPECT_FALSE(child<QComboBox>("cmbPekerjaan")->itemText(0).isEmpty());
    EXPECT_EQ(child<QComboBox>("cmbPekerjaan")->currentIndex(), -1) << "the member chooses an occupation";

    // Another province refills city, district and village.
    auto *provinces = child<QComboBox>("cmbProvinsi");
    provinces->setCurrentText(QStringLiteral("Lembara"));
    // setCurrentText alone does not emit activated, so the signal is emitted here as a user pick
    // would emit it.
    Q_EMIT provinces->activated(provinces->currentIndex());
    // While the chain runs, changing the city asks to wait; changing the district says nothing.
    Q_EMIT child<QComboBox>("cmbKota")->activated(0);
    Q_EMIT child<QComboBox>("cmbKecamatan")->activated(0);
    ASSERT_TRUE(waitFor("kelurahanRequest"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("Lembara"), QStringLiteral("Kabupaten Lembara"),
                                     QStringLiteral("Lembara Selatan"), QStringLiteral("Tanjung Harapan")}));
    // This is the only box in all, so the district pick during the chain showed nothing.
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Harap Tunggu...")});
}

// A province picked while the cities of the one before are on the way: the chain runs again for the pick,
// and what is sent is one region's chain.
TEST_F(Registration, aPickDuringARequestEndsInThatPicksChain)
{
    // Delaying the city list by 600 ms keeps the first province's request in flight when the
    // second pick arrives.
    m_service.faults().set("/api/generic/kota", demo::FaultTable::fromJson({{"delay_ms", 600}}));
    auto *provinces = child<QComboBox>("cmbProvinsi");
    provinces->setCurrentText(QStringLiteral("Jawa Tengah"));
    Q_EMIT provinces->activated(provinces->currentIndex());
    // isBusy must be true here, so the second pick really falls during a running request.
    ASSERT_TRUE(m_window->isBusy());
    provinces->setCurrentText(QStringLiteral("Lembara"));
    Q_EMIT provinces->activated(provinces->currentIndex());
    ASSERT_TRUE(waitFor("kelurahanRequest"));
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("Lembara"), QStringLiteral("Kabupaten Lembara"),
                                     QStringLiteral("Lembara Selatan"), QStringLiteral("Tanjung Harapan")}));
    EXPECT_TRUE(m_boxes.texts().contains(QStringLiteral("Harap Tunggu...")));

    fillEverything();
    QTest::mouseClick(child<QPushButton>("btnKirim"), Qt::LeftButton);
    ASSERT_TRUE(waitFor("executeRegister"));
    // The newest account in the demo state is the one just sent. Each of its ids must come from
    // the second pick's chain, each level's id extending the one above it.
    const Json record = m_service.state().snapshot()["accounts"].back()["record"];
    EXPECT_EQ(record["id_provinsi"], "99");
    EXPECT_EQ(record["id_kota"], "9901");
    EXPECT_EQ(record["id_kecamatan"], "990102");
    EXPECT_EQ(record["id_kelurahan"], "9901021");
}

// A window brought back by the window system (restored after being minimised) is as the member left it.
TEST_F(Registration, aRestoredWindowKeepsWhatTheMemberChose)
{
    auto *provinces = child<QComboBox>("cmbProvinsi");
    provinces->setCurrentText(QStringLiteral("Lembara"));
    Q_EMIT provinces->activated(provinces->currentIndex());
    ASSERT_TRUE(waitFor("kelurahanRequest"));
    child<QComboBox>("cmbPekerjaan")->setCurrentIndex(2);
    const QStringList before = chosen();

    // A show event marked spontaneous stands for one from the window system, unlike the show()
    // calls made elsewhere.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // As the window system delivers it (sendEvent would clear the spontaneous mark).
    QCoreApplication::instance()->notify(m_window.get(), &restored);
    // This gives any request that a restore might start time to begin before isBusy is checked.
    QTest::qWait(300);
    EXPECT_FALSE(m_window->isBusy()) << "no region list asked for again";
    EXPECT_EQ(chosen(), before);
    EXPECT_EQ(child<QComboBox>("cmbPekerjaan")->currentIndex(), 2);
    EXPECT_TRUE(child<QComboBox>("cmbKelurahan")->isEnabled());
}

TEST_F(Registration, aFailedRegionListStopsTheChain)
{
    // The province list fails with a 503, and the window is closed and shown again so the chain
    // starts over from provinces.
    m_service.faults().set("/api/generic/provinsi", demo::FaultTable::fromJson({{"status", 503}}));
    m_window->close();
    m_window->show();
    ASSERT_TRUE(waitFor("provinsiRequest"));
    QTest::qWait(300);
    // The failure is told once, as an error box, and the chain stops: all four boxes stay empty
    // and nothing is left running.
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Request Error #408: HTTP/1.1 503 Service Unavailable")});
    EXPECT_EQ(chosen(), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_FALSE(m_window->isBusy()) << "no look-up of an entry that does not exist";
}

TEST_F(Registration, aRegionListIsReadFromItsDataWhateverTheCode)
{
    // The reply carries code "404" and a message, but also data. The list must still be filled
    // from the data, and the message must not appear as a request error.
    m_service.faults().set(
        "/api/generic/provinsi",
        demo::FaultTable::fromJson(
            {{"raw", {{"code", "404"}, {"msg", "lihat data"}, {"data", {{{"id", "99"}, {"nama", "Provinsi Uji"}}}}}}}));
    m_window->close();
    m_window->show();
    ASSERT_TRUE(waitFor("provinsiRequest"));
    EXPECT_EQ(child<QComboBox>("cmbProvinsi")->count(), 1);
    EXPECT_EQ(child<QComboBox>("cmbProvinsi")->itemText(0), QStringLiteral("Provinsi Uji"));
    EXPECT_FALSE(m_boxes.texts().contains(QStringLiteral("Request Error #408: lihat data")));
}

// Regions are listed as a member reads them, whatever the case of their names, and the first is chosen.
TEST_F(Registration, regionsAreInReadingOrderWhateverTheirCase)
{
    // The province names mix cases and numbers. The expected order ignores case and compares
    // numbers by value, so "Jawa 9" comes before "Jawa 10".
    Json regions = Json::array();
    for (const char *name : {"bali", "Aceh", "Jawa Barat", "aceh Barat", "Jawa 10", "Jawa 9"}) {
        regions.push_back({{"id", std::string("id-") + name}, {"nama", name}});
    }
    m_service.faults().set("/api/generic/provinsi",
                           demo::FaultTable::fromJson({{"raw", {{"code", "200"}, {"data", regions}}}}));
    m_window->close();
    m_window->show();
    ASSERT_TRUE(waitFor("provinsiRequest"));
    QStringList shown;
    for (int i = 0; i < child<QComboBox>("cmbProvinsi")->count(); ++i) {
        shown.append(child<QComboBox>("cmbProvinsi")->itemText(i));
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Aceh"), QStringLiteral("aceh Barat"), QStringLiteral("bali"),
                                  QStringLiteral("Jawa 9"), QStringLiteral("Jawa 10"), QStringLiteral("Jawa Barat")}));
    EXPECT_EQ(child<QComboBox>("cmbProvinsi")->currentText(), QStringLiteral("Aceh"));
}

// One notch, one line: over a list or the date field the wheel scrolls the box and changes nothing.
TEST_F(Registration, theWheelScrollsItsBoxOneLinePerNotch)
{
    // This sends one wheel event at the widget's centre, with 120 units per notch. A negative
    // delta scrolls down, raising the bar's value, as the cases expect.
    const auto wheel = [](QWidget *target, int notches) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    };
    auto *left = child<QScrollArea>("ScrollBox1");
    auto *right = child<QScrollArea>("ScrollBox2");
    // One line is the left box's single step. The occupation row expects the same step from the
    // right box.
    const int line = left->verticalScrollBar()->singleStep();
    ASSERT_GT(line, 0);
    auto *date = child<QDateEdit>("dateTglLahir");
    auto *occupation = child<QComboBox>("cmbPekerjaan");
    occupation->setCurrentIndex(1);
    const QDate born = date->date();
    // Each row wheels a target and names the scroll box that must move, and by how much. The date
    // field and the occupation box sit inside those boxes and must hand the wheel to them.
    const struct
    {
        QWidget *target;
        QScrollArea *box;
        int notches;
        int moved;
    } cases[] = {
        {left->viewport(), left, -1, line},
        {date, left, -2, 2 * line},
        {date, left, 1, -line},
        {occupation, right, -1, line},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.target->objectName().toStdString());
        const int before = row.box->verticalScrollBar()->value();
        wheel(row.target, row.notches);
        EXPECT_EQ(row.box->verticalScrollBar()->value() - before, row.moved);
    }
    // The wheel over the date field and the occupation box changed neither value.
    EXPECT_EQ(date->date(), born);
    EXPECT_EQ(occupation->currentIndex(), 1);
}

// Each step makes good the field the last box named and spoils the next one, so each box text
// shows which check runs first. The order is: the required fields (the birth town and the name),
// then the address, the e-mail format, the repeated password and, last, the password rule.
TEST_F(Registration, checksComeInTheirOrder)
{
    struct Step
    {
        std::function<void()> change;
        const char *box;
    };
    fillEverything();
    child<QLineEdit>("edKotaLahir")->clear();
    child<QLineEdit>("edName")->clear();
    const Step steps[] = {
        {[] {}, "Semua Kolom Wajib Diisi"},
        {[&] { child<QLineEdit>("edKotaLahir")->setText(QStringLiteral("Sambas")); }, "Semua Kolom Wajib Diisi"},
        {[&] {
             child<QLineEdit>("edName")->setText(QStringLiteral("Sari"));
             child<QPlainTextEdit>("edAlamat")->clear();
         },
         "Alamat Wajib Diisi"},
        {[&] {
             child<QPlainTextEdit>("edAlamat")->setPlainText(QStringLiteral("Jl. Mawar"));
             child<QLineEdit>("edEmail")->setText(QStringLiteral("baru@lembara"));
         },
         "Format E-mail salah"},
        {[&] {
             child<QLineEdit>("edEmail")->setText(QStringLiteral("baru@lembara.id"));
             child<QLineEdit>("edPass2")->setText(QStringLiteral("Lain1234"));
         },
         "Ketik Ulang kata sandi anda"},
        {[&] {
             child<QLineEdit>("edPass1")->setText(QStringLiteral("abcdefgh"));
             child<QLineEdit>("edPass2")->setText(QStringLiteral("abcdefgh"));
         },
         "Kata Sandi Minimal 8-Karakter dengan kombinasi huruf angka"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.box);
        step.change();
        // At each step validateInput returns false and leaves its message as the last box.
        EXPECT_FALSE(m_window->validateInput());
        EXPECT_EQ(m_boxes.texts().last(), QString::fromLatin1(step.box));
    }
    child<QLineEdit>("edPass1")->setText(QStringLiteral("Rahasia12"));
    child<QLineEdit>("edPass2")->setText(QStringLiteral("Rahasia12"));
    // With every field valid again, validateInput passes.
    EXPECT_TRUE(m_window->validateInput());
}

// This registers once, then shows the window again and sends the same data a second time, which
// the demo service refuses because it now knows the address.
TEST_F(Registration, aRegistrationIsSentOnceAndAcceptedOnce)
{
    fillEverything();
    child<QRadioButton>("rdWanita")->setChecked(true);
    QTest::mouseClick(child<QPushButton>("btnKirim"), Qt::LeftButton);
    ASSERT_TRUE(waitFor("executeRegister"));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Pendaftaran Berhasil. Silahkan Cek e-mail yang anda masukan untuk diverifikasi"));
    EXPECT_FALSE(m_window->isVisible());

    // The order of the record's keys is compared as well as their values.
    const Json record = m_service.state().snapshot()["accounts"].back()["record"];
    std::vector<std::string> members;
    for (const auto &item : record.items()) {
        members.push_back(item.key());
    }
    EXPECT_EQ(members,
              (std::vector<std::string>{"id_mitra", "username", "password", "nama", "id_provinsi", "id_kota",
                                        "id_kecamatan", "id_kelurahan", "tgl_lahir", "gender", "nomor_identitas",
                                        "jenis_identitas", "pekerjaan", "pendidikan", "alamat", "kota", "no_telepon"}));
    // With rdWanita checked, the record's gender is "P".
    EXPECT_EQ(record["gender"], "P") << "the gender follows the buttons";
    EXPECT_EQ(record["alamat"], "Jl. Mawar No. 3\nRT 01 / RW 02");
    EXPECT_EQ(record["pendidikan"], "Diploma 1 ");
    EXPECT_EQ(record["nama"], "Sari \"Wulan\" Dewi");
    // The ids and the town name come from the first entries of the chain; the birth date is the
    // date field's value, which was left unchanged.
    EXPECT_EQ(record["id_provinsi"], "11");
    EXPECT_EQ(record["kota"], "Kota Banda Aceh");
    EXPECT_EQ(record["tgl_lahir"], "1990-01-01");

    // Shown again: the entries are kept, the lists fetched anew; the same address is now refused.
    m_window->show();
    ASSERT_TRUE(waitFor("kelurahanRequest"));
    EXPECT_EQ(child<QLineEdit>("edEmail")->text(), QStringLiteral("baru@lembara.id"));
    // The occupation list is filled anew at every showing, with nothing chosen.
    EXPECT_EQ(child<QComboBox>("cmbPekerjaan")->currentIndex(), -1);
    child<QComboBox>("cmbPekerjaan")->setCurrentIndex(0);
    QTest::mouseClick(child<QPushButton>("btnKirim"), Qt::LeftButton);
    ASSERT_TRUE(waitFor("executeRegister"));
    // The second send is refused with this box, the window stays open and the send button is
    // enabled again.
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("E-mail sudah terdaftar"));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(child<QPushButton>("btnKirim")->isEnabled());
}

// What each kind of reply to the registration tells the member; the window stays for another try.
TEST_F(Registration, eachReplyKindIsToldItsOwnWay)
{
    // Each row makes the service reply in one way. An empty code shows the reply's own message,
    // while a missing code or a body that is not JSON gives the general connection box. The window
    // stays open after each.
    const struct
    {
        const char *name;
        nlohmann::json fault;
        QString box;
    } cases[] = {
        {"empty code", {{"raw", {{"code", ""}, {"msg", "Data belum lengkap"}}}}, QStringLiteral("Data belum lengkap")},
        {"no code", {{"raw", {{"msg", "tanpa kode"}}}}, QStringLiteral("Registrasi Gagal, Cek Koneksi Internet anda")},
        {"not JSON", {{"body", "malformed"}}, QStringLiteral("Registrasi Gagal, Cek Koneksi Internet anda")},
    };
    fillEverything();
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_service.faults().set("/api/wl/executeRegistration", demo::FaultTable::fromJson(row.fault));
        QTest::mouseClick(child<QPushButton>("btnKirim"), Qt::LeftButton);
        ASSERT_TRUE(waitFor("executeRegister"));
        EXPECT_EQ(m_boxes.texts().last(), row.box);
        EXPECT_TRUE(m_window->isVisible());
    }
}

// The registration reply is delayed 800 ms. A close() during it returns false, shows the wait box
// and leaves the window visible, and the test then waits for the request to end.
TEST_F(Registration, closingWaitsForARunningRegistration)
{
    fillEverything();
    m_service.faults().set("/api/wl/executeRegistration", demo::FaultTable::fromJson({{"delay_ms", 800}}));
    QTest::mouseClick(child<QPushButton>("btnKirim"), Qt::LeftButton);
    EXPECT_FALSE(m_window->close());
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Harap Tunggu... Proses Registrasi Sedang Berjalan"));
    EXPECT_TRUE(m_window->isVisible());
    ASSERT_TRUE(waitFor("executeRegister"));
}

} // namespace
} // namespace enarvi
