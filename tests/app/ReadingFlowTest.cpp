// Borrowing, reading and returning books end to end: real PDFs from the demo service in the real reader.
#include "LibraryFixture.h"
#include "LiveBoxes.h"
#include "reader/CopyCitation.h"
#include "reader/PdfView.h"
#include "reader/ReaderPanel.h"
#include "reader/ReaderToolbar.h"
#include "service/OrveloLib.h"
#include "service/Outbox.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace enarvi {
namespace {

// A one-page PDF whose standard security handler accepts no empty password.
std::string passwordProtectedPdf()
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') + "> /U <" + std::string(64, 'B') + "> >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
           "<00112233445566778899AABBCCDDEEFF>] >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class ReadingFlow : public test::LibraryFixture
{
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // Timers are driven by hand: a tick is a call, not a second.
        reader().setTickInterval(3600 * 1000);
        QObject::connect(&reader(), &TReaderPanel::taskCompleted,
                         [this](const QString &name) { ++m_readerDone[name]; });
        QObject::connect(&controller(), &LibraryController::openingEnded, [this] { ++m_openingsEnded; });
        signInToHome();
        m_service.clearRequests();
    }

    TReaderPanel &reader() { return main().reader(); }
    ReaderToolbar &bar() { return reader().toolbar(); }
    QTabWidget &tabs() { return *reader().pageControl(); }
    PdfView *view(int slot) { return reader().viewOf(slot); }
    TReaderSettings &state(int slot) { return *reader().stateOf(slot); }

    // Reads a book from a chart page (or a sentence result), as the member does, and waits for the
    // opening to end, opened or not.
    void read(const QString &id, const QVariantList &more = {}, const QString &message = QStringLiteral("bacaSection"))
    {
        const int before = m_openingsEnded;
        QVariantList arguments{id};
        arguments += more;
        controller().ProcessMessageReceived(message == QLatin1String("bacaSection") ? 6 : 7, message, arguments);
        ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > before; }));
    }

    void returnActiveBook(BoxAnswer answer = BoxAnswer::Yes)
    {
        const int before = m_readerDone.value(QStringLiteral("bookReturn"));
        m_boxes.answerNext(answer);
        bar().btnReturn->click();
        if (answer == BoxAnswer::Yes) {
            ASSERT_TRUE(test::processUntil([&] { return m_readerDone.value(QStringLiteral("bookReturn")) > before; }));
        }
    }

    std::vector<std::string> bodies(const std::string &path)
    {
        std::vector<std::string> found;
        for (const auto &request : m_service.requests()) {
            if (request.path == path) {
                found.push_back(request.body);
            }
        }
        return found;
    }

    // A movement as the window system delivers it, wherever the pointer happens to be.
    static void moveMouseOver(PdfView &book, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, at, book.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(book.viewport(), &move);
    }

    int visibleTabs()
    {
        int count = 0;
        for (int i = 0; i < tabs().count(); ++i) {
            count += tabs().isTabVisible(i);
        }
        return count;
    }

    void expectNothingLeft()
    {
        EXPECT_EQ(reader().OpenBookCount, 0);
        EXPECT_TRUE(reader().OpenBooks.empty());
        EXPECT_TRUE(reader().ReaderStates.empty());
        EXPECT_EQ(visibleTabs(), 0);
        EXPECT_FALSE(reader().hasOpenBook());
    }

    QHash<QString, int> m_readerDone;
    int m_openingsEnded = 0;
};

TEST_F(ReadingFlow, borrowFromTheDetailPageTurnPagesZoomAndReturn)
{
    ASSERT_TRUE(completes(QStringLiteral("detail"),
                          [&] { LibraryFixture::view(1).eval(QStringLiteral("app.detail('1005'); true")); }));
    ASSERT_TRUE(LibraryFixture::view(3).waitForPage(QStringLiteral("detail.html")));
    ASSERT_TRUE(completes(QStringLiteral("readPermission"),
                          [&] { EXPECT_TRUE(LibraryFixture::view(3).click(QStringLiteral(".btn-baca"))); }));

    EXPECT_EQ(main().currentView(), &reader());
    ASSERT_NE(view(0), nullptr);
    EXPECT_TRUE(tabs().isTabVisible(0));
    EXPECT_EQ(tabs().tabText(0), QStringLiteral("Resep Masakan Nénék: Rendang && Soto")) << "shown with its &";
    EXPECT_EQ(bar().edPage->text(), QStringLiteral("1/20"));
    EXPECT_EQ(bar().cmbZoom->currentIndex(), 2);
    EXPECT_TRUE(bar().CheckAutoPage->isChecked());
    EXPECT_TRUE(view(0)->AutoPageChange);
    EXPECT_EQ(view(0)->zoomPercent(), 100);
    EXPECT_EQ(reader().OpenBookCount, 1);
    EXPECT_EQ(state(0).TextCopyObject.dump(), R"({"id_konten":"1005","data":[]})");
    EXPECT_EQ(state(0).AnnotationObject.dump(), R"({"id_konten":"1005","data":[]})");
    EXPECT_EQ(bodies("/pc/orv/buku-1005.pdf").size(), 1u);
    EXPECT_EQ(bodies("/api/wl/requestBaca").size(), 1u);

    // Paging: nothing before the first page or after the last; the box shows the service's total.
    bar().btnPrevious->click();
    EXPECT_EQ(view(0)->pageIndex(), 0);
    bar().btnNext->click();
    bar().btnNext->click();
    EXPECT_EQ(view(0)->pageIndex(), 2);
    EXPECT_EQ(bar().edPage->text(), QStringLiteral("3/20"));
    EXPECT_EQ(state(0).CurrentPage, QStringLiteral("3/20"));
    view(0)->setPageIndex(view(0)->pageCount() - 1);
    bar().btnNext->click();
    EXPECT_EQ(view(0)->pageIndex(), view(0)->pageCount() - 1);

    const struct
    {
        int index;
        PdfView::ScaleMode mode;
        qreal percent;
    } zooms[] = {{0, PdfView::ScaleMode::FitPage, 100},
                 {1, PdfView::ScaleMode::FitWidth, 100},
                 {3, PdfView::ScaleMode::Zoom, 200},
                 {2, PdfView::ScaleMode::Zoom, 100}};
    for (const auto &zoom : zooms) {
        bar().cmbZoom->setCurrentIndex(zoom.index);
        Q_EMIT bar().cmbZoom->activated(zoom.index);
        EXPECT_EQ(view(0)->scaleMode(), zoom.mode) << zoom.index;
        EXPECT_EQ(view(0)->zoomPercent(), zoom.percent) << zoom.index;
        EXPECT_EQ(state(0).CurrentZoomIndex, zoom.index);
    }

    // No keeps the book; Yes sends the zero-based page and both documents, indented.
    returnActiveBook(BoxAnswer::No);
    EXPECT_EQ(reader().OpenBookCount, 1);
    EXPECT_TRUE(state(0).TimerIdle->isActive());
    view(0)->setPageIndex(9);
    returnActiveBook();
    expectNothingLeft();
    ASSERT_EQ(bodies("/api/wl/bookReturn").size(), 1u);
    EXPECT_NE(bodies("/api/wl/bookReturn")[0].find("page_index=9"), std::string::npos);
    const std::string emptyDocument = "{\n  \"id_konten\": \"1005\",\n  \"data\": []\n}";
    EXPECT_EQ(bodies("/api/wl/saveAnotasi"), std::vector<std::string>{emptyDocument});
    EXPECT_EQ(bodies("/api/wl/copyText"), std::vector<std::string>{emptyDocument});

    // The service remembers the page: Yes goes there, No stays on the first page.
    for (const auto &[answer, page, box] :
         {std::tuple{BoxAnswer::Yes, 9, "10/20"}, std::tuple{BoxAnswer::No, 0, "1/20"}}) {
        m_boxes.answerNext(answer);
        read(QStringLiteral("1005"));
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Lanjut ke halaman terakhir yang anda baca?"));
        ASSERT_NE(view(0), nullptr);
        EXPECT_EQ(view(0)->pageIndex(), page);
        EXPECT_EQ(bar().edPage->text(), QLatin1String(box));
        EXPECT_EQ(topBrowser(), 6) << "a read from a chart shows the charts in the library view";
        if (answer == BoxAnswer::Yes) {
            view(0)->setPageIndex(9);
        }
        returnActiveBook();
    }
}

