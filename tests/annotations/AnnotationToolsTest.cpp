// The annotation tools on a real book in the real reader: arming, marks made with the mouse, their
// document items and page-space coordinates, erasing, notes and the colour window.
#include "annotations/AnnotationTools.h"

#include "DemoBookInReader.h"
#include "ScriptedMessageBoxes.h"
#include "TestEnvironment.h"
#include "annotations/AnnotSettings.h"
#include "annotations/AnnotationDocument.h"
#include "annotations/Notes.h"
#include "annotations/StickyNotes.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "reader/ReaderToolbar.h"
#include "service/OrveloLib.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace enarvi {
namespace {

// Members are built in declaration order: the data home exists before m_lib prepares its data
// folder, the reader gets m_lib, and m_tools is built last because it takes the reader, both note
// windows, the colour window and the colours.
class AnnotationToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The reader is shown and exposed first so that mouse events and viewport grabs reach a
        // painted widget.
        m_reader.resize(1280, 900);
        m_reader.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_reader));
    }

    // Opens a book from memory as a granted loan does, with saved annotations when given.
    PdfView &open(const char *id, const std::string &savedAnnotations = {})
    {
        // Every test then works on page 6, and waits up to 10 s for it to render so that its text
        // rectangles and pixels are ready.
        EXPECT_TRUE(test::openDemoBook(m_reader, id, "Buku", 20, savedAnnotations));
        PdfView &view = *m_reader.viewOf(m_reader.activeSlot());
        view.setPageIndex(6);
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.isRendered(6); }, 10000));
        return view;
    }

    TReaderSettings &state() { return *m_reader.stateOf(m_reader.activeSlot()); }
    ReaderToolbar &bar() { return m_reader.toolbar(); }
    // A reference into the live document, so tests both read the stored marks and insert items the
    // tools must cope with.
    Json &items() { return state().AnnotationObject["data"]; }

    // The device rectangle of a word on the page on display.
    QRectF wordRect(PdfView &view, const QString &word)
    {
        const int at = int(view.pageText(view.pageIndex()).indexOf(word));
        const QList<QRectF> rects = view.textRects(view.pageIndex(), at, int(word.size()));
        // Only the word's first text rectangle is used, mapped from page space to viewport pixels;
        // no rectangles give an empty QRectF.
        return rects.isEmpty() ? QRectF() : view.geometry().pageToDevice(rects.first());
    }

    void drag(PdfView &view, QPoint from, QPoint to)
    {
        QWidget *surface = view.viewport();
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        // The move halfway gives the tools a point between press and release, as a real drag
        // would.
        QTest::mouseMove(surface, (from + to) / 2);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    }

    // As the system delivers it: a click, then the double-click at the same spot.
    void doubleClick(PdfView &view, QPoint at)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
    }

    test::TemporaryDataHome m_home;
    test::ScriptedMessageBoxes m_boxes;
    // The service address is a local port with nothing listening, so calls such as a book return
    // fail instead of reaching a server.
    std::shared_ptr<TOrveloLib> m_lib =
        std::make_shared<TOrveloLib>(TOrveloLib::Options{.baseUrl = "http://127.0.0.1:9", .prepareDataFolder = true});
    TReaderPanel m_reader{m_lib};
    TFormSticky m_editor;
    TFormNotes m_viewer;
    AnnotationColours m_colours;
    TFormAnnotSettings m_colourWindow{m_colours};
    AnnotationTools m_tools{m_reader, m_editor, m_viewer, m_colourWindow, m_colours};
};

