/*
 * Produces a book's PDF from the catalogue's generated page text and keeps one copy per book id.
 * BookFiles::pdf takes a lock, renders on the first request for a book, and hands every caller the
 * same shared bytes. renderBookPdf writes A5 pages into a memory buffer: the title on the first
 * page, the generated text of each page, and its label in the footer.
 */
#include "DemoPdf.h"

#include <QBuffer>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace enarvi::demo {

BookFiles::BookFiles(const DemoCatalog &catalog)
    : m_catalog(catalog)
{
}

std::shared_ptr<const std::string> BookFiles::pdf(const Json &book)
{
    const std::string id = book.at("id_konten").get<std::string>();
    // One lock for rendering as well: QPainter on a PDF is cheap enough, and a book asked for twice at
    // once is then rendered only once.
    std::lock_guard lock(m_mutex);
    // Cached entries are never removed, so each book is rendered at most once for the life of this
    // object.
    auto &slot = m_cache[id];
    if (!slot) {
        // Rendering happens under the lock. A second request for the same book, or for any other
        // book, waits until this render ends.
        slot = std::make_shared<const std::string>(renderBookPdf(m_catalog, book));
    }
    return slot;
}

std::string renderBookPdf(const DemoCatalog &catalog, const Json &book)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this block. Leaving it ends painting and completes the
        // PDF in the buffer before the bytes are copied out below.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(144);
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(QString::fromStdString(book.value("judul", std::string())));
        writer.setCreator(QStringLiteral("eNarvi demo library service"));
        QPainter painter(&writer);
        QFont heading(QStringLiteral("DejaVu Serif"));
        heading.setPointSize(14);
        heading.setBold(true);
        QFont body(QStringLiteral("DejaVu Serif"));
        body.setPointSize(10);
        QFont footer(QStringLiteral("DejaVu Sans"));
        footer.setPointSize(8);

        // The viewport is the printable area inside the 15 mm margins, in device units at 144 dpi.
        const QRect area = painter.viewport();
        const int pages = DemoCatalog::pageCount(book);
        for (int index = 0; index < pages; ++index) {
            if (index > 0) {
                writer.newPage();
            }
            QString text = QString::fromStdString(catalog.pageText(book, index));
            // The bottom 40 units are kept free for the footer label, so body text cannot run into
            // it.
            QRect textArea = area.adjusted(0, 0, 0, -40);
            if (index == 0) {
                painter.setFont(heading);
                const QString title = QString::fromStdString(book.value("judul", std::string()));
                const QRect used = painter.boundingRect(textArea, Qt::TextWordWrap, title);
                painter.drawText(textArea, Qt::TextWordWrap, title);
                // Body text on the first page starts 30 units below the wrapped title's bounding
                // box. Long titles therefore push the text down.
                textArea.setTop(used.bottom() + 30);
            }
            painter.setFont(body);
            painter.drawText(textArea, Qt::TextWordWrap, text);
            painter.setFont(footer);
            painter.drawText(area, Qt::AlignBottom | Qt::AlignHCenter,
                             QString::fromStdString(DemoCatalog::pageLabel(book, index)));
        }
    }
    return bytes.toStdString();
}

} // namespace enarvi::demo
