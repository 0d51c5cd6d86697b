// The secondary windows' drawn lines and captions: where a control sits is how the window reads.
#include "annotations/Notes.h"
#include "dialogs/ForgotPass.h"
#include "dialogs/InfoBuku.h"
#include "dialogs/UserRegister.h"
#include "service/OrveloLib.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// One expected placement: the key into the windows map below, the control's object name, then the
// geometry and font the control must have.
struct Placement
{
    const char *window;
    const char *control;
    QRect geometry; // an empty width or height is not checked
    const char *family;
    int pixelSize; // 0: not checked
};

TEST(WindowLayout, linesAndCaptionsSitWhereTheWindowsDrawThem)
{
    auto lib = std::make_shared<TOrveloLib>(TOrveloLib::Options{"http://127.0.0.1:9", false});
    TFormRegistrasi registration(lib);
    TFormInfoBuku info;
    TFormForgotPass forgot(lib);
    TFormNotes notes;
    // The keys match the window field of the table rows; at() throws on an unknown key, so a
    // mistyped row fails the test instead of being skipped.
    const std::map<std::string, QWidget *> windows = {
        {"registration", &registration}, {"info", &info}, {"forgot", &forgot}, {"notes", &notes}};

    const Placement table[] = {
        {"registration", "Bevel1", {0, 91, 785, 2}, nullptr, 0},
        {"registration", "Bevel2", {423, 99, 2, 326}, nullptr, 0},
        {"info", "Shape1", {4, 205, 667, 2}, nullptr, 0},
        {"info", "Shape2", {4, 238, 667, 2}, nullptr, 0},
        {"forgot", "Label1", {136, 48, 0, 0}, "Segoe UI", 20},
        {"notes", "Label1", {19, 14, 0, 0}, "Segoe UI", 11},
        {"notes", "RichEdit1", {0, 41, 372, 256}, "Tahoma", 11},
    };
    // The password window's title is 149 wide, wider only where a stand-in face needs it.
    const auto *title = forgot.findChild<QLabel *>(QStringLiteral("Label1"));
    ASSERT_NE(title, nullptr);
    // Two lower bounds: at least 149 wide, and never narrower than the caption's own advance in
    // the current font, so a wider face may widen it but no face may clip it.
    EXPECT_GE(title->width(), 149);
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << "the caption is never cut";
    EXPECT_EQ(title->height(), 28);

    for (const Placement &row : table) {
        // All rows share one set of assertions, so the trace tags every failure with the window
        // and control it came from.
        SCOPED_TRACE(std::string(row.window) + " " + row.control);
        auto *control = windows.at(row.window)->findChild<QWidget *>(QString::fromLatin1(row.control));
        // ASSERT stops the whole test at the first missing control, and the later rows are not
        // checked.
        ASSERT_NE(control, nullptr);
        const QRect actual = control->geometry();
        EXPECT_EQ(actual.topLeft(), row.geometry.topLeft());
        // A zero width keeps only the position check; for example the password title {136, 48, 0,
        // 0} must sit at 136,48 whatever its size.
        if (row.geometry.width() > 0) {
            EXPECT_EQ(actual.size(), row.geometry.size());
        }
        // Bevels and shapes carry no family, so their font is never compared; the captions and the
        // text box compare both the family and the pixel size.
        if (row.family) {
            EXPECT_EQ(control->font().family(), QString::fromLatin1(row.family));
            EXPECT_EQ(control->font().pixelSize(), row.pixelSize);
        }
    }
}

} // namespace
} // namespace enarvi
