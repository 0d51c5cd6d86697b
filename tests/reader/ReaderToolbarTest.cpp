// The reader toolbar's layout: groups in their places at the design width and after it, and a page box
// that shows the whole of a four-digit page count.
#include "reader/ReaderToolbar.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

TEST(ReaderToolbar, groupsKeepTheirPlacesAndThePageBoxShowsItsWholeText)
{
    ReaderToolbar bar;
    // A control's group is its parent widget, so this gives the group's x in the toolbar, not the
    // control's own.
    const auto groupX = [&bar](QWidget *control) { return control->parentWidget()->x(); };
    const struct
    {
        int width;
        int returnGroup;
        int searchGroup;
    } widths[] = {{1281, 8, 997}, {1366, 8, 997 + 85}};
    for (const auto &row : widths) {
        SCOPED_TRACE(row.width);
        bar.resize(row.width, 71);
        bar.show();
        EXPECT_EQ(groupX(bar.btnReturn), row.returnGroup) << "the first group stays on the left";
        EXPECT_EQ(groupX(bar.edSearch), row.searchGroup);
    }

    for (const QString &text : {QStringLiteral("1/20"), QStringLiteral("1/1210"), QStringLiteral("9999/9999")}) {
        SCOPED_TRACE(text.toStdString());
        bar.setPageBoxText(text);
        const QFontMetrics metrics(bar.edPage->font());
        // The text's advance must fit in the box with 8 pixels to spare.
        EXPECT_LE(metrics.horizontalAdvance(text), bar.edPage->width() - 8);
        // The box must fit its text without shrinking the font below 12 pixels.
        EXPECT_GE(QFontInfo(bar.edPage->font()).pixelSize(), 12) << "at the toolbar's own size";
        EXPECT_EQ(bar.edPage->text(), text);
    }
    // Between the arrows, not over them, all three inside their group.
    EXPECT_GE(bar.edPage->geometry().left(), bar.btnPrevious->geometry().right());
    EXPECT_LE(bar.edPage->geometry().right(), bar.btnNext->geometry().left());
    // This rect is in the group's own coordinates, the same ones its children's geometry uses, so
    // contains() compares like with like.
    const QRect group = bar.edPage->parentWidget()->rect();
    // The casts give the initializer list a single element type.
    for (const QWidget *control : {static_cast<QWidget *>(bar.btnPrevious), static_cast<QWidget *>(bar.edPage),
                                   static_cast<QWidget *>(bar.btnNext)}) {
        EXPECT_TRUE(group.contains(control->geometry())) << control->objectName().toStdString();
    }
}

TEST(ReaderToolbar, withNoBookShownTheToolsLookAsUnavailableAsTheyAre)
{
    ReaderToolbar bar;
    bar.resize(1366, 71);
    bar.show();
    // The pen is armed while a book is shown, so the test checks that hiding the book also greys
    // an armed tool.
    bar.setBookShown(true);
    ReaderToolbar::showToolState(bar.btnAnnotPen, true);
    bar.setBookShown(false);
    // The info button's disabled caption colour is the reference for what greyed looks like.
    const QColor unavailable = bar.btnInfo->palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (QToolButton *tool : {bar.btnTextSelect, bar.btnAnnotHighlight, bar.btnAnnotRect, bar.btnAnnotPen,
                              bar.btnAnnotText, bar.btnAnnotDelete}) {
        SCOPED_TRACE(tool->objectName().toStdString());
        EXPECT_FALSE(tool->isEnabled());
        EXPECT_EQ(tool->palette().color(QPalette::Disabled, QPalette::ButtonText), unavailable);
        EXPECT_NE(unavailable, QColor(Qt::black)) << "greyed, not the armed or disarmed caption";
    }
    EXPECT_FALSE(bar.btnAnnotSettings->isEnabled()) << "the colour window is a book's";
    bar.setBookShown(true);
    // Once a book is shown again, the pen's caption is black.
    EXPECT_EQ(bar.btnAnnotPen->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
}

} // namespace
} // namespace enarvi
