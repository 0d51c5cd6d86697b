// The page-text helper: reads a book's PDF from standard input and writes the text of pages
// [first, end) to standard output, last page first, one frame each. The reader starts it so that a
// second process reads the book's text alongside its own: the PDF engine serialises every call
// within one process. The book never touches the disk on the way.
#include "PageTextFrames.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_UNIX
    // What the member is looking at comes first: the reader's own process renders it.
    setpriority(PRIO_PROCESS, 0, 10);
#endif
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    bool firstOk = false;
    bool endOk = false;
    const int first = arguments.at(1).toInt(&firstOk);
    const int end = arguments.at(2).toInt(&endOk);

    QFile input;
    QFile output;
    if (!firstOk || !endOk || !input.open(stdin, QIODevice::ReadOnly) || !output.open(stdout, QIODevice::WriteOnly)) {
        return 2;
    }
    QByteArray book = input.readAll();
    QBuffer buffer(&book);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready) {
        return 1;
    }
    for (int page = std::min(end, document.pageCount()) - 1; page >= std::max(0, first); --page) {
        const QByteArray frame = enarvi::pageTextFrame(page, document.getAllText(page).text());
        // The reader closes the pipe once it has every page: that ends us here.
        if (output.write(frame) != frame.size() || !output.flush()) {
            return 0;
        }
    }
    return 0;
}