TEST_F(ReadingFlow, threeBooksKeepTheirOwnToolbarStateAndSlots)
{
    for (const char *id : {"1001", "1002", "1003"}) {
        read(QString::fromLatin1(id));
    }
    ASSERT_EQ(reader().OpenBookCount, 3);
    EXPECT_EQ(visibleTabs(), 3);

    // Each tab gets its own page, zoom entry, search word and scroll mode.
    const struct
    {
        int page;
        int zoom;
        const char *word;
        bool autoPage;
    } settings[] = {{1, 0, "rumah", false}, {4, 3, "kancil", true}, {2, 1, "", false}};
    for (int slot = 0; slot < 3; ++slot) {
        tabs().setCurrentIndex(slot);
        view(slot)->setPageIndex(settings[slot].page);
        bar().cmbZoom->setCurrentIndex(settings[slot].zoom);
        Q_EMIT bar().cmbZoom->activated(settings[slot].zoom);
        state(slot).CurrentSearchKeyWord = QString::fromLatin1(settings[slot].word);
        if (bar().CheckAutoPage->isChecked() != settings[slot].autoPage) {
            bar().CheckAutoPage->click();
        }
    }
    EXPECT_EQ(view(1)->zoomPercent(), 200);
    EXPECT_EQ(view(0)->scaleMode(), PdfView::ScaleMode::FitPage) << "a zoom in one tab leaves the others";
    for (int slot : {1, 0, 2, 1}) {
        tabs().setCurrentIndex(slot);
        const auto &expected = settings[slot];
        EXPECT_EQ(bar().edPage->text().section(QLatin1Char('/'), 0, 0).toInt(), expected.page + 1) << slot;
        EXPECT_EQ(bar().cmbZoom->currentIndex(), expected.zoom) << slot;
        EXPECT_EQ(bar().edSearch->text(), QString::fromLatin1(expected.word)) << slot;
        EXPECT_EQ(bar().CheckAutoPage->isChecked(), expected.autoPage) << slot;
        EXPECT_EQ(view(slot)->AutoPageChange, expected.autoPage) << slot;
    }

    // A fourth book is refused before anything is downloaded.
    m_service.clearRequests();
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1004")});
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Anda melebihi batas baca sebanyak 3 Buku"));
    EXPECT_TRUE(m_service.requests().empty());

    // Closing is refused while a book is open.
    EXPECT_FALSE(main().close());
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum menutup aplikasi ini"));

    // The middle slot freed is the next one taken; a book already open is refused at once.
    tabs().setCurrentIndex(1);
    returnActiveBook();
    EXPECT_EQ(reader().OpenBookCount, 2);
    EXPECT_FALSE(tabs().isTabVisible(1));
    m_service.clearRequests();
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1001")});
    EXPECT_TRUE(test::processUntil(
        [&] { return m_boxes.texts().last().startsWith(QStringLiteral("Error Exception #1098 : ")); }));
    EXPECT_TRUE(bodies("/pc/orv/buku-1001.pdf").empty());
    read(QStringLiteral("1004"));
    ASSERT_NE(reader().bookOf(reader().tabSheet(1)), nullptr);
    EXPECT_EQ(reader().bookOf(reader().tabSheet(1))->id, QStringLiteral("1004"));

    for (int slot : {0, 1, 2}) {
        tabs().setCurrentIndex(slot);
        returnActiveBook();
    }
    expectNothingLeft();
}

