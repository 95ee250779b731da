/*
 * Builds the start-up splash: a frameless splash dialog that holds a label showing a picture
 * painted in code, and a button that opens the maker's web page in the desktop's browser. Picture
 * is static and needs no dialog, so the image can be drawn on its own.
 */
#include "app/main_window/splash_window.hpp"

#include <QDesktopServices>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/bridge/drawn_images.hpp"

namespace orvel::gui {

QPixmap SplashWindow::Picture() {
    QPixmap picture(377, 253);
    QPainter p(&picture);
    // The gradient runs from y 0 to y 253, the picture's full height, so the fill shades from top
    // to bottom.
    QLinearGradient sky(0, 0, 0, 253);
    sky.setColorAt(0, QColor(0x1e, 0x3c, 0x72));
    sky.setColorAt(1, QColor(0x2a, 0x52, 0x98));
    p.fillRect(picture.rect(), sky);
    p.drawPixmap(24, 60, SmallImage(11, 96));
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(130, 70, 240, 40), Qt::AlignLeft, QStringLiteral("Orvel Guard!"));
    // p.font() is now the bold 30-pixel title font, so this copy must drop the bold and set its
    // own size; without setBold(false) the tagline and the footer would come out bold.
    QFont line = p.font();
    line.setPixelSize(14);
    line.setBold(false);
    p.setFont(line);
    p.drawText(QRect(130, 115, 240, 60), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Spam stays on the server's side of the line."));
    p.drawText(QRect(130, 200, 240, 20), Qt::AlignLeft, QStringLiteral("Brennix  -  1.5"));
    return picture;
}

SplashWindow::SplashWindow(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(Picture());
    layout->addWidget(picture);
    // The button's caption is the web address itself, and the same constant is what a click opens.
    auto* web = new QPushButton(QString::fromLatin1(kMakerWebPage), this);
    web->setObjectName(QStringLiteral("SplashWebButton"));
    connect(web, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebPage))); });
    layout->addWidget(web);
}

}  // namespace orvel::gui
