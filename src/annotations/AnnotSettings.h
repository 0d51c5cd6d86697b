#pragma once

#include <QWidget>

namespace enarvi {

// Setting Warna Anotasi
class TFormAnnotSettings final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAnnotSettings)

public:
    explicit TFormAnnotSettings(QWidget *parent = nullptr);
};

} // namespace enarvi
