#pragma once

#include <QWidget>

class QLabel;

namespace enarvi {

// The about window: the logo and the version. A click on the logo hides it; the frame and the version
// text take the other clicks without an action.
class TFormAbout final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAbout)

public:
    explicit TFormAbout(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *logoImage = nullptr;
};

} // namespace enarvi