TEST_F(ReadingFlow, aSentenceResultOpensAtItsPageWithTheKeywordMarked)
{
    controller().SentenceKeyword = QStringLiteral("kunang-kunang");
    read(QStringLiteral("1005"), {QStringLiteral("6")}, QStringLiteral("bacaKalimat"));
    ASSERT_NE(view(0), nullptr);
    EXPECT_EQ(view(0)->pageIndex(), 6);
    EXPECT_EQ(bar().edPage->text(), QStringLiteral("7/20"));
    EXPECT_EQ(bar().edSearch->text(), QStringLiteral("kunang-kunang"));
    EXPECT_FALSE(view(0)->highlightRects().isEmpty());
    EXPECT_EQ(topBrowser(), 7);
    EXPECT_EQ(main().currentView(), &reader());
    EXPECT_TRUE(bar().btnNext->isEnabled());
    returnActiveBook();
    // Nothing of the returned book stays in the toolbar, and what needs a book waits for the next one.
    EXPECT_TRUE(bar().edPage->text().isEmpty());
    EXPECT_TRUE(bar().edSearch->text().isEmpty());
    for (QWidget *control : std::initializer_list<QWidget *>{bar().btnReturn, bar().btnNext, bar().edSearch,
                                                             bar().btnAnnotPen, bar().cmbZoom}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
}

TEST_F(ReadingFlow, searchInTheBookPageByPageWithoutWrapping)
{
    read(QStringLiteral("1005"));
    ASSERT_NE(view(0), nullptr);
    const auto searchDone = [&] { return m_readerDone.value(QStringLiteral("searchWorker")); };
    const auto search = [&](QToolButton *button) {
        const int before = searchDone();
        button->click();
        return test::processUntil([&] { return searchDone() > before; });
    };

    // The word is on the pages with indices 2, 6 and 11, once in capitals; the box holds it in lower case.
    view(0)->setPageIndex(2);
    bar().edSearch->setText(QStringLiteral("kunang-kunang"));
    const struct
    {
        QToolButton *button;
        int page;
    } steps[] = {{bar().btnSearchNext, 6},     {bar().btnSearchNext, 11},    {bar().btnSearchNext, 11},
                 {bar().btnSearchPrevious, 6}, {bar().btnSearchPrevious, 2}, {bar().btnSearchPrevious, 2}};
    for (const auto &step : steps) {
        const size_t boxes = m_boxes.shown().size();
        ASSERT_TRUE(search(step.button));
        EXPECT_EQ(view(0)->pageIndex(), step.page);
        if (m_boxes.shown().size() > boxes) {
            EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Tidak Ditemukan"));
            EXPECT_EQ(m_boxes.shown().back().buttons, BoxButtons::Yes);
        } else {
            EXPECT_EQ(view(0)->highlightRects().size(), 1) << step.page;
        }
    }
    EXPECT_EQ(m_boxes.texts().count(QStringLiteral("Tidak Ditemukan")), 2);
    EXPECT_EQ(state(0).CurrentSearchKeyWord, QStringLiteral("kunang-kunang"));

    // On the last page nothing is searched and nothing is said.
    view(0)->setPageIndex(view(0)->pageCount() - 1);
    const size_t boxes = m_boxes.shown().size();
    ASSERT_TRUE(search(bar().btnSearchNext));
    EXPECT_EQ(m_boxes.shown().size(), boxes);

    // A part of a word finds its page but marks nothing there.
    view(0)->setPageIndex(2);
    bar().edSearch->setText(QStringLiteral("unang-kun"));
    ASSERT_TRUE(search(bar().btnSearchNext));
    EXPECT_EQ(view(0)->pageIndex(), 6);
    EXPECT_TRUE(view(0)->highlightRects().isEmpty());

    // Emptying the box clears the marks; Enter in an empty box does nothing.
    bar().edSearch->setText(QStringLiteral("kunang-kunang"));
    view(0)->highlight(QStringLiteral("kunang-kunang"), false, true);
    EXPECT_FALSE(view(0)->highlightRects().isEmpty());
    bar().edSearch->clear();
    EXPECT_TRUE(view(0)->highlightRects().isEmpty());
    const int before = searchDone();
    QTest::keyClick(bar().edSearch, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(searchDone(), before);

    // One search of either kind at a time: while this scan runs a second click and a catalogue search
    // are refused, and while a catalogue search runs the buttons do nothing.
    view(0)->setPageIndex(0);
    bar().edSearch->setText(QStringLiteral("tidakadadibuku"));
    const qsizetype boxesBefore = m_boxes.texts().size();
    QTest::keyClick(bar().edSearch, Qt::Key_Return);
    bar().btnSearchNext->click();
    controller().ProcessMessageReceived(7, QStringLiteral("searching"),
                                        {QStringLiteral("rendang"), QStringLiteral("Semua")});
    // The scan may end, and say so, while this box is still up.
    EXPECT_EQ(m_boxes.texts().value(boxesBefore),
              QStringLiteral("Harap Tunggu..Sedang Memproses Pencarian Sebelumnya"));
    ASSERT_TRUE(test::processUntil([&] { return searchDone() == before + 1; }));
    QTest::qWait(200);
    EXPECT_EQ(searchDone(), before + 1) << "the second click was ignored";
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Tidak Ditemukan"));
    controller().searchRunningFlag()->store(true);
    bar().btnSearchNext->click();
    QTest::qWait(100);
    EXPECT_EQ(searchDone(), before + 1);
    controller().searchRunningFlag()->store(false);
    returnActiveBook();
}

TEST_F(ReadingFlow, copyPutsTheCitationOnTheClipboardAndRecordsThePassage)
{
    QStringList clipboard;
    reader().setClipboard([&](const QString &text) { clipboard.append(text); });
    read(QStringLiteral("1005"));
    ASSERT_NE(view(0), nullptr);
    PdfView &book = *view(0);
    book.setPageIndex(4);
    book.setTextSelectionEnabled(true);
    test::processUntil([&] { return book.isRendered(4); });

    // Drags across a run of the page text, from its first character to its last.
    const auto select = [&](const QString &from, const QString &to) {
        const QString text = book.pageText(book.pageIndex());
        const int start = int(text.indexOf(from));
        const int end = int(text.indexOf(to, start)) + int(to.size());
        const QList<QRectF> first = book.textRects(book.pageIndex(), start, 1);
        const QList<QRectF> last = book.textRects(book.pageIndex(), end - 1, 1);
        const PageGeometry where = book.geometry();
        const QRectF a = where.pageToDevice(first.first());
        const QRectF b = where.pageToDevice(last.last());
        QTest::mousePress(book.viewport(), Qt::LeftButton, {}, QPoint(int(a.left()) + 1, int(a.center().y())));
        QTest::mouseMove(book.viewport(), QPoint(int(b.right()) + 2, int(b.center().y())));
        QTest::mouseRelease(book.viewport(), Qt::LeftButton, {}, QPoint(int(b.right()) + 2, int(b.center().y())));
    };
    const auto copy = [&](Qt::KeyboardModifiers modifiers) { QTest::keyRelease(&book, Qt::Key_C, modifiers); };

    select(QStringLiteral("Bumbu"), QStringLiteral("lezat!"));
    copy(Qt::ControlModifier);
    ASSERT_EQ(clipboard.size(), 1);
    EXPECT_EQ(clipboard.last(),
              QStringLiteral("Judul : Resep Masakan Nénék: Rendang & Soto\r\nPenulis : Ibu Sisca Soewitomo\r\n"
                             "Penerbit : Republika\r\nTahun Terbit : 2003\r\nHalaman : 4\r\n"
                             "Frase : Bumbu rendang Nénék: kelapa, cabai, serai — lezat!"));
    // Again from the same page with Ctrl+Shift: the clipboard again, the document once.
    copy(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard.size(), 2);
    copy(Qt::ShiftModifier);
    EXPECT_EQ(clipboard.size(), 2) << "C without Ctrl copies nothing";
    ASSERT_EQ(state(0).TextCopyObject["data"].size(), 1u);
    EXPECT_EQ(state(0).TextCopyObject["data"][0]["text"], "Bumbu rendang Nénék: kelapa, cabai, serai — lezat!");

    // Two lines are joined without anything between them.
    book.setPageIndex(6);
    test::processUntil([&] { return book.isRendered(6); });
    const QString text = book.pageText(6);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QString firstLine = lines.at(0).trimmed();
    const QString secondLine = lines.at(1).trimmed();
    select(firstLine.section(QLatin1Char(' '), -2), secondLine.section(QLatin1Char(' '), 0, 1));
    copy(Qt::ControlModifier);
    const std::string joined = state(0).TextCopyObject["data"].back()["text"];
    EXPECT_EQ(state(0).TextCopyObject["data"].back()["page"], "6");
    EXPECT_EQ(joined.find('\n'), std::string::npos);
    EXPECT_NE(joined.find(firstLine.section(QLatin1Char(' '), -1).toStdString()), std::string::npos) << joined;
    EXPECT_NE(joined.find(secondLine.section(QLatin1Char(' '), 0, 0).toStdString()), std::string::npos) << joined;
    returnActiveBook();
    ASSERT_EQ(bodies("/api/wl/copyText").size(), 1u);
    EXPECT_NE(bodies("/api/wl/copyText")[0].find("Nénék: kelapa, cabai, serai — lezat!"), std::string::npos);

    // A journal is recorded but never put on the clipboard; its first pages carry Roman labels.
    read(QStringLiteral("1014"));
    ASSERT_NE(view(0), nullptr);
    const int before = int(clipboard.size());
    view(0)->setPageIndex(1);
    QTest::keyRelease(view(0), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard.size(), before);
    ASSERT_EQ(state(0).TextCopyObject["data"].size(), 1u);
    EXPECT_EQ(state(0).TextCopyObject["data"][0]["page"], "I");
    EXPECT_EQ(state(0).TextCopyObject["data"][0]["text"], "") << "nothing selected: an empty passage";
    returnActiveBook();
}

TEST_F(ReadingFlow, timersReportReadingAndReturnIdleBooksOnly)
{
    read(QStringLiteral("1001"));
    read(QStringLiteral("1002"));
    ASSERT_EQ(reader().OpenBookCount, 2);
    const auto tick = [&](int slot, QTimer *timer, int times) {
        for (int i = 0; i < times; ++i) {
            reader().TimerTick(timer);
        }
        (void)slot;
    };
    const auto reportsDone = [&] { return m_readerDone.value(QStringLiteral("Update")); };

    // Every 301st tick of the status timer reports "1" and the timer goes on afterwards.
    tick(0, state(0).TimerChecking, 300);
    EXPECT_TRUE(bodies("/api/wl/updateReadStatus").empty());
    tick(0, state(0).TimerChecking, 1);
    EXPECT_FALSE(state(0).TimerChecking->isActive()) << "stands still while the report is out";
    ASSERT_TRUE(test::processUntil([&] { return reportsDone() == 1; }));
    ASSERT_EQ(bodies("/api/wl/updateReadStatus").size(), 1u);
    EXPECT_NE(bodies("/api/wl/updateReadStatus")[0].find("status=1"), std::string::npos)
        << bodies("/api/wl/updateReadStatus")[0];
    EXPECT_TRUE(state(0).TimerChecking->isActive());

    // Mouse movement before the limit starts the count again; after it, nothing helps.
    tick(0, state(0).TimerIdle, 1799);
    tabs().setCurrentIndex(0);
    moveMouseOver(*view(0), QPoint(50, 50));
    EXPECT_EQ(state(0).IdleTime, 0);
    tick(0, state(0).TimerIdle, 1801);
    EXPECT_EQ(state(0).ReadStatus, 0);
    EXPECT_FALSE(state(0).TimerIdle->isActive());
    moveMouseOver(*view(0), QPoint(70, 70));
    EXPECT_EQ(state(0).ReadStatus, 0);

    // The report of the idle book (in a background tab) returns it; the other book stays.
    tabs().setCurrentIndex(1);
    m_service.clearRequests();
    tick(0, state(0).TimerChecking, 301);
    ASSERT_TRUE(test::processUntil([&] { return reportsDone() == 2; }));
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_NE(bodies("/api/wl/updateReadStatus").at(0).find("status=0"), std::string::npos);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Buku otomatis kembali ke rak , karena telah mencapai waktu idle selama 30-menit"));
    EXPECT_FALSE(tabs().isTabVisible(0));
    EXPECT_TRUE(tabs().isTabVisible(1));
    EXPECT_EQ(reader().OpenBookCount, 1);
    EXPECT_EQ(reader().OpenBooks.count(QStringLiteral("1002")), 1u);
    EXPECT_TRUE(bodies("/api/wl/bookReturn").empty()) << "the status report told the service";
    EXPECT_TRUE(bodies("/api/wl/saveAnotasi").empty()) << "no marks made: the service has the document already";
    EXPECT_EQ(bodies("/api/wl/copyText").size(), 1u);
    returnActiveBook();
}

// A loan whose saved marks are missing or unreadable still opens: no file is an empty document, and a file
// that cannot be read as one is told of once and replaced by what the member marks from now on.
TEST_F(ReadingFlow, missingOrUnreadableSavedMarksDoNotKeepTheBookClosed)
{
    read(QStringLiteral("1001"));
    Json mark = {{"page", 0}, {"type", "NOTES"}, {"text", "catatanLama"}, {"point", {0, 0, 10, 10}}};
    state(0).AnnotationObject["data"].push_back(mark);
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));

    demo::Fault missing;
    missing.status = 404;
    demo::Fault notObject;
    notObject.rawText = "[1, 2]";
    const struct
    {
        const char *name;
        demo::Fault fault;
        bool told;
    } cases[] = {{"no such file", missing, false}, {"not an annotation document", notObject, true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_service.faults().set("/api/wl/fileAnotasi/501-1001.json", row.fault);
        const size_t boxesBefore = m_boxes.shown().size();
        read(QStringLiteral("1001"));
        ASSERT_EQ(reader().OpenBookCount, 1);
        EXPECT_EQ(state(0).AnnotationObject["data"], Json::array());
        EXPECT_EQ(main().currentView(), &reader());
        ASSERT_EQ(m_boxes.shown().size(), boxesBefore + (row.told ? 1 : 0));
        if (row.told) {
            EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Catatan tersimpan untuk buku ini")));
        }
        // What the member marks now is kept as usual.
        mark["text"] = "catatanBaru";
        state(0).AnnotationObject["data"].push_back(mark);
        m_service.faults().clear();
        returnActiveBook();
        ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
        const auto saved = m_service.state().annotation("501", "1001");
        ASSERT_TRUE(saved.has_value());
        EXPECT_NE(saved->dump().find("catatanBaru"), std::string::npos);
    }
}

TEST_F(ReadingFlow, refusalsAndBadBooksLeaveNothingBehind)
{
    // A saved annotation document for 1001 first, so its next loan fetches one.
    read(QStringLiteral("1001"));
    returnActiveBook();

    const auto bookFile = [](const char *id) { return std::string("/pc/orv/buku-") + id + ".pdf"; };
    demo::Fault truncated;
    truncated.body = "truncated";
    demo::Fault reset;
    reset.body = "reset";
    demo::Fault empty;
    empty.body = "empty";
    demo::Fault missing;
    missing.status = 404;
    demo::Fault notPdf;
    notPdf.rawText = "Ini bukan PDF";
    demo::Fault locked;
    locked.rawText = passwordProtectedPdf();
    // Saved marks that cannot be had just now: the loan waits for a later try rather than lose them.
    demo::Fault busy;
    busy.status = 503;
    const struct
    {
        const char *id;
        std::string path;
        demo::Fault fault;
        const char *box;
        bool granted;
    } cases[] = {
        {"1010", "", {}, "Maaf, stok buku sedang habis. Silakan coba lagi nanti.", false},
        {"1002", bookFile("1002"), empty, "Jaringan Error dengan Status : 200", false},
        {"1002", bookFile("1002"), missing, "Jaringan Error dengan Status : 404", false},
        {"1002", bookFile("1002"), reset, "Request Error #671: ", false},
        {"1002", bookFile("1002"), notPdf, "Error Exception #1287 : The book file is not a readable PDF document",
         true},
        {"1002", bookFile("1002"), truncated, "Error Exception #1287 : ", true},
        {"1002", bookFile("1002"), locked, "Error Exception #1287 : The book is protected by a password", true},
        {"1001", "/api/wl/fileAnotasi/501-1001.json", busy,
         "Error Exception #1287 : The saved annotations could not be fetched: ", true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.box);
        m_service.faults().clear();
        if (!testCase.path.empty()) {
            m_service.faults().set(testCase.path, testCase.fault);
        }
        m_service.clearRequests();
        const size_t boxesBefore = m_boxes.shown().size();
        read(QString::fromLatin1(testCase.id));
        ASSERT_TRUE(test::processUntil([&] { return m_boxes.shown().size() > boxesBefore; }));
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QString::fromUtf8(testCase.box)))
            << m_boxes.texts().last().toStdString();
        ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
        expectNothingLeft();
        // A granted loan goes back at once; a refused or failed download never asked for one.
        EXPECT_EQ(bodies("/api/wl/bookReturn").size(), testCase.granted ? 1u : 0u);
        EXPECT_EQ(bodies("/api/wl/requestBaca").size(), testCase.granted || testCase.path.empty() ? 1u : 0u);
    }
    m_service.faults().clear();
    // Afterwards a book opens as usual and the window can close once it is returned.
    read(QStringLiteral("1002"));
    EXPECT_EQ(reader().OpenBookCount, 1);
    returnActiveBook();
}