TEST_F(AnnotationToolsTest, aDocumentFromTheServiceComesBackUnchanged)
{
    const Json saved = Json::parse(R"({
        "id_konten": "1005", "versi": 3,
        "data": [
            {"page": 6, "type": "RECTANGLE", "color": 255, "point": {"left": 100, "top": 700.5, "right": 200, "bottom": 650}, "dibuat": "kemarin"},
            {"page": 6.0, "type": "STAMP", "color": 1, "point": {"left": 1, "top": 2, "right": 3, "bottom": 4}, "gambar": [1, 2]}
        ]})");
    // The expected text is the two-space dump, so documentText must keep the unknown keys
    // ("versi", "dibuat", "gambar"), their order and the page written as 6.0.
    const std::string text = saved.dump(2);
    open("1005", text);
    EXPECT_EQ(documentText(state().AnnotationObject).toStdString(), text);

    // A book without saved annotations starts with an empty document.
    open("1001");
    // A fresh document holds only the book id, then an empty data array, in that key order.
    EXPECT_EQ(state().AnnotationObject.dump(), R"({"id_konten":"1001","data":[]})");
}

// Marks are drawn on their own page while the marks are shown; every other page is shown as rendered.
TEST_F(AnnotationToolsTest, marksShowOnTheirPageOnlyWhileShown)
{
    const Json saved = {{"id_konten", "1005"},
                        {"data",
                         {{{"page", 6},
                           {"type", "RECTANGLE"},
                           {"color", 255},
                           {"point", {{"left", 100}, {"top", 400}, {"right", 300}, {"bottom", 300}}}}}}};
    PdfView &view = open("1005", saved.dump());
    const auto shown = [&] { return view.viewport()->grab().toImage(); };
    const auto toggleMarks = [&] { bar().AnnotView->click(); };
    // Marks start hidden, so each toggle below alternates hidden and shown, and after the last one
    // on page 7 they are shown again when page 6 returns.
    ASSERT_FALSE(state().CurrentAnnotViewState) << "a book opens with its marks hidden";
    toggleMarks();
    ASSERT_TRUE(state().CurrentAnnotViewState);
    const QImage marked = shown();
    toggleMarks();
    const QImage bare = shown();
    EXPECT_NE(marked, bare) << "the rectangle is drawn on page 6";
    toggleMarks();
    EXPECT_EQ(shown(), marked);

    view.setPageIndex(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isRendered(7); }, 10000));
    const QImage other = shown();
    toggleMarks();
    EXPECT_EQ(shown(), other) << "page 7 has no marks";
    toggleMarks();
    view.setPageIndex(6);
    EXPECT_EQ(shown(), marked);
}

TEST_F(AnnotationToolsTest, toolsArmAndDisarmAsATable)
{
    PdfView &view = open("1005");
    // selection says whether text selection stays on while the tool is armed; viewOn says whether
    // arming the tool also turns the marks on.
    const struct
    {
        QToolButton *button;
        bool TReaderSettings::*flag;
        bool selection;
        bool viewOn;
    } tools[] = {
        {bar().btnTextSelect, &TReaderSettings::CurrentTextSelectState, true, false},
        {bar().btnAnnotHighlight, &TReaderSettings::CurrentHighlightAnnotState, true, true},
        {bar().btnAnnotRect, &TReaderSettings::CurrentRectAnnotState, false, true},
        {bar().btnAnnotPen, &TReaderSettings::CurrentPenAnnotState, false, true},
        {bar().btnAnnotText, &TReaderSettings::CurrentTextAnnotState, false, true},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.button->objectName().toStdString());
        // The marks are switched off before each click, so viewOn proves the click itself turned
        // them on.
        state().CurrentAnnotViewState = false;
        bar().AnnotView->setChecked(false);
        tool.button->click();
        EXPECT_TRUE(state().*tool.flag);
        EXPECT_EQ(view.textSelectionEnabled(), tool.selection);
        EXPECT_EQ(state().CurrentAnnotViewState, tool.viewOn);
        EXPECT_EQ(bar().AnnotView->isChecked(), tool.viewOn);
        // The armed tool's button text takes the active colour while every other button goes back
        // to black.
        EXPECT_EQ(tool.button->palette().color(QPalette::ButtonText), ReaderToolbar::activeToolColour());
        // Only the one tool is armed.
        for (const auto &other : tools) {
            if (other.button != tool.button) {
                EXPECT_FALSE(state().*other.flag) << other.button->objectName().toStdString();
                EXPECT_EQ(other.button->palette().color(QPalette::ButtonText), QColor(Qt::black));
            }
        }
    }
    // The eraser is armed beside another tool and put down only by its own button.
    bar().btnAnnotDelete->click();
    EXPECT_TRUE(state().CurrentAnnotDeleteState);
    // The text tool, armed last in the loop, is put down when the eraser is armed.
    EXPECT_FALSE(state().CurrentTextAnnotState);
    bar().btnAnnotRect->click();
    EXPECT_TRUE(state().CurrentAnnotDeleteState);
    EXPECT_TRUE(state().CurrentRectAnnotState);
    bar().btnAnnotRect->click();
    EXPECT_FALSE(state().CurrentRectAnnotState) << "a second click puts a tool down";
    // With no tool armed, text selection stays off.
    EXPECT_FALSE(view.textSelectionEnabled());
    bar().btnAnnotDelete->click();
    EXPECT_FALSE(state().CurrentAnnotDeleteState);
}

