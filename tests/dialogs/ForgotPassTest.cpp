// The password reset window against the demo service.
#include "dialogs/ForgotPass.h"

#include "DemoService.h"
#include "ScriptedMessageBoxes.h"
#include "service/OrveloLib.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// The fixture starts the demo service, points a TOrveloLib at it without preparing a data folder,
// and shows the reset window. It finds the address field and send button by object name. m_boxes
// records the boxes shown, for the tests to read back.
class ForgotPass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_service.start());
        m_lib = std::make_shared<TOrveloLib>(
            TOrveloLib::Options{.baseUrl = m_service.baseUrl(), .prepareDataFolder = false});
        m_window = std::make_unique<TFormForgotPass>(m_lib);
        m_window->show();
        m_edit = m_window->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        m_button = m_window->findChild<QPushButton *>(QStringLiteral("Button1"));
        ASSERT_TRUE(m_edit && m_button);
    }

    // This counts only the service's requests to the forgot-password path, so other traffic the
    // window causes does not affect the counts below.
    size_t requests()
    {
        size_t count = 0;
        for (const auto &request : m_service.requests()) {
            count += request.path == "/api/wl/forgotPassword";
        }
        return count;
    }

    demo::DemoService m_service;
    std::shared_ptr<TOrveloLib> m_lib;
    test::ScriptedMessageBoxes m_boxes;
    std::unique_ptr<TFormForgotPass> m_window;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
};

// Each bad address must raise a warning box with its own text, and none of them may reach the
// service.
TEST_F(ForgotPass, addressesAreCheckedBeforeAnythingIsSent)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "Alamat E-mail wajib diisi"},
        {"anggota@lembara", "Format E-mail salah"},
        {"anggota@lembara.i", "Format E-mail salah"},
        {"anggota@lembara.1d", "Format E-mail salah"},
    };
    for (const auto &[address, box] : cases) {
        SCOPED_TRACE(address);
        m_edit->setText(QString::fromUtf8(address));
        QTest::mouseClick(m_button, Qt::LeftButton);
        ASSERT_FALSE(m_boxes.shown().empty());
        EXPECT_EQ(m_boxes.shown().back().kind, BoxKind::Warning);
        EXPECT_EQ(m_boxes.texts().back(), QString::fromUtf8(box));
    }
    EXPECT_EQ(requests(), 0u);
}

// The demo service refuses this address. After requestFinished, the error box shows its message,
// the address field is emptied, the button is enabled again and the window stays open.
TEST_F(ForgotPass, aRefusedRequestEmptiesTheAddress)
{
    QSignalSpy done(m_window.get(), &TFormForgotPass::requestFinished);
    m_edit->setText(QStringLiteral("siapa@lembara.id"));
    QTest::mouseClick(m_button, Qt::LeftButton);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Error : E-mail tidak terdaftar"));
    EXPECT_EQ(m_boxes.shown().back().kind, BoxKind::Error);
    EXPECT_TRUE(m_edit->text().isEmpty());
    EXPECT_TRUE(m_button->isEnabled());
    EXPECT_TRUE(m_window->isVisible());
}

TEST_F(ForgotPass, enterSendsOnceAndSuccessClosesTheWindow)
{
    // A 500 ms delay keeps the first request running while the second Return and the click arrive,
    // so these must not start another request.
    m_service.faults().set("/api/wl/forgotPassword", demo::FaultTable::fromJson({{"delay_ms", 500}}));
    QSignalSpy done(m_window.get(), &TFormForgotPass::requestFinished);
    m_edit->setText(QStringLiteral("anggota@lembara.id"));
    QTest::keyClick(m_edit, Qt::Key_Return);
    EXPECT_FALSE(m_button->isEnabled());
    QTest::keyClick(m_edit, Qt::Key_Return);
    QTest::mouseClick(m_button, Qt::LeftButton);
    ASSERT_TRUE(done.wait(10000));
    // Only one request to the path reached the service, though three sends were tried.
    EXPECT_EQ(requests(), 1u) << "one request at a time";
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Silahkan cek e-mail anda untuk langkah selanjutnya")});
    EXPECT_FALSE(m_window->isVisible());
    // On success, the only box is the success text, the window hides, and the address is left as
    // typed.
    EXPECT_EQ(m_edit->text(), QStringLiteral("anggota@lembara.id"));
}

} // namespace
} // namespace enarvi
