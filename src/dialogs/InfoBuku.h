#pragma once

#include "reader/DetailBook.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace enarvi {

// The open book's data and its bibliography entry in six styles, each saved to an HTML file.
class TFormInfoBuku final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormInfoBuku)

public:
    explicit TFormInfoBuku(QWidget *parent = nullptr);

    // Shows the window for a book; while it is open for a book, asking again only brings it to the front.
    void showForBook(const TDetailBook *book);

    // Seams: the save dialog and the system's "open" for the saved file.
    std::function<QString()> chooseSaveFile;
    std::function<void(const QString &path)> openFile;

private:
    void FormShow(const TDetailBook &book);
    void btnClick(int style);

    QLabel *m_values[6] = {};
    std::array<QPushButton *, 6> m_buttons{};
    std::array<QString, 6> m_citations;
};

} // namespace enarvi