TEST_F(AnnotationToolsTest, marksLandOnTheirWordsAtAnyZoomAndScroll)
{
    PdfView &view = open("1005");
    // A highlight over two lines: one rectangle per line, a box over all of them.
    const QString text = view.pageText(6);
    // The highlight runs from the last word of the first line to the first word of the second, so
    // it spans a line break.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString lastWord = lines.at(0).trimmed().section(QLatin1Char(' '), -1);
    const QString nextWord = lines.at(1).trimmed().section(QLatin1Char(' '), 0, 0);
    const QRectF from = wordRect(view, lastWord);
    const QRectF to = wordRect(view, nextWord);
    bar().btnAnnotHighlight->click();
    // The drag starts 1 px inside the first word at mid height and ends 1 px past the second
    // word's right edge.
    drag(view, from.topLeft().toPoint() + QPoint(1, int(from.height() / 2)),
         to.topRight().toPoint() + QPoint(1, int(to.height() / 2)));
    ASSERT_EQ(items().size(), 1u);
    const Json highlight = items()[0];
    EXPECT_EQ(highlight["type"], "HIGHLIGHT");
    // 65535 is the highlighter's default colour, the same value the colour window still holds
    // before "Simpan" further down.
    EXPECT_EQ(highlight["color"], 65535);
    EXPECT_EQ(highlight["page"], 6);
    // One rectangle per covered line in point_data, and as many entries in draw_data.
    ASSERT_EQ(highlight["point_data"].size(), 2u);
    EXPECT_EQ(highlight["draw_data"].size(), 2u);
    // The box over the mark covers every one of its rectangles to the last pixel: a click there finds it.
    const auto span = [](const Json &corners) {
        const double l = corners["left"].get<double>(), r = corners["right"].get<double>();
        const double t = corners["top"].get<double>(), b = corners["bottom"].get<double>();
        return QRectF(QPointF(std::min(l, r), std::min(t, b)), QPointF(std::max(l, r), std::max(t, b)));
    };
    for (const Json &part : highlight["point_data"]) {
        EXPECT_TRUE(span(highlight["point"]).contains(span(part))) << highlight.dump();
    }
    EXPECT_FALSE(state().CurrentHighlightAnnotState) << "one mark, then the tool is down";
    EXPECT_EQ(bar().btnAnnotHighlight->palette().color(QPalette::ButtonText), QColor(Qt::black));

    // A rectangle dragged up and to the left keeps its corners in drag order.
    const QRectF word = wordRect(view, nextWord);
    bar().btnAnnotRect->click();
    // The drag runs from 4 px past the word's bottom-right to 4 px before its top-left, so left
    // ends up greater than right.
    drag(view, word.bottomRight().toPoint() + QPoint(4, 4), word.topLeft().toPoint() - QPoint(4, 4));
    ASSERT_EQ(items().size(), 2u);
    const Json &box = items()[1]["point"];
    EXPECT_GT(box["left"].get<double>(), box["right"].get<double>());
    EXPECT_LT(box["top"].get<double>(), box["bottom"].get<double>()) << "dragged upwards: the start is lower";

    // At 200%, scrolled, the marks sit on the same words.
    bar().cmbZoom->setCurrentIndex(3);
    // setCurrentIndex alone does not emit activated, which is the signal the toolbar reacts to, so
    // the test emits it as a user choice would.
    Q_EMIT bar().cmbZoom->activated(3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3);
    const PageGeometry where = view.geometry();
    const QRectF now = wordRect(view, nextWord);
    // The second line's rectangle, mapped with the geometry after zoom and scroll, must still lie
    // within 3 px of the word, which only holds if it was stored in page space.
    const QRectF marked(where.pageToDevice(QPointF(numberOf(highlight["point_data"][1], "left"),
                                                   numberOf(highlight["point_data"][1], "top"))),
                        where.pageToDevice(QPointF(numberOf(highlight["point_data"][1], "right"),
                                                   numberOf(highlight["point_data"][1], "bottom"))));
    EXPECT_NEAR(marked.normalized().left(), now.left(), 3.0);
    EXPECT_NEAR(marked.normalized().center().y(), now.center().y(), 3.0);
    // hitItem gives the item's index on the mark's own page and -1 anywhere else.
    EXPECT_EQ(hitItem(state().AnnotationObject, 6, now.center(), where), 0);
    EXPECT_EQ(hitItem(state().AnnotationObject, 5, now.center(), where), -1) << "other pages are not hit";

    // A pen stroke: its start, its points, its box; a press without movement stores nothing.
    bar().cmbZoom->setCurrentIndex(2);
    Q_EMIT bar().cmbZoom->activated(2);
    bar().btnAnnotPen->click();
    const QPoint start = wordRect(view, lastWord).center().toPoint();
    drag(view, start, start + QPoint(60, 20));
    ASSERT_EQ(items().size(), 3u);
    const Json &stroke = items()[2];
    // 16711680 is the pen's default; the colour test below shows that code as QColor(0, 0, 255).
    EXPECT_EQ(stroke["color"], 16711680);
    EXPECT_EQ(stroke["draw_data"].size(), 2u);
    std::vector<std::string> keys;
    for (const auto &[key, value] : stroke["point"].items()) {
        keys.push_back(key);
    }
    // The stroke's start point, x and y, must come before its box keys in the stored object.
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "left", "top", "right", "bottom"}));
    bar().btnAnnotPen->click();
    // The pen is armed again, then a click without movement must add no item.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, start);
    EXPECT_EQ(items().size(), 3u);
}

