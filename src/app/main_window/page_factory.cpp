#include "app/main_window/page_factory.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace orvel::gui {

namespace {

std::unique_ptr<QWidget> PlaceholderPage(Page page) {
    auto widget = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(widget.get());
    auto* caption = new QLabel(QString::fromUtf8(PageCaption(page).data(),
                                                 static_cast<qsizetype>(PageCaption(page).size())),
                               widget.get());
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return widget;
}

}  // namespace

std::unique_ptr<QWidget> MakePage(Page page) {
    // The Options page (gui::OptionsPage) and the Account Data page
    // (gui::AccountPage) are plugged in here once they exist.
    std::unique_ptr<QWidget> widget = PlaceholderPage(page);
    widget->setObjectName(QStringLiteral("Page%1").arg(static_cast<int>(page)));
    return widget;
}

}  // namespace orvel::gui