// The service's hostile replies, to the loan and to the return of a book. A loan that comes back
// readable opens the book; anything else ends in one box, with nothing left behind. A return the service
// does not confirm tells the member and sends nothing more; a confirmed one sends both documents.
TEST_F(ReadingFlow, hostileRepliesToLoansAndReturnsEndInTheirHandling)
{
    const Json grant = {
        {"code", "200"}, {"msg", "OK"}, {"id_baca", "pinjam"}, {"page_index", 0}, {"file_anotasi", "0"}};
    Json numeric = grant;
    numeric["code"] = 200;
    const Json nulls = {
        {"code", "200"}, {"msg", nullptr}, {"id_baca", nullptr}, {"page_index", nullptr}, {"file_anotasi", nullptr}};
    Json padded = grant;
    padded["padding"] = std::string(50u << 20, 'x');
    const auto raw = [](const Json &body, int status = 0, int dripMs = 0) {
        demo::Fault fault;
        fault.rawBody = body;
        fault.status = status;
        fault.dripMs = dripMs;
        return fault;
    };
    const auto broken = [](const char *body) {
        demo::Fault fault;
        fault.body = body;
        return fault;
    };
    demo::Fault authFailed;
    authFailed.code = "500";
    authFailed.msg = "Auth Failed";
    // A loan reply that cannot be used is refused; one whose annotation address cannot be used is
    // refused after the loan was granted, and the loan goes back at once.
    enum class Loan { Opens, Refused, GivenBack };
    const struct
    {
        const char *name;
        demo::Fault fault;
        Loan loan;
        bool returnConfirmed;
    } cases[] = {
        {"empty body", broken("empty"), Loan::Refused, false},
        {"white-space body", broken("blank"), Loan::Refused, false},
        {"not JSON", broken("malformed"), Loan::Refused, false},
        {"JSON array", broken("array"), Loan::Refused, false},
        {"code absent", raw({{"msg", "tanpa kode"}}), Loan::Refused, false},
        {"code a number", raw(numeric), Loan::Opens, true},
        {"nulls where text is read", raw(nulls), Loan::GivenBack, true},
        {"50 MB body", raw(padded), Loan::Opens, true},
        {"slow drip", raw(grant, 0, 20), Loan::Opens, true},
        {"reset mid-body", broken("reset"), Loan::Refused, false},
        {"HTTP 500 with a JSON body", raw(grant, 500), Loan::Refused, false},
        {"account in use elsewhere", authFailed, Loan::Refused, false},
    };
    // Boxes other than the return's question, shown since `from`.
    const auto boxesSince = [this](size_t from) {
        std::vector<test::ShownBox> found;
        const auto shown = m_boxes.shown();
        for (size_t i = from; i < shown.size(); ++i) {
            if (shown[i].kind != BoxKind::Confirmation) {
                found.push_back(shown[i]);
            }
        }
        return found;
    };
    const auto settled = [this] { return test::processUntil([this] { return !reader().uploadsPending(); }); };
    // Every case borrows books of its own: a loan the service granted behind a broken reply stays open.
    int book = 1011;
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const bool signsOut = testCase.fault.msg == std::optional<std::string>("Auth Failed");

        m_service.faults().clear();
        read(QString::number(book++));
        ASSERT_EQ(reader().OpenBookCount, 1);
        m_service.faults().set("/api/wl/bookReturn", testCase.fault);
        m_service.clearRequests();
        size_t from = m_boxes.shown().size();
        returnActiveBook();
        ASSERT_TRUE(settled());
        expectNothingLeft();
        EXPECT_EQ(boxesSince(from).size(), testCase.returnConfirmed ? 0u : 1u) << "the return";
        EXPECT_EQ(bodies("/api/wl/saveAnotasi").size(), testCase.returnConfirmed ? 1u : 0u);
        EXPECT_EQ(bodies("/api/wl/copyText").size(), testCase.returnConfirmed ? 1u : 0u);

        m_service.faults().clear();
        m_service.faults().set("/api/wl/requestBaca", testCase.fault);
        m_service.clearRequests();
        from = m_boxes.shown().size();
        read(QString::number(book++));
        if (testCase.loan == Loan::Opens) {
            EXPECT_EQ(reader().OpenBookCount, 1) << "the loan";
            EXPECT_TRUE(boxesSince(from).empty());
            m_service.faults().clear();
            // The service never lent under the loan number the fault stood in for: it says so.
            returnActiveBook();
        } else {
            // The loan given back is still on its way when the box has closed: counted once it is sent.
            ASSERT_TRUE(settled());
            const auto boxes = boxesSince(from);
            ASSERT_EQ(boxes.size(), 1u) << "the loan";
            if (signsOut) {
                EXPECT_EQ(boxes[0].text, kWordingD);
            }
            EXPECT_EQ(bodies("/api/wl/bookReturn").size(), testCase.loan == Loan::GivenBack ? 1u : 0u);
        }
        ASSERT_TRUE(settled());
        expectNothingLeft();
    }
}