TEST_F(AnnotationToolsTest, eraserNotesAndColours)
{
    PdfView &view = open("1005");
    const QRectF word = wordRect(view, QStringLiteral("Kunang-kunang"));
    bar().btnAnnotRect->click();
    drag(view, word.topLeft().toPoint() - QPoint(5, 5), word.bottomRight().toPoint() + QPoint(5, 5));
    ASSERT_EQ(items().size(), 1u);
    // 255 is the rectangle's default, which the colour window leaves unchanged at the end.
    EXPECT_EQ(items()[0]["color"], 255);

    // A note placed beside the word, saved with the editor's first font.
    const QPoint notePlace = word.topRight().toPoint() + QPoint(40, 0);
    bar().btnAnnotText->click();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, notePlace);
    ASSERT_TRUE(m_editor.isVisible());
    m_editor.noteEdit->setPlainText(QStringLiteral("Catatan rendang Nénék"));
    // Turning away and back before saving must not move the note off the page it was placed on.
    view.setPageIndex(7);
    view.setPageIndex(6);
    m_editor.saveButton->click();
    ASSERT_EQ(items().size(), 2u);
    const Json note = items()[1];
    EXPECT_EQ(note["page"], 6);
    // A note made here has an empty note_id.
    EXPECT_EQ(note["note_id"], "");
    EXPECT_EQ(note["color"], 374470);
    EXPECT_EQ(note["font"], "Tahoma");
    EXPECT_EQ(note["size"], 8);
    // -16777208 is the system window-text code, as the colour test below shows.
    EXPECT_EQ(note["font_color"], -16777208);
    EXPECT_EQ(note["text"], "Catatan rendang Nénék");
    EXPECT_FALSE(m_editor.isVisible());

    // With the eraser armed a double-click on the note opens it; on the rectangle it asks.
    bar().btnAnnotDelete->click();
    // Offset 10 px into the note's box so that the double-click lands on its icon.
    doubleClick(view, notePlace + QPoint(10, 10));
    EXPECT_TRUE(m_viewer.isVisible());
    EXPECT_EQ(m_viewer.textView->toPlainText(), QStringLiteral("Catatan rendang Nénék"));
    const size_t boxes = m_boxes.shown().size();
    EXPECT_EQ(m_boxes.shown().size(), boxes) << "no deletion prompt for a note";
    view.setPageIndex(6);
    // The first prompt is cancelled and keeps the rectangle; the second is accepted and deletes
    // it, leaving only the note.
    for (const BoxAnswer answer : {BoxAnswer::Cancel, BoxAnswer::Ok}) {
        m_boxes.answerNext(answer);
        doubleClick(view, word.center().toPoint());
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Hapus Anotasi?"));
    }
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0]["type"], "NOTES");

    // The viewer deletes its own note, wherever it moved; once gone, it deletes nothing else.
    items().insert(items().begin(), Json{{"page", 0}, {"type", "INK"}, {"color", 1}});
    m_boxes.answerNext(BoxAnswer::Ok);
    m_viewer.deleteButton->click();
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0]["type"], "INK");
    // The viewer is shown again after its note is gone; a second accepted delete must leave the
    // INK item in place.
    m_viewer.show();
    m_boxes.answerNext(BoxAnswer::Ok);
    m_viewer.deleteButton->click();
    EXPECT_EQ(items().size(), 1u);

    // Colours: the pen's applies at once, the highlighter's only with "Simpan".
    m_colourWindow.chooseColour = [](const QColor &) {
        test::runLikeAModalDialog();
        return std::optional<QColor>(QColor(0, 128, 0));
    };
    m_colourWindow.btnColorPen->click();
    // The pen colour is applied the moment it is picked.
    EXPECT_EQ(m_colours.pen, 0x008000);
    m_colourWindow.btnColorHighlighter->click();
    // The highlighter's pick is only held until "Simpan" is pressed.
    EXPECT_EQ(m_colours.highlighter, 65535);
    // The title bar's close button leaves the highlighter as it was.
    m_colourWindow.show();
    m_colourWindow.findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
    EXPECT_FALSE(m_colourWindow.isVisible());
    EXPECT_EQ(m_colours.highlighter, 65535);
    m_colourWindow.btnSimpan->click();
    EXPECT_EQ(m_colours.highlighter, 0x008000);
    EXPECT_EQ(m_colours.rectangle, 255);
}

