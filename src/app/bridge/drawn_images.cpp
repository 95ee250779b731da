/*
 * Paints the program's small pictures with QPainter rather than loading them from files. A fixed
 * table gives each numbered small image a fill colour and a text mark, and Envelope draws any
 * picture from such a pair at the size asked for. The marker and animation icons reuse Envelope
 * with their own colours and marks. The arrangement icon is made of filled rectangles only.
 */
#include "app/bridge/drawn_images.hpp"

#include <QPainter>
#include <iterator>

namespace orvel::gui {

namespace {

// One row of the small set: the image number the core asks for, the envelope's fill, and the text
// drawn on it (empty for none).
struct Look {
    int index;
    QColor fill;
    const char* mark;
};

const Look kLooks[] = {
    {10, QColor(0x60, 0x90, 0x60), ""},  {11, QColor(0xd0, 0x40, 0x30), "!"},
    {13, QColor(0x30, 0x70, 0xc0), "~"}, {14, QColor(0x90, 0x90, 0x90), "||"},
    {15, QColor(0x50, 0x50, 0xa0), "v"}, {16, QColor(0x30, 0x90, 0x90), "I"},
    {17, QColor(0x90, 0x60, 0x30), "C"},
};

// Linear search of kLooks. An index with no row, such as 12 or -1, gets a plain blue-grey envelope
// with no mark, so every number yields a picture.
Look LookOf(int index) {
    for (const Look& look : kLooks)
        if (look.index == index) return look;
    return {index, QColor(0x40, 0x60, 0x90), ""};
}

// An envelope in the image's colour, with its mark in the middle.
QPixmap Envelope(const QColor& fill, const QString& mark, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The body spans the full width less one pixel on each side and the middle 60% of the height:
    // at size 16, from y 3.2 to 12.8. The two lines from its top corners meet at 55% of the height
    // to draw the flap.
    const QRectF body(1, size * 0.2, size - 2, size * 0.6);
    p.setBrush(fill);
    p.setPen(QPen(fill.darker(160), 1));
    p.drawRect(body);
    p.drawLine(body.topLeft(), QPointF(size / 2.0, size * 0.55));
    p.drawLine(body.topRight(), QPointF(size / 2.0, size * 0.55));
    if (!mark.isEmpty()) {
        QFont font = p.font();
        // The mark is half the picture's size in pixels, so it scales with the envelope.
        font.setPixelSize(size / 2);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(body, Qt::AlignCenter, mark);
    }
    return pixmap;
}

}  // namespace

QPixmap SmallImage(int index, int size) {
    const Look look = LookOf(index);
    return Envelope(look.fill, QString::fromLatin1(look.mark), size);
}

QIcon AnimationFrame(int frame) {
    static const char* const marks[kAnimationFrames] = {"-", "\\", "|", "/"};
    return QIcon(Envelope(QColor(0x30, 0x70, 0xc0), QString::fromLatin1(marks[frame % 4]), 32));
}

QIcon MarkerIcon(int marker) {
    // Red for the deletion mark, green for none; an arrow for the bounce mark.
    struct Marker {
        QColor fill;
        const char* mark;
    };
    static const Marker markers[] = {{QColor(0xd0, 0x40, 0x30), "x"},
                                     {QColor(0x40, 0xa0, 0x40), ""},
                                     {QColor(0xd0, 0x40, 0x30), "x>"},
                                     {QColor(0x30, 0x70, 0xc0), ">"}};
    if (marker < 0 || marker >= static_cast<int>(std::size(markers))) return {};
    const Marker& m = markers[marker];
    // The icon holds both a 16 and a 32 pixel drawing, so Qt can pick the closer one for the size
    // shown.
    QIcon icon(Envelope(m.fill, QString::fromLatin1(m.mark), 16));
    icon.addPixmap(Envelope(m.fill, QString::fromLatin1(m.mark), 32));
    return icon;
}

QIcon ArrangementIcon(ListsPicture picture) {
    constexpr int size = 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor spam(0xd0, 0x40, 0x30);
    const QColor filtered(0x40, 0xa0, 0x40);
    // The one-pixel margin is kept in every arrangement. The split layouts leave a two-pixel gap
    // around the middle line between red and green.
    const QRect all(1, 1, size - 2, size - 2);
    switch (picture) {
        case ListsPicture::OnlySpam:
            p.fillRect(all, spam);
            break;
        case ListsPicture::OnlyFiltered:
            p.fillRect(all, filtered);
            break;
        case ListsPicture::Stacked:
            p.fillRect(QRect(1, 1, size - 2, size / 2 - 1), spam);
            p.fillRect(QRect(1, size / 2 + 1, size - 2, size / 2 - 2), filtered);
            break;
        case ListsPicture::SideBySide:
            p.fillRect(QRect(1, 1, size / 2 - 1, size - 2), spam);
            p.fillRect(QRect(size / 2 + 1, 1, size / 2 - 2, size - 2), filtered);
            break;
    }
    return QIcon(pixmap);
}

}  // namespace orvel::gui