TEST_F(ReadingFlow, theLoadingPageShowsTheDownloadsProgress)
{
    // The permission is held back, so the loading page stays while the figure is read. The hold outlasts
    // what a slow, sanitised run takes to read it: once it ends, the book opens and the page goes.
    fault("/api/wl/requestBaca", {{"delay_ms", 15000}});
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1005")});
    ASSERT_TRUE(test::processUntil([&] { return m_completed.value(QStringLiteral("bookDownload")) == 1; }));
    EXPECT_TRUE(test::processUntil([&] {
        return LibraryFixture::view(3)
                   .eval(QStringLiteral("(document.getElementById('progress') || {}).textContent || ''"))
                   .toString()
                   .startsWith(QStringLiteral("Mengunduh buku")) &&
               topBrowser() == 3;
    }));
    EXPECT_EQ(m_openingsEnded, 0) << "the figure was read while the book was still on its way";
    ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded == 1; }));
    returnActiveBook();
}

TEST_F(ReadingFlow, aRefusedReturnTellsTheMemberAndSendsNothingMore)
{
    read(QStringLiteral("1003"));
    fault("/api/wl/bookReturn", {{"code", "400"}, {"msg", "Peminjaman tidak ditemukan"}});
    m_service.clearRequests();
    returnActiveBook();
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Peminjaman tidak ditemukan"));
    EXPECT_EQ(bodies("/api/wl/bookReturn").size(), 1u);
    EXPECT_TRUE(bodies("/api/wl/saveAnotasi").empty());
    EXPECT_TRUE(bodies("/api/wl/copyText").empty());
    expectNothingLeft();
}

// The boxes below are the program's real ones, clicked after a moment as a member does: meanwhile the
// search's end, the status report and deferred deletions all run under the open box.
TEST_F(ReadingFlow, aSearchThatFindsNothingIsAnsweredOnALiveBoxAndTheBookStillGoesBack)
{
    read(QStringLiteral("1005"));
    ASSERT_NE(view(0), nullptr);
    view(0)->setPageIndex(0);
    bar().edSearch->setText(QStringLiteral("tidakadadibuku"));
    {
        test::LiveBoxes live;
        live.answer(QMessageBox::Yes);
        const int before = m_readerDone.value(QStringLiteral("searchWorker"));
        bar().btnSearchNext->click();
        ASSERT_TRUE(test::processUntil(
            [&] { return live.allAnswered() && m_readerDone.value(QStringLiteral("searchWorker")) > before; }));
        EXPECT_EQ(live.answered(), QStringList{QStringLiteral("Tidak Ditemukan")});
        EXPECT_TRUE(live.allPlainText());
    }
    EXPECT_EQ(view(0)->pageIndex(), 0);
    m_service.clearRequests();
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_EQ(bodies("/api/wl/bookReturn").size(), 1u);
    EXPECT_EQ(bodies("/api/wl/saveAnotasi").size(), 1u);
    EXPECT_EQ(bodies("/api/wl/copyText").size(), 1u);
    expectNothingLeft();
}

TEST_F(ReadingFlow, aBookReturnedByItsStatusReportWhileTheReturnQuestionIsOpenIsNotReturnedTwice)
{
    read(QStringLiteral("1001"));
    ASSERT_NE(view(0), nullptr);
    for (int i = 0; i <= 1800; ++i) {
        reader().TimerTick(state(0).TimerIdle);
    }
    ASSERT_EQ(state(0).ReadStatus, 0);
    // The report that ends the loan is slow: it completes while the member reads the question.
    fault("/api/wl/updateReadStatus", {{"delay_ms", 800}});
    for (int i = 0; i <= 300; ++i) {
        reader().TimerTick(state(0).TimerChecking);
    }
    m_service.clearRequests();
    {
        test::LiveBoxes live;
        live.answer(QMessageBox::Ok, [&] { return reader().OpenBookCount == 0; });
        live.answer(QMessageBox::Yes);
        bar().btnReturn->click();
        ASSERT_TRUE(test::processUntil([&] { return live.allAnswered(); }));
        EXPECT_EQ(live.answered(),
                  (QStringList{
                      QStringLiteral("Buku otomatis kembali ke rak , karena telah mencapai waktu idle selama 30-menit"),
                      QStringLiteral("Selesai dan kembalikan Buku Ini?")}));
    }
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_TRUE(bodies("/api/wl/bookReturn").empty()) << "the status report ended the loan";
    EXPECT_EQ(bodies("/api/wl/copyText").size(), 1u);
    expectNothingLeft();
}

// Two read clicks before anything visible happens: one loan, opened with the saved annotations, which
// the return then sends back whole.
TEST_F(ReadingFlow, aSecondReadClickWhileTheBookOpensIsIgnored)
{
    read(QStringLiteral("1001"));
    ASSERT_NE(view(0), nullptr);
    Json note = Json::object();
    note["page"] = 0;
    note["type"] = "NOTES";
    note["text"] = "catatanTersimpan42";
    note["point"] = Json::array({0, 0, 10, 10});
    state(0).AnnotationObject["data"].push_back(note);
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));

    m_service.clearRequests();
    // The loan takes a moment, as over a real network: both clicks land before anything changes on screen.
    fault("/api/wl/requestBaca", {{"delay_ms", 400}});
    const size_t boxesBefore = m_boxes.shown().size();
    const int before = m_openingsEnded;
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1001")});
    QTest::qWait(50);
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1001")});
    ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > before; }));
    QTest::qWait(300);
    EXPECT_EQ(m_openingsEnded, before + 1);
    EXPECT_EQ(bodies("/api/wl/requestBaca").size(), 1u);
    EXPECT_EQ(m_boxes.shown().size(), boxesBefore) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(reader().OpenBookCount, 1);
    EXPECT_NE(state(0).AnnotationObject.dump().find("catatanTersimpan42"), std::string::npos);

    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    ASSERT_EQ(bodies("/api/wl/saveAnotasi").size(), 1u);
    EXPECT_NE(bodies("/api/wl/saveAnotasi")[0].find("catatanTersimpan42"), std::string::npos);
}

// A sentence-result read whose detail fails leaves nothing for the next, plain read.
TEST_F(ReadingFlow, aFailedSentenceReadLeavesNothingForTheNextOpening)
{
    controller().SentenceKeyword = QStringLiteral("kunang-kunang");
    fault("/api/wl/detailKonten", {{"code", "404"}, {"msg", "Konten tidak ditemukan"}});
    read(QStringLiteral("1005"), {QStringLiteral("6")}, QStringLiteral("bacaKalimat"));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Konten tidak ditemukan"));
    EXPECT_FALSE(controller().openingUnderWay());
    m_service.faults().clear();
    read(QStringLiteral("1005"));
    ASSERT_NE(view(0), nullptr);
    EXPECT_EQ(view(0)->pageIndex(), 0);
    EXPECT_TRUE(view(0)->highlightRects().isEmpty());
    EXPECT_EQ(main().currentView(), &reader());
    returnActiveBook();
}