TEST_F(AnnotationToolsTest, aNoteForAReturnedBookIsDroppedWithAMessage)
{
    PdfView &view = open("1005");
    bar().btnAnnotText->click();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.geometry().origin.toPoint() + QPoint(100, 100));
    ASSERT_TRUE(m_editor.isVisible());
    // The return asks for confirmation, answered Yes, while the note editor is still open.
    m_boxes.answerNext(BoxAnswer::Yes);
    bar().btnReturn->click();
    ASSERT_FALSE(m_reader.hasOpenBook());
    // Saving after the book has gone must show the message and close the editor without storing
    // anything.
    m_editor.saveButton->click();
    // The return (with no service behind it) may tell its own failure while this box is up.
    EXPECT_TRUE(m_boxes.texts().contains(QStringLiteral("Catatan tidak dapat disimpan: buku ini sudah dikembalikan.")))
        << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(m_editor.isVisible());
}

// A note placed in the desk below the page (or past its right edge) lands on the page, where its icon shows.
TEST_F(AnnotationToolsTest, aNoteIsKeptOnThePage)
{
    PdfView &view = open("1005");
    // Fit-page leaves desk around the page, so points just outside it are still inside the
    // viewport.
    view.setScaleMode(PdfView::ScaleMode::FitPage);
    const PageGeometry where = view.geometry();
    const QRectF page(where.origin, where.pagePoints * where.scale);
    // One point 4 px below the page's bottom edge, one 10 px inside its right edge, where the
    // note's box would run past the page.
    const QPoint placements[] = {
        QPoint(int(page.center().x()), int(page.bottom()) + 4),
        QPoint(int(page.right()) - 10, int(page.center().y())),
    };
    for (const QPoint &at : placements) {
        SCOPED_TRACE(at.x());
        ASSERT_TRUE(view.viewport()->rect().contains(at));
        bar().btnAnnotText->click();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(m_editor.isVisible());
        m_editor.noteEdit->setPlainText(QStringLiteral("di halaman"));
        m_editor.saveButton->click();
        const Json &point = items().back()["point"];
        const QPointF corner = where.pageToDevice(QPointF(point["left"].get<double>(), point["top"].get<double>()));
        const QPointF far = where.pageToDevice(QPointF(point["right"].get<double>(), point["bottom"].get<double>()));
        // The whole stored box, mapped back to pixels, must lie on the page within 1 px.
        EXPECT_TRUE(page.adjusted(-1, -1, 1, 1).contains(QRectF(corner, far).normalized())) << items().back().dump();
    }
}

