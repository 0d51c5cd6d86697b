#pragma once

#include "AnnotationDocument.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QPushButton;
class QToolButton;

namespace enarvi {

// The colour window: a swatch and a "..." button per tool. Rectangle and pen colours apply as soon
// as they are chosen; "Simpan" applies all three swatches, the highlighter's included; the title bar's
// close button closes without applying.
class TFormAnnotSettings final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormAnnotSettings)

public:
    explicit TFormAnnotSettings(AnnotationColours &colours, QWidget *parent = nullptr);

    // Seam: the colour dialog, preset to a colour.
    std::function<std::optional<QColor>(const QColor &preset)> chooseColour;

    void btnColorClick(QToolButton *sender);
    void btnSimpanClick();
    [[nodiscard]] QColor swatchColour(const QFrame *swatch) const;

    QFrame *shapeHighlighter = nullptr;
    QFrame *shapeRectangle = nullptr;
    QFrame *shapeInk = nullptr;
    QToolButton *btnColorHighlighter = nullptr;
    QToolButton *btnColorRectangle = nullptr;
    QToolButton *btnColorPen = nullptr;
    QPushButton *btnSimpan = nullptr;

private:
    QFrame *makeSwatch(const QString &name, QPoint at, const QColor &colour);
    void paintSwatch(QFrame *swatch, const QColor &colour);

    AnnotationColours &m_colours;
};

} // namespace enarvi