// Nothing the member writes is lost: the marks go with every status report, so they are at the service
// before the loan can end by itself (or the program be killed), and the copied passages go once with the
// idle return.
TEST_F(ReadingFlow, marksAreSavedWithTheStatusReportAndTheIdleReturnLosesNothing)
{
    read(QStringLiteral("1001"));
    ASSERT_NE(view(0), nullptr);
    const auto savedAtService = [&]() -> std::string {
        const auto saved = m_service.state().annotation("501", "1001");
        return saved ? saved->dump() : std::string();
    };
    const auto report = [&] {
        const int before = m_readerDone.value(QStringLiteral("Update"));
        for (int i = 0; i <= 300; ++i) {
            reader().TimerTick(state(0).TimerChecking);
        }
        return test::processUntil([&] { return m_readerDone.value(QStringLiteral("Update")) > before; });
    };
    Json mark = Json::object();
    mark["page"] = 0;
    mark["type"] = "RECTANGLE";
    mark["text"] = "tandaPertama";
    state(0).AnnotationObject["data"].push_back(mark);

    // A report after a mark saves it first: what survives the program being killed now.
    m_service.clearRequests();
    ASSERT_TRUE(report());
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/wl/saveAnotasi", "/api/wl/updateReadStatus"}));
    EXPECT_NE(savedAtService().find("tandaPertama"), std::string::npos);
    // Nothing changed since: the next report is the report alone.
    m_service.clearRequests();
    ASSERT_TRUE(report());
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/wl/updateReadStatus"}));

    // More marks and a copied passage, then the member leaves the book for half an hour.
    mark["text"] = "tandaKedua";
    state(0).AnnotationObject["data"].push_back(mark);
    recordCopy(state(0).TextCopyObject, QStringLiteral("Halaman 1"), QStringLiteral("kutipanSatuKali"));
    for (int i = 0; i <= 1800; ++i) {
        reader().TimerTick(state(0).TimerIdle);
    }
    m_service.clearRequests();
    ASSERT_TRUE(report());
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"/api/wl/saveAnotasi", "/api/wl/updateReadStatus", "/api/wl/copyText"}));
    EXPECT_NE(bodies("/api/wl/updateReadStatus").at(0).find("status=0"), std::string::npos);
    EXPECT_NE(savedAtService().find("tandaKedua"), std::string::npos);
    EXPECT_NE(savedAtService().find("tandaPertama"), std::string::npos);
    const Json copies = m_service.state().snapshot().value("copies", Json::array());
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(),
                            [](const Json &copy) { return copy.dump().find("kutipanSatuKali") != std::string::npos; }),
              1);
    expectNothingLeft();
}

// A return that does not reach the service keeps the loan and both documents in the member's outbox;
// once the service is back, the next pass sends all three and empties it.
TEST_F(ReadingFlow, aReturnThatDoesNotGetThroughIsSentAgainFromTheOutbox)
{
    const struct
    {
        const char *name;
        nlohmann::json fault;
    } cases[] = {
        {"server error", {{"status", 500}, {"unprocessed", true}}},
        {"connection reset", {{"body", "reset"}, {"unprocessed", true}}},
    };
    const Outbox outbox(Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501")));
    int book = 1021;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string bookId = std::to_string(book++);
        read(QString::fromStdString(bookId));
        ASSERT_EQ(reader().OpenBookCount, 1);
        Json mark = Json::object();
        mark["page"] = 0;
        mark["type"] = "HIGHLIGHT";
        mark["text"] = "tandaTertunda";
        state(0).AnnotationObject["data"].push_back(mark);
        recordCopy(state(0).TextCopyObject, QStringLiteral("Halaman 2"), QStringLiteral("kutipanTertunda"));

        fault("/api/wl/bookReturn", row.fault);
        const size_t boxesBefore = m_boxes.shown().size();
        returnActiveBook();
        ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
        expectNothingLeft();
        ASSERT_EQ(m_boxes.shown().size(), boxesBefore + 2) << m_boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Pengembalian buku belum terkirim")));
        const std::vector<OutboxItem> waiting = outbox.load();
        ASSERT_EQ(waiting.size(), 3u);
        EXPECT_EQ(waiting[0].kind, OutboxItem::Kind::BookReturn);
        EXPECT_EQ(waiting[1].kind, OutboxItem::Kind::Annotations);
        EXPECT_EQ(waiting[2].kind, OutboxItem::Kind::CopyText);
        EXPECT_EQ(m_service.state().openLoans(bookId), 1) << "the service never heard of the return";

        // The service comes back; within the retry period everything arrives, once.
        m_service.faults().clear();
        m_service.clearRequests();
        controller().outboxSender().setInterval(300);
        ASSERT_TRUE(test::processUntil([&] { return outbox.isEmpty(); }, std::chrono::seconds(20)));
        controller().outboxSender().setInterval(3600 * 1000);
        ASSERT_TRUE(test::processUntil([&] { return !controller().outboxSender().passRunning(); }));
        EXPECT_EQ(m_service.state().openLoans(bookId), 0);
        const auto saved = m_service.state().annotation("501", bookId);
        ASSERT_TRUE(saved.has_value());
        EXPECT_NE(saved->dump().find("tandaTertunda"), std::string::npos);
        EXPECT_EQ(bodies("/api/wl/bookReturn").size(), 1u);
        EXPECT_EQ(bodies("/api/wl/saveAnotasi").size(), 1u);
        EXPECT_EQ(bodies("/api/wl/copyText").size(), 1u);
        EXPECT_EQ(m_boxes.shown().size(), boxesBefore + 2) << "nothing refused, nothing more to say";
    }
}