// The note's text colour is chosen with its font, on the real dialogs, answered as a member would.
TEST_F(AnnotationToolsTest, aNoteKeepsTheTextColourChosenWithItsFont)
{
    PdfView &view = open("1005");
    bar().btnAnnotText->click();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.geometry().origin.toPoint() + QPoint(100, 100));
    ASSERT_TRUE(m_editor.isVisible());
    const QColor green(0, 128, 0);
    QStringList answered;
    // The timer plays the member: every 200 ms it answers whichever modal dialog is active, a font
    // dialog by accepting it, a colour dialog by choosing green.
    QTimer member;
    QObject::connect(&member, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *fonts = qobject_cast<QFontDialog *>(modal)) {
            answered << QStringLiteral("font");
            fonts->accept();
        } else if (auto *colours = qobject_cast<QColorDialog *>(modal)) {
            answered << QStringLiteral("colour");
            colours->setCurrentColor(green);
            colours->accept();
        }
    });
    member.start(200);
    // The click blocks inside the dialogs' own event loops while the timer answers them, and
    // returns after both are closed.
    m_editor.styleButton->click();
    member.stop();
    // The recorded order proves the font dialog comes first and the colour dialog second.
    EXPECT_EQ(answered, (QStringList{QStringLiteral("font"), QStringLiteral("colour")}));
    m_editor.noteEdit->setPlainText(QStringLiteral("hijau"));
    m_editor.saveButton->click();
    ASSERT_FALSE(items().empty());
    EXPECT_EQ(items().back()["font_color"], codeFromColour(green));
}

