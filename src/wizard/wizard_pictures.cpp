/*
 * Paints the wizard's side pictures into 150 by 300 pixmaps: a vertical blue gradient, then either
 * four funnels or a letter with a shield. WizardPicture draws the funnels only for 2; any other
 * value, including ones outside 1 and 2, gets the letter and shield. The gradient covers the whole
 * pixmap, so its uninitialised contents never show.
 */
#include "wizard/wizard_pictures.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvel::gui {

namespace {

constexpr int kWidth = 150;
constexpr int kHeight = 300;

void Background(QPainter& p) {
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
    sky.setColorAt(1, QColor(0x6f, 0xa8, 0xdc));
    p.fillRect(0, 0, kWidth, kHeight, sky);
}

// A letter with a shield in front of it.
void Guard(QPainter& p) {
    const QRectF letter(22, 70, 106, 70);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0xfb, 0xfb, 0xf4));
    p.drawRect(letter);
    // The two lines meet at the letter's centre, 40 below its top, drawing the envelope flap.
    p.drawLine(letter.topLeft(), QPointF(letter.center().x(), letter.top() + 40));
    p.drawLine(letter.topRight(), QPointF(letter.center().x(), letter.top() + 40));
    QPainterPath shield;
    shield.moveTo(75, 120);
    shield.cubicTo(95, 128, 110, 126, 118, 122);
    shield.cubicTo(118, 175, 100, 200, 75, 215);
    shield.cubicTo(50, 200, 32, 175, 32, 122);
    shield.cubicTo(40, 126, 55, 128, 75, 120);
    p.setBrush(QColor(0x2e, 0x8b, 0x57));
    p.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 3));
    p.drawPath(shield);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(55, 163), QPointF(70, 180), QPointF(97, 145)}));
}

// Four filters in a row, minus, plus, minus, plus, with mail falling through.
void Filters(QPainter& p) {
    const QColor minus(0xc0, 0x39, 0x2b), plus(0x27, 0xae, 0x60);
    for (int i = 0; i < 4; ++i) {
        // Funnels are 62 apart: i from 0 to 3 gives tops at 40, 102, 164 and 226, each funnel 35
        // tall.
        const int y = 40 + i * 62;
        const bool isPlus = i % 2 == 1;
        QPainterPath funnel;
        funnel.moveTo(25, y);
        funnel.lineTo(125, y);
        funnel.lineTo(85, y + 35);
        funnel.lineTo(65, y + 35);
        funnel.closeSubpath();
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(isPlus ? plus : minus);
        p.drawPath(funnel);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(62, y + 15), QPointF(88, y + 15));
        if (isPlus) p.drawLine(QPointF(75, y + 3), QPointF(75, y + 27));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xfb, 0xfb, 0xf4));
    // Rectangles at 82, 144 and 206 sit in the gaps below the first three funnels' spouts, the
    // mail falling through.
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(68, 82 + i * 62, 14, 9));
}

}  // namespace

QPixmap WizardPicture(int which) {
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Background(p);
    if (which == 2)
        Filters(p);
    else
        Guard(p);
    return pixmap;
}

}  // namespace orvel::gui
