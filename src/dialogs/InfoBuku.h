#pragma once

#include <QWidget>

namespace enarvi {

// Info Buku
class TFormInfoBuku final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormInfoBuku)

public:
    explicit TFormInfoBuku(QWidget *parent = nullptr);
};

} // namespace enarvi