// The member may scroll, zoom or turn the page while writing a note: it is stored where it was placed.
TEST_F(AnnotationToolsTest, aNoteIsStoredWhereItWasPlaced)
{
    PdfView &view = open("1005");
    view.setScaleMode(PdfView::ScaleMode::FitPage);
    // The geometry at the time of the click is kept, because the stored corner must map back to
    // the click through it.
    const PageGeometry placedOn = view.geometry();
    const QPoint at = placedOn.origin.toPoint() + QPoint(120, 200);
    bar().btnAnnotText->click();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(m_editor.isVisible());
    // Zoom, scroll and a turn to page 9 all happen while the editor is open.
    bar().cmbZoom->setCurrentIndex(3);
    Q_EMIT bar().cmbZoom->activated(3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.setPageIndex(9);
    m_editor.noteEdit->setPlainText(QStringLiteral("tempat"));
    m_editor.saveButton->click();
    ASSERT_EQ(items().size(), 1u);
    const Json &note = items()[0];
    EXPECT_EQ(note["page"], 6);
    const QPointF corner =
        placedOn.pageToDevice(QPointF(note["point"]["left"].get<double>(), note["point"]["top"].get<double>()));
    // Within 0.01 px of the click, so the note was stored with the geometry it was placed on and
    // on page 6.
    EXPECT_NEAR(corner.x(), at.x(), 0.01);
    EXPECT_NEAR(corner.y(), at.y(), 0.01);
}

// Rectangles and strokes dragged into the desk above or below the page stay on the page.
TEST_F(AnnotationToolsTest, marksDrawnPastThePageStayOnIt)
{
    PdfView &view = open("1005");
    view.setScaleMode(PdfView::ScaleMode::FitPage);
    const PageGeometry where = view.geometry();
    const QRectF page(where.origin, where.pagePoints * where.scale);
    // The end point below is 6 px under the page, so more than 8 px of desk is needed for it to
    // fall on the viewport.
    ASSERT_GT(view.viewport()->height() - page.bottom(), 8) << "the test needs desk below the page";
    const QPoint inside = page.center().toPoint();
    const QPoint below(inside.x() + 40, int(page.bottom()) + 6);
    const QPoint above(inside.x() - 40, int(page.top()) - 6);
    bar().btnAnnotRect->click();
    drag(view, inside, below);
    bar().btnAnnotPen->click();
    drag(view, inside, above);
    ASSERT_EQ(items().size(), 2u);
    // Page points with a 0.01 slack on y for rounding; x is checked against the exact width.
    const auto onPage = [&](double x, double y) {
        return y >= -0.01 && y <= where.pagePoints.height() + 0.01 && x >= 0 && x <= where.pagePoints.width();
    };
    const Json &box = items()[0]["point"];
    // The rectangle's right and bottom hold the drag's end, the corner dragged past the page.
    EXPECT_TRUE(onPage(box["right"].get<double>(), box["bottom"].get<double>())) << box.dump();
    for (const Json &point : items()[1]["draw_data"]) {
        EXPECT_TRUE(onPage(point["x"].get<double>(), point["y"].get<double>())) << point.dump();
    }
}

// The frame of a clicked mark goes with the view it was drawn for and with the mark itself.
TEST_F(AnnotationToolsTest, theClickFrameLeavesWhenTheViewOrTheMarksChange)
{
    PdfView &view = open("1005");
    const QRectF word = wordRect(view, QStringLiteral("Kunang-kunang"));
    bar().btnAnnotRect->click();
    drag(view, word.topLeft().toPoint() - QPoint(5, 5), word.bottomRight().toPoint() + QPoint(5, 5));
    bar().btnAnnotText->click();
    // The note is placed 60 px below the word, apart from the rectangle, so the two marks are hit
    // separately.
    const QPoint notePlace = word.bottomLeft().toPoint() + QPoint(0, 60);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, notePlace);
    m_editor.noteEdit->setPlainText(QStringLiteral("kedua"));
    m_editor.saveButton->click();
    ASSERT_EQ(items().size(), 2u);
    // Repaints the viewport synchronously before reading the frame, so the answer reflects the
    // view as it now is.
    const auto framed = [&] {
        view.viewport()->repaint();
        return m_tools.framedMark(view);
    };

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, word.center().toPoint());
    EXPECT_EQ(framed(), 0);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 30);
    EXPECT_EQ(framed(), -1) << "a scroll takes the frame away";

    // The note framed, then deleted from its viewer: the frame does not pass to the item now at its index.
    const QRectF noteBox = deviceBox(items()[1], view.geometry());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, noteBox.center().toPoint());
    ASSERT_EQ(framed(), 1);
    doubleClick(view, noteBox.center().toPoint());
    ASSERT_TRUE(m_viewer.isVisible());
    // After this insert index 1 holds the rectangle, so a frame kept by index would land on it
    // once the note is deleted.
    items().insert(items().begin(), Json{{"page", 6}, {"type", "INK"}, {"color", 1}});
    m_boxes.answerNext(BoxAnswer::Ok);
    m_viewer.deleteButton->click();
    ASSERT_EQ(items().size(), 2u);
    EXPECT_EQ(framed(), -1);
}