// The reader at the keyboard, wherever the focus is inside it: each key against what it does to the page,
// the zoom, the focus or the open book.
TEST_F(ReadingFlow, theReaderAtTheKeyboard)
{
    read(QStringLiteral("1002"));
    read(QStringLiteral("1005"));
    ASSERT_EQ(tabs().currentIndex(), 1);
    // Keys go to the active window, as the member's do.
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main(), 5000));
    PdfView &book = *view(1);
    const auto scrolled = [&book] { return book.verticalScrollBar()->value(); };
    const auto searchDone = [&] { return m_readerDone.value(QStringLiteral("searchWorker")); };
    bar().edSearch->setText(QStringLiteral("kunang-kunang"));
    struct Step
    {
        const char *name;
        QWidget *focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"End", &book, Qt::Key_End, Qt::NoModifier, [&] { return book.pageIndex() == 19; }},
        {"Home", &book, Qt::Key_Home, Qt::NoModifier, [&] { return book.pageIndex() == 0; }},
        {"Ctrl+End on the toolbar", bar().btnNext, Qt::Key_End, Qt::ControlModifier,
         [&] { return book.pageIndex() == 19; }},
        {"Ctrl+Home", &book, Qt::Key_Home, Qt::ControlModifier, [&] { return book.pageIndex() == 0; }},
        {"Space", &book, Qt::Key_Space, Qt::NoModifier, [&] { return book.pageIndex() > 0 || scrolled() > 0; }},
        {"Shift+Space", &book, Qt::Key_Space, Qt::ShiftModifier,
         [&] { return book.pageIndex() == 0 && scrolled() == 0; }},
        {"Ctrl+F", &book, Qt::Key_F, Qt::ControlModifier,
         [&] { return bar().edSearch->hasFocus() && bar().edSearch->selectedText() == bar().edSearch->text(); }},
        {"Home in the search box moves its cursor only", bar().edSearch, Qt::Key_Home, Qt::NoModifier,
         [&] { return bar().edSearch->cursorPosition() == 0 && book.pageIndex() == 0; }},
        {"F3", bar().edSearch, Qt::Key_F3, Qt::NoModifier, [&] { return book.pageIndex() == 2; }},
        {"F3 again", &book, Qt::Key_F3, Qt::NoModifier, [&] { return book.pageIndex() == 6; }},
        {"Shift+F3", &book, Qt::Key_F3, Qt::ShiftModifier, [&] { return book.pageIndex() == 2; }},
        {"Ctrl+Minus", &book, Qt::Key_Minus, Qt::ControlModifier, [&] { return bar().cmbZoom->currentIndex() == 1; }},
        {"Ctrl+Plus", &book, Qt::Key_Plus, Qt::ControlModifier, [&] { return bar().cmbZoom->currentIndex() == 2; }},
        {"Ctrl+Plus again", bar().cmbZoom, Qt::Key_Plus, Qt::ControlModifier,
         [&] { return bar().cmbZoom->currentIndex() == 3 && state(1).CurrentZoomIndex == 3; }},
        {"Ctrl+0", &book, Qt::Key_0, Qt::ControlModifier, [&] { return bar().cmbZoom->currentIndex() == 2; }},
        {"Ctrl+Tab", &book, Qt::Key_Tab, Qt::ControlModifier,
         [&] { return tabs().currentIndex() == 0 && bar().edPage->text() == state(0).CurrentPage; }},
        {"Ctrl+Shift+Tab", view(0), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         [&] { return tabs().currentIndex() == 1 && bar().edSearch->text() == QStringLiteral("kunang-kunang"); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int searches = searchDone();
        step.focus->setFocus();
        QTest::keyClick(step.focus, step.key, step.modifiers);
        if (step.key == Qt::Key_F3) {
            ASSERT_TRUE(test::processUntil([&] { return searchDone() > searches; }));
        }
        EXPECT_TRUE(test::processUntil(step.done, std::chrono::seconds(5)));
    }

    // Ctrl+wheel zooms a step, keeping the point under the pointer where it was.
    ASSERT_EQ(bar().cmbZoom->currentIndex(), 2);
    const QPointF pointer(book.viewport()->width() * 0.52, book.viewport()->height() * 0.4);
    const QPointF onPage = book.geometry().deviceToPage(pointer);
    QWheelEvent zoomIn(pointer, book.viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(book.viewport(), &zoomIn);
    EXPECT_EQ(bar().cmbZoom->currentIndex(), 3);
    const QPointF after = book.geometry().pageToDevice(onPage);
    // Down the page there is room to scroll: the point stays. Across, a page narrower than the view stays
    // centred.
    EXPECT_LE(std::abs(after.y() - pointer.y()), 2.0);
    if (book.horizontalScrollBar()->maximum() > 0) {
        EXPECT_LE(std::abs(after.x() - pointer.x()), 2.0);
    }

    // Keys are reading: each one the reader handles starts the idle time over, as the pointer does.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_F3}) {
        SCOPED_TRACE(key);
        state(1).IdleTime = 1200;
        book.setFocus();
        QTest::keyClick(&book, key);
        EXPECT_EQ(state(1).IdleTime, 0);
    }
    // Space on a button or check box reached with Tab presses that control and leaves the page alone.
    const int pageBefore = book.pageIndex();
    const bool autoPage = bar().CheckAutoPage->isChecked();
    book.setFocus();
    for (int presses = 0; QApplication::focusWidget() != bar().CheckAutoPage; ++presses) {
        ASSERT_LT(presses, 40) << "reached by Tab";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_NE(bar().CheckAutoPage->isChecked(), autoPage);
    EXPECT_EQ(state(1).AutoPageChange, bar().CheckAutoPage->isChecked()) << "as a click would";
    EXPECT_EQ(book.pageIndex(), pageBefore);
    bar().CheckAutoPage->click();

    // Escape takes down an armed tool, as its button would.
    bar().btnAnnotHighlight->click();
    ASSERT_TRUE(state(1).CurrentHighlightAnnotState);
    book.setFocus();
    QTest::keyClick(&book, Qt::Key_Escape);
    EXPECT_FALSE(state(1).CurrentHighlightAnnotState);
    EXPECT_FALSE(bar().toolTip().isEmpty()) << "the toolbar lists the keys";
    returnActiveBook();
    returnActiveBook();
}

// What a screen reader finds on every toolbar control and header button.
TEST_F(ReadingFlow, everyControlHasANameAndADescriptionForScreenReaders)
{
    const struct
    {
        QWidget *control;
        const char *name;
    } controls[] = {
        {bar().btnReturn, "Selesai baca"},
        {bar().btnInfo, "Info buku"},
        {bar().cmbZoom, "Zoom"},
        {bar().CheckAutoPage, "Scroll otomatis"},
        {bar().btnPrevious, "Halaman sebelumnya"},
        {bar().edPage, "Nomor halaman"},
        {bar().btnNext, "Halaman berikutnya"},
        {bar().btnTextSelect, "Pilih teks"},
        {bar().AnnotView, "Tampilkan anotasi"},
        {bar().btnAnnotSettings, "Warna anotasi"},
        {bar().btnAnnotHighlight, "Highlight"},
        {bar().btnAnnotRect, "Anotasi kotak"},
        {bar().btnAnnotPen, "Anotasi pulpen"},
        {bar().btnAnnotText, "Anotasi komentar"},
        {bar().btnAnnotDelete, "Hapus anotasi"},
        {bar().edSearch, "Cari kata"},
        {bar().btnSearchPrevious, "Cari sebelumnya"},
        {bar().btnSearchNext, "Cari berikutnya"},
        {main().findChild<QWidget *>(QStringLiteral("btnLibrary")), "Daftar Buku"},
        {main().findChild<QWidget *>(QStringLiteral("btnReader")), "Reader Buku"},
        {main().findChild<QWidget *>(QStringLiteral("btnHelp")), "Bantuan"},
        {main().findChild<QWidget *>(QStringLiteral("btnAbout")), "Tentang Aplikasi"},
    };
    for (const auto &row : controls) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.control, nullptr);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row.control);
        ASSERT_NE(accessible, nullptr);
        QString name = accessible->text(QAccessible::Name);
        // A list's name is its current entry; what it is for comes from the label it is tied to.
        if (qobject_cast<QComboBox *>(row.control)) {
            const auto labels = accessible->relations(QAccessible::Label);
            ASSERT_FALSE(labels.isEmpty());
            name = labels.first().first->text(QAccessible::Name);
        }
        EXPECT_EQ(name, QString::fromUtf8(row.name));
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
    }
}

// A chart stays clickable while a read is under way. A look at another row's details meanwhile changes
// nothing about the read: the book lent, the file opened, the tab and the marks saved are all the book read.
TEST_F(ReadingFlow, theBookThatOpensIsTheBookThatWasRead)
{
    fault("/pc/orv/buku-1002.pdf", {{"delay_ms", 1200}});
    const int before = m_openingsEnded;
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1002")});
    ASSERT_TRUE(test::processUntil([&] { return controller().downloadRunning(); }));
    ASSERT_TRUE(completes(QStringLiteral("detail"), [&] {
        controller().ProcessMessageReceived(6, QStringLiteral("detailFromChart"), {QStringLiteral("1003")});
    }));
    ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > before; }));

    ASSERT_EQ(reader().OpenBookCount, 1);
    EXPECT_TRUE(reader().isOpen(QStringLiteral("1002")));
    EXPECT_EQ(m_service.state().openLoans("1002"), 1);
    EXPECT_EQ(m_service.state().openLoans("1003"), 0);
    ASSERT_EQ(bodies("/api/wl/requestBaca").size(), 1u);
    EXPECT_NE(bodies("/api/wl/requestBaca")[0].find("1002"), std::string::npos);
    EXPECT_EQ(view(0)->pageCount(), 25) << "the file of the book read";
    Json mark = {{"page", 0}, {"type", "NOTES"}, {"text", "tandaBuku1002"}, {"point", {0, 0, 10, 10}}};
    state(0).AnnotationObject["data"].push_back(mark);
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_EQ(m_service.state().openLoans("1002"), 0);
    const auto saved = m_service.state().annotation("501", "1002");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->dump().find("tandaBuku1002"), std::string::npos);
    EXPECT_FALSE(m_service.state().annotation("501", "1003").has_value());

    // The detail page the member looked at lends its own book, not the one read from the chart.
    ASSERT_TRUE(LibraryFixture::view(3).waitForPage(QStringLiteral("detail.html")));
    m_service.clearRequests();
    const int second = m_openingsEnded;
    controller().ProcessMessageReceived(3, QStringLiteral("baca"), {});
    ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > second; }));
    EXPECT_TRUE(reader().isOpen(QStringLiteral("1003")));
    returnActiveBook();
}

