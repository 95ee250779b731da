/*
 * Makes the widget for a page of the window's stacked pages, chosen by its Page value and built
 * over the session's models. List and address-book pages are tried first, then template and
 * Bouncing Center pages, then the options, message center, web updates and account pages. Without
 * a session, or for a page none of these cover, a placeholder showing the page's caption is made
 * instead. Every widget returned is named after the page's number.
 */
#include "app/main_window/page_factory.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/bridge/qt_desktop_services.hpp"
#include "app/pages/account_page.hpp"
#include "app/pages/address_books_page.hpp"
#include "app/pages/bouncing_center_page.hpp"
#include "app/pages/list_center_page.hpp"
#include "app/pages/message_center_page.hpp"
#include "app/pages/options_page.hpp"
#include "app/pages/template_pages.hpp"
#include "app/pages/web_updates_page.hpp"

namespace orvel::gui {

namespace {

std::unique_ptr<QWidget> PlaceholderPage(Page page) {
    auto widget = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(widget.get());
    // The caption is converted with its explicit size, so the conversion does not depend on a
    // terminator.
    auto* caption = new QLabel(QString::fromUtf8(PageCaption(page).data(),
                                                 static_cast<qsizetype>(PageCaption(page).size())),
                               widget.get());
    // Plain text, so that characters such as "<" or "&" in a caption are shown as written.
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return widget;
}

// The page whose value is 3 is named "Page3".
QString PageObjectName(Page page) { return QStringLiteral("Page%1").arg(static_cast<int>(page)); }

// The pages of the lists and the address books.
std::unique_ptr<QWidget> MakeListPage(Page page, Session& session) {
    // Each maker returns null for a page it does not build, so MakePage falls through to the next
    // one.
    if (page == Page::ListCenter) return std::make_unique<ListCenterPage>(session.lists());
    if (page == Page::AddressBooks)
        return std::make_unique<AddressBooksPage>(
            session.addressBooks(), session.options(), [&session] { session.LoadAddressBooks(); },
            std::make_unique<QtDesktopServices>());
    return nullptr;
}

// The pages of the bounce templates and the Bouncing Center.
std::unique_ptr<QWidget> MakeTemplatePage(Page page, Session& session) {
    if (page == Page::BouncingTemplates)
        return std::make_unique<BouncingTemplatesPage>(session.templateBook(),
                                                       session.services().prompt);
    if (page == Page::Zarovovezu)
        return std::make_unique<ZarovovezuPage>(session.templateBook(), session.options());
    if (page == Page::BouncingCenter)
        return std::make_unique<BouncingCenterPage>(
            session.bouncingCenter(), session.paths().quarantineFolder, session.services().prompt,
            [&session](const std::string& path) { session.OpenFile(path); });
    return nullptr;
}

}  // namespace

std::unique_ptr<QWidget> MakePage(Page page, Session* session) {
    // A null session skips both makers.
    if (std::unique_ptr<QWidget> listPage = session ? MakeListPage(page, *session) : nullptr) {
        listPage->setObjectName(PageObjectName(page));
        return listPage;
    }
    if (std::unique_ptr<QWidget> templatePage =
            session ? MakeTemplatePage(page, *session) : nullptr) {
        templatePage->setObjectName(PageObjectName(page));
        return templatePage;
    }
    std::unique_ptr<QWidget> widget;
    // Every branch needs a session; without one, every page, Options included, becomes a
    // placeholder.
    if (session && page == Page::Options)
        widget = std::make_unique<OptionsPage>(session->options());
    else if (session && page == Page::MessageCenter)
        widget = std::make_unique<MessageCenterPage>(*session);
    else if (session && page == Page::WebUpdates)
        widget =
            std::make_unique<WebUpdatesPage>(session->store(), session->paths().appPath,
                                             session->services().prompt, session->services().pump);
    else if (session && page == Page::AccountData)
        widget = std::make_unique<AccountPage>(session->accounts(), session->store(),
                                               session->services().prompt);
    else
        widget = PlaceholderPage(page);
    widget->setObjectName(PageObjectName(page));
    return widget;
}

}  // namespace orvel::gui