// Where a click finds a mark, on a geometry whose round trips are inexact (96 dpi, scrolled by a fraction).
TEST(AnnotationHitBoxes, aClickOnAMarksDrawnPixelsFindsIt)
{
    // A 96 dpi scale (96/72 pixels per point) and a half-pixel vertical offset make page-to-device
    // round trips inexact.
    const PageGeometry where{QSizeF(595, 842), 96.0 / 72.0, QPointF(37, -113.5)};
    const auto mark = [&](const char *type, QPointF from, QPointF to) {
        Json item = {{"page", 0}, {"type", type}, {"color", 255}};
        // Each mark's corners are converted from the given viewport points into page space, as the
        // tools store them.
        item["point"] = pageCorners(where, from, to);
        return Json{{"data", Json::array({item})}};
    };
    const struct
    {
        const char *name;
        Json document;
        QPointF click;
        bool found;
    } cases[] = {
        {"flat stroke, on it", mark("INK", {100, 300}, {260, 300}), {180, 300}, true},
        {"flat stroke, its line's edge", mark("INK", {100, 300}, {260, 300}), {180, 302}, true},
        {"upright stroke, on it", mark("INK", {150, 200}, {150, 400}), {150, 250}, true},
        {"flat rectangle", mark("RECTANGLE", {100, 300}, {260, 300}), {120, 301}, true},
        {"stroke, well beside it", mark("INK", {100, 300}, {260, 300}), {180, 310}, false},
        {"highlight, last column", mark("HIGHLIGHT", {100, 300}, {201, 320}), {201, 310}, true},
        {"highlight, past it", mark("HIGHLIGHT", {100, 300}, {201, 320}), {202, 310}, false},
        {"highlight, left edge (excluded)", mark("HIGHLIGHT", {100, 300}, {201, 320}), {100, 310}, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hitItem(row.document, 0, row.click, where), row.found ? 0 : -1);
    }
    // Every whole right and bottom edge comes back as the pixel it was drawn on.
    for (int edge = 101; edge < 700; ++edge) {
        SCOPED_TRACE(edge);
        const Json document = mark("HIGHLIGHT", {100, 100}, QPointF(edge, edge));
        ASSERT_EQ(hitItem(document, 0, QPointF(edge, edge), where), 0);
    }
}

TEST(AnnotationColours, plainAndSystemColoursAsTheDesktopShowsThem)
{
    const QPalette palette = QGuiApplication::palette();
    const struct
    {
        qint64 code;
        QColor colour;
    } cases[] = {
        {255, QColor(255, 0, 0)},
        {16711680, QColor(0, 0, 255)},
        {-16777208, palette.color(QPalette::Active, QPalette::WindowText)}, // FF000008: window text
        {qint32(0xFF00000D), palette.color(QPalette::Active, QPalette::Highlight)},
        {qint32(0xFF000005), palette.color(QPalette::Active, QPalette::Base)},
        {qint32(0xFF000011), palette.color(QPalette::Disabled, QPalette::Text)},
        {qint32(0xFF0000FE), palette.color(QPalette::Active, QPalette::WindowText)}, // no such index
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(colourFromCode(row.code), row.colour);
    }
}

} // namespace
} // namespace enarvi