// A read that comes to no loan leaves the member where it started: the chart or the sentence results, with
// their links, or the book's own page.
TEST_F(ReadingFlow, aFailedReadShowsTheViewItStartedFrom)
{
    ASSERT_TRUE(completes(QStringLiteral("chartContentRequest"),
                          [&] { LibraryFixture::view(1).eval(QStringLiteral("app.topChart(); true")); }));
    ASSERT_TRUE(LibraryFixture::view(6).waitForPage(QStringLiteral("topChart.html")));
    ASSERT_TRUE(completes(QStringLiteral("SearchRequest"), [&] {
        LibraryFixture::view(1).eval(QStringLiteral("app.searching('kunang', 'Kalimat'); true"));
    }));
    ASSERT_TRUE(LibraryFixture::view(7).waitForPage(QStringLiteral("search_kalimat_result.html")));

    demo::Fault missing;
    missing.status = 404;
    const struct
    {
        const char *name;
        const char *message;
        QVariantList arguments;
        int origin;
        const char *page;
        const char *failingPath;
        demo::Fault fault;
    } cases[] = {
        {"out of stock on a chart", "bacaSection", {QStringLiteral("1010")}, 6, "topChart.html", "", {}},
        {"no file on a chart",
         "bacaSection",
         {QStringLiteral("1002")},
         6,
         "topChart.html",
         "/pc/orv/buku-1002.pdf",
         missing},
        {"no file from a sentence",
         "bacaKalimat",
         {QStringLiteral("1005"), QStringLiteral("6")},
         7,
         "search_kalimat_result.html",
         "/pc/orv/buku-1005.pdf",
         missing},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        m_service.faults().clear();
        if (*row.failingPath) {
            m_service.faults().set(row.failingPath, row.fault);
        }
        main().ShowView(row.origin);
        const size_t boxesBefore = m_boxes.shown().size();
        const int before = m_openingsEnded;
        controller().ProcessMessageReceived(row.origin, QString::fromLatin1(row.message), row.arguments);
        ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > before; }));
        EXPECT_EQ(m_boxes.shown().size(), boxesBefore + 1);
        EXPECT_EQ(reader().OpenBookCount, 0);
        EXPECT_NE(main().currentView(), &reader());
        EXPECT_EQ(topBrowser(), row.origin);
        ASSERT_TRUE(LibraryFixture::view(row.origin).waitForPage(QString::fromLatin1(row.page)));
        EXPECT_GT(LibraryFixture::view(row.origin).eval(QStringLiteral("$('.list-chart-row a').length")).toInt(), 0);
    }
}

// Marks that still wait in the outbox are newer than the service's copy: a new loan of the book starts from
// them, and its first save sends them in place of the waiting document.
TEST_F(ReadingFlow, aNewLoanStartsFromTheMarksWaitingInTheOutbox)
{
    const Outbox outbox(Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501")));
    Json waiting = emptyBookDocument(QStringLiteral("1004"));
    waiting["data"].push_back({{"page", 0}, {"type", "NOTES"}, {"text", "masihMenunggu"}, {"point", {0, 0, 9, 9}}});
    ASSERT_TRUE(outbox.add({OutboxItem::annotations(QStringLiteral("1004"), documentText(waiting))}));

    read(QStringLiteral("1004"));
    ASSERT_EQ(reader().OpenBookCount, 1);
    EXPECT_NE(state(0).AnnotationObject.dump().find("masihMenunggu"), std::string::npos);

    m_service.clearRequests();
    const int reports = m_readerDone.value(QStringLiteral("Update"));
    for (int i = 0; i <= 300; ++i) {
        reader().TimerTick(state(0).TimerChecking);
    }
    ASSERT_TRUE(test::processUntil([&] { return m_readerDone.value(QStringLiteral("Update")) > reports; }));
    const auto saved = m_service.state().annotation("501", "1004");
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->dump().find("masihMenunggu"), std::string::npos);
    EXPECT_FALSE(outbox.waitingAnnotations(QStringLiteral("1004"))) << "the loan's save took its place";
    returnActiveBook();
}

// The window stays while the service may be lending a book: no loan is left open behind a closed program.
TEST_F(ReadingFlow, closingWhileTheLoanIsAskedForWaitsForTheBook)
{
    fault("/api/wl/requestBaca", {{"delay_ms", 800}});
    const int before = m_openingsEnded;
    controller().ProcessMessageReceived(6, QStringLiteral("bacaSection"), {QStringLiteral("1002")});
    ASSERT_TRUE(test::processUntil([&] { return controller().loanRequestOut(); }));
    EXPECT_FALSE(main().close());
    EXPECT_EQ(m_boxes.texts().last(), kClosingWhileLendingText);
    ASSERT_TRUE(test::processUntil([&] { return m_openingsEnded > before; }));
    ASSERT_EQ(reader().OpenBookCount, 1);
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_TRUE(main().close());
    EXPECT_EQ(m_service.state().openLoans("1002"), 0);
}

// The service refused the session of a return ("Auth Failed": the account is in use elsewhere), not the
// member's documents: they wait in the outbox, and the member is told in plain words.
TEST_F(ReadingFlow, aReturnRefusedForTheSessionKeepsTheMarksAndPassages)
{
    read(QStringLiteral("1006"));
    state(0).AnnotationObject["data"].push_back(
        {{"page", 0}, {"type", "NOTES"}, {"text", "catatanSesi"}, {"point", {0, 0, 9, 9}}});
    recordCopy(state(0).TextCopyObject, QStringLiteral("Halaman 1"), QStringLiteral("kutipanSesi"));
    fault("/api/wl/bookReturn", {{"code", "500"}, {"msg", "Auth Failed"}, {"unprocessed", true}});
    returnActiveBook();
    ASSERT_TRUE(test::processUntil([&] { return !reader().uploadsPending(); }));
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Layanan perpustakaan menolak pengembalian")));
    const std::vector<OutboxItem> waiting =
        Outbox(Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501"))).load();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].kind, OutboxItem::Kind::Annotations);
    EXPECT_TRUE(waiting[0].body.contains(QStringLiteral("catatanSesi")));
    EXPECT_EQ(waiting[1].kind, OutboxItem::Kind::CopyText);
    EXPECT_TRUE(waiting[1].body.contains(QStringLiteral("kutipanSesi")));
}

// The idle return ends the loan at the service in every case: a "still reading" report that is out when the
// idle limit comes is followed by the "0" report before the book leaves the reader, and a "0" report that
// does not get through waits in the outbox until the service is back.
TEST_F(ReadingFlow, theIdleReturnAlwaysEndsTheLoanAtTheService)
{
    const Outbox outbox(Outbox::fileFor(QString::fromStdString(m_service.baseUrl()), QStringLiteral("501")));
    const auto statuses = [&] {
        std::vector<std::string> found;
        for (const std::string &body : bodies("/api/wl/updateReadStatus")) {
            found.push_back(body.substr(body.find("status=")));
        }
        return found;
    };
    const auto reachIdleLimit = [&] {
        for (int i = 0; i <= 1800; ++i) {
            reader().TimerTick(state(0).TimerIdle);
        }
    };
    const auto startReport = [&] {
        for (int i = 0; i <= 300; ++i) {
            reader().TimerTick(state(0).TimerChecking);
        }
    };

    // The limit comes while "1" is out.
    read(QStringLiteral("1007"));
    fault("/api/wl/updateReadStatus", {{"delay_ms", 600}});
    m_service.clearRequests();
    startReport();
    ASSERT_TRUE(test::processUntil([&] { return !m_service.requests().empty(); }));
    reachIdleLimit();
    ASSERT_TRUE(test::processUntil([&] { return reader().OpenBookCount == 0; }));
    EXPECT_EQ(statuses(), (std::vector<std::string>{"status=1", "status=0"}));
    EXPECT_EQ(m_service.state().openLoans("1007"), 0);

    // The "0" report does not get through.
    m_service.faults().clear();
    read(QStringLiteral("1008"));
    fault("/api/wl/updateReadStatus", {{"status", 503}, {"unprocessed", true}});
    reachIdleLimit();
    startReport();
    ASSERT_TRUE(test::processUntil([&] { return reader().OpenBookCount == 0 && !reader().uploadsPending(); }));
    ASSERT_EQ(outbox.load().size(), 1u);
    EXPECT_EQ(outbox.load()[0].kind, OutboxItem::Kind::ReadStatus);
    EXPECT_EQ(m_service.state().openLoans("1008"), 1);
    m_service.faults().clear();
    controller().outboxSender().signedIn();
    ASSERT_TRUE(test::processUntil([&] { return outbox.isEmpty(); }));
    EXPECT_EQ(m_service.state().openLoans("1008"), 0);
}

} // namespace
} // namespace enarvi
