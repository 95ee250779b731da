/*
 * Keeps the whole text in full_ and shows a shortened copy of it. The copy is worked out again
 * after each new text and each resize, so the shown text follows the label's current width.
 */
#include "qtsupport/elided_label.hpp"

#include <QFontMetrics>

namespace orvel::gui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    // Any width will do: the text shortens itself.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const int room = contentsRect().width();
    // With no room yet (a width of 0 before the first layout), the whole text is set. The next
    // resize shortens it.
    setText(room > 0 ? fontMetrics().elidedText(full_, Qt::ElideRight, room) : full_);
}

}  // namespace orvel::gui
